/*
 * Checks that ToLatin1Letters keeps the letters ISO 8859-1 has, turns others into their nearest
 * plain letter, writes '?' for a character that has none, and does so in the "C" locale too.
 */
#include "sampledata/latin1_letters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

TEST(Latin1Letters, LettersOutsideIso88591BecomeTheirNearestLettersTheSameWayEveryTime) {
  struct Case {
    const wchar_t* text;
    const wchar_t* written;
  };
  const std::vector<Case> cases = {
      {L"Gen\u00E7lerbirli\u011Fi", L"Gen\u00E7lerbirligi"},
      {L"Qaraba\u011F A\u011Fdam FK", L"Qarabag Agdam FK"},
      {L"Be\u015Fikta\u015F", L"Besiktas"},
      {L"Fenerbah\u00E7e \u0130stanbul", L"Fenerbah\u00E7e Istanbul"},
      {L"Kas\u0131mpa\u015Fa", L"Kasimpasa"},
      {L"\u0141\u00F3d\u017A", L"L\u00F3dz"},
      {L"M\u00FCnchen", L"M\u00FCnchen"},
      {L"\u6771\u4EAC", L"??"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToLatin1Letters(c.text), c.written) << platform::ToUtf8(c.text);
  // The user's locale changes nothing.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(ToLatin1Letters(L"\u0142\u0131\u011F\u015F"), L"ligs");
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
