// Reading a number that is the whole of a text, as the server's manifest, its kept marks and its
// options write them: digits only (a minus sign where the type has one), nothing before or
// after them, and a value the type holds.
#pragma once

#include <charconv>
#include <string_view>

template <typename Number>
bool ReadWholeNumber(std::string_view text, Number& number, int base = 10) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return !text.empty() && problem == std::errc() && end == text.data() + text.size();
}
