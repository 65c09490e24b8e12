// A whole number in decimal as a wide string, as std::to_wstring writes it, without the wide
// formatted output that costs std::to_wstring most of its time: the documents hold a number in
// nearly every value.
#pragma once

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>

inline std::wstring WideNumber(std::int64_t value) {
  char digits[24];
  char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  return std::wstring(digits, end);
}
