/*
 * Each Take method measures or compares at the front of rest_ and shortens it only once the match
 * is certain, so a caller can try one alternative after another on the same scan. WholeNumber is
 * built on TakeDigits, while MonthOfEnglishName works on a name already cut out.
 */
#include "sampledata/text_scan.h"

#include <array>

bool TextScan::TakeBlanks() {
  if (rest_.empty() || !IsBlankChar(rest_.front())) return false;
  SkipBlanks();
  return true;
}

void TextScan::SkipBlanks() {
  while (!rest_.empty() && IsBlankChar(rest_.front()))
    rest_.remove_prefix(1);
}

bool TextScan::TakeChar(char c) {
  if (rest_.empty() || rest_.front() != c) return false;
  rest_.remove_prefix(1);
  return true;
}

bool TextScan::TakeText(std::string_view text) {
  if (!rest_.starts_with(text)) return false;
  rest_.remove_prefix(text.size());
  return true;
}

bool TextScan::TakeLetters(std::string_view& letters, std::size_t min, std::size_t max) {
  std::size_t n = 0;
  while (n < rest_.size() && IsAsciiLetter(rest_[n]))
    ++n;
  // The run is measured whole: "abcd" with a max of 3 is refused, not cut to "abc".
  if (n < min || n > max) return false;
  letters = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return true;
}

bool TextScan::TakeDigits(std::int64_t& value, std::size_t maxDigits, std::size_t* count) {
  std::size_t n = 0;
  while (n < rest_.size() && IsDigitChar(rest_[n]))
    ++n;
  // Any 18 digits fit a signed 64-bit number, while 19 might not. value is still untouched here.
  if (n == 0 || n > maxDigits || n > 18) return false;
  value = 0;
  for (std::size_t i = 0; i < n; ++i)
    value = value * 10 + (rest_[i] - '0');
  if (count != nullptr) *count = n;
  rest_.remove_prefix(n);
  return true;
}

int MonthOfEnglishName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  if (name.size() < 3) return 0;
  char lower[16] = {};
  // Keeps the loop below inside the buffer; the longest month name has nine letters.
  if (name.size() >= sizeof lower) return 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const std::string_view folded(lower, name.size());
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (folded == kNames[i] || folded == kNames[i].substr(0, 3)) return static_cast<int>(i) + 1;
  }
  return folded == "sept" ? 9 : 0;
}

bool WholeNumber(std::string_view text, std::size_t maxDigits, std::int64_t& value) {
  TextScan scan(text);
  // For "12a" the result is false, yet value has already become 12.
  return scan.TakeDigits(value, maxDigits) && scan.AtEnd();
}
