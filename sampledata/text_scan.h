// Hand-written scanning of the open data's lines, in place of regular expressions: each step
// looks at a character at most a fixed number of times, so a line of any length, any number of
// blanks or any nesting costs time in proportion to its length and no stack. A TextScan walks a
// view from its front; each Take... consumes what it names and returns true, or consumes nothing
// and returns false.
#pragma once

#include <cstdint>
#include <string_view>

// In the header, as every reader asks them of nearly every byte.
inline bool IsBlankChar(char c) {
  return c == ' ' || c == '\t';
}
inline bool IsDigitChar(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back()))
    text.remove_suffix(1);
  return text;
}

class TextScan {
 public:
  explicit TextScan(std::string_view text) : rest_(text) {}

  std::string_view Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }

  // One or more blanks (space or tab); SkipBlanks also takes none.
  bool TakeBlanks();
  void SkipBlanks();
  bool TakeChar(char c);
  bool TakeText(std::string_view text);
  // ASCII letters, at least min and at most max of them.
  bool TakeLetters(std::string_view& letters, std::size_t min = 1, std::size_t max = 64);
  // Decimal digits, at least one and at most maxDigits; the value of up to 18 digits.
  bool TakeDigits(std::int64_t& value, std::size_t maxDigits, std::size_t* count = nullptr);

 private:
  std::string_view rest_;
};

// The month of an English name, three letters ("Aug") or whole ("August", also "Sept"); 0 for
// anything else.
int MonthOfEnglishName(std::string_view name);

// The number of a text that is digits only, of at most maxDigits digits; false otherwise.
bool WholeNumber(std::string_view text, std::size_t maxDigits, std::int64_t& value);
