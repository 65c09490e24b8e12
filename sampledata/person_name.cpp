/*
 * Splits a name at spaces, recases words in capitals and copies every space through, so the result
 * is as long as the input.
 */
#include "sampledata/person_name.h"

namespace {

// Letters of ISO 8859-1, which is all the documents carry.
bool IsUpper(wchar_t c) {
  // 0xD7 is the multiplication sign, amid the capitals.
  return (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLower(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

wchar_t Lower(wchar_t c) {
  return IsUpper(c) ? static_cast<wchar_t>(c + 0x20) : c;
}

bool AllCapitals(std::wstring_view word) {
  int letters = 0;
  for (const wchar_t c : word) {
    if (IsLower(c)) return false;
    letters += IsUpper(c) ? 1 : 0;
  }
  return letters >= 2;
}

void Capitalise(std::wstring& word) {
  bool start = true;
  // A separator sets start for the next character only: in "O'BRIEN" the B is kept and "RIEN"
  // lowered.
  for (wchar_t& c : word) {
    if (!start) c = Lower(c);
    start = c == L'-' || c == L'\'';
  }
}

}  // namespace

std::wstring PersonName(std::wstring_view written) {
  std::wstring name;
  std::wstring word;
  const auto flush = [&] {
    if (AllCapitals(word)) Capitalise(word);
    name += word;
    word.clear();
  };
  for (const wchar_t c : written) {
    if (c == L' ') {
      flush();
      name += c;
    } else {
      word += c;
    }
  }
  // The last word has no space after it to flush it.
  flush();
  return name;
}
