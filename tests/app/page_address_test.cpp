/*
 * Pins down how a page address such as "games?league=3&day=5" is split into a name and a map of
 * parameters, and how those parameters are read back as text or as integers. The parser is run
 * over a table of addresses, then once on a map that already has entries. The remaining tests
 * cover the readers, which answer missing or unreadable input with empty text or zero, and the way
 * a page gets its parameters through a WPARAM.
 */
#include "app/page_address.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// The expected pairs must stand in the order of the map's keys, not of the address: "p?a=1&&b=2"
// lists "&b" before "a" because '&' sorts before letters.
struct ParseCase {
  const wchar_t* address;
  const wchar_t* name;
  Pairs pairs;
};

// Makes a failing case show its address as UTF-8 text.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << platform::ToUtf8(c.address);
}

class ParseAddressTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAddressTest, SplitsNameAndPairs) {
  const ParseCase& c = GetParam();
  // Starts with some text so that addresses without a name, such as "?a=1", show that the old name
  // is really replaced by an empty one.
  std::wstring name = L"previous";
  PageParams params;
  // Parsing succeeds for all these addresses, even the empty one, so the result does not tell
  // whether a name or any pair was found.
  EXPECT_TRUE(ParseAddress(c.address, name, params));
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(Pairs(params.begin(), params.end()), c.pairs);
}

// Cases are named by index, as case0, case1 and so on, because the addresses hold characters that
// a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseAddressTest,
    ::testing::Values(ParseCase{L"p", L"p", {}}, ParseCase{L"p?", L"p", {}},
                      ParseCase{L"", L"", {}}, ParseCase{L"p?a", L"p", {}},
                      // A trailing piece without '=' is dropped.
                      ParseCase{L"p?a=1&b", L"p", {{L"a", L"1"}}},
                      ParseCase{L"p?a=1&", L"p", {{L"a", L"1"}}},
                      ParseCase{L"p?=5", L"p", {{L"", L"5"}}},
                      ParseCase{L"p?a=&b=2", L"p", {{L"a", L""}, {L"b", L"2"}}},
                      // A value runs to the next '&', so it may hold '=' and '?'; a key runs to the
                      // next '=', so it may hold '&'.
                      ParseCase{L"p?a=b=c", L"p", {{L"a", L"b=c"}}},
                      ParseCase{L"p?a=1?b=2", L"p", {{L"a", L"1?b=2"}}},
                      ParseCase{L"p?x&y=1", L"p", {{L"x&y", L"1"}}},
                      ParseCase{L"p?a=1&&b=2", L"p", {{L"&b", L"2"}, {L"a", L"1"}}},
                      ParseCase{L"?a=1", L"", {{L"a", L"1"}}},
                      // A key given twice keeps the later value.
                      ParseCase{L"games?league=3&season=2007&day=5&day=7",
                                L"games",
                                {{L"day", L"7"}, {L"league", L"3"}, {L"season", L"2007"}}},
                      // Nothing is decoded or trimmed, and case is kept.
                      ParseCase{L"p?q=a%20b+c", L"p", {{L"q", L"a%20b+c"}}},
                      ParseCase{L"p? a = 1 ", L"p", {{L" a ", L" 1 "}}},
                      ParseCase{L"Team?ID=12.", L"Team", {{L"ID", L"12."}}},
                      ParseCase{L"team?id=12.", L"team", {{L"id", L"12."}}}),
    [](const auto& caseInfo) { return "case" + std::to_string(caseInfo.index); });

// Existing keys survive unless the address gives them again: "a" goes from "old" to "2" while
// "keep" stays. A caller that wants just the address's own parameters must pass an empty map.
TEST(ParseAddress, AddsToTheGivenMapAndReplacesTheName) {
  std::wstring name = L"old";
  PageParams params{{L"keep", L"1"}, {L"a", L"old"}};
  ParseAddress(L"new?a=2&b=3", name, params);
  EXPECT_EQ(name, L"new");
  EXPECT_EQ(params, (PageParams{{L"a", L"2"}, {L"b", L"3"}, {L"keep", L"1"}}));
}

struct IntegerCase {
  const wchar_t* text;
  int expected;
};

// White space is skipped before the sign but not after it, so " -3x" gives -3 and "- 3" gives 0.
// Values out of range stop at INT_MAX or INT_MIN. The limit applies to the value and not to the
// number of digits, so a long run of zeros before 12 still gives 12.
TEST(LeadingInteger, ReadsSignAndDigitsUpToTheFirstOtherCharacter) {
  const std::vector<IntegerCase> cases = {
      {L"12", 12},
      {L"12.", 12},
      {L" -3x", -3},
      {L"+7", 7},
      {L"", 0},
      {L"abc", 0},
      {L"-", 0},
      {L"+", 0},
      {L"+-3", 0},
      {L"- 3", 0},
      {L"3 4", 3},
      {L"007", 7},
      {L"0x1A", 0},
      {L"\t\n 42", 42},
      {L"x12", 0},
      {L"\x0663", 0},  // a digit of another script is not a decimal digit here
      {L"\xFF11", 0},  // nor is a full-width one
      {L"2147483647", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"2147483648", INT_MAX},
      {L"-2147483649", INT_MIN},
      {L"99999999999999999999999999999999", INT_MAX},
      {L"-99999999999999999999999999999999", INT_MIN},
      {L"00000000000000000000000000000012", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeadingInteger(c.text), c.expected) << platform::ToUtf8(c.text);
  }
}

// Zero from ParamInt may mean a missing key, text without a leading number, or a real 0. Keys are
// matched by case, so "ID" does not find "id".
TEST(PageParamsReading, MissingKeysReadAsEmptyTextAndZero) {
  const PageParams params{{L"id", L"12."}, {L"name", L"abc"}, {L"", L"5"}};
  EXPECT_EQ(ParamText(params, L"id"), L"12.");
  EXPECT_EQ(ParamInt(params, L"id"), 12);
  EXPECT_EQ(ParamInt(params, L"name"), 0);
  EXPECT_EQ(ParamText(params, L""), L"5");
  EXPECT_EQ(ParamText(params, L"ID"), L"");
  EXPECT_EQ(ParamInt(params, L"missing"), 0);
  EXPECT_EQ(params.size(), 3u);  // reading adds nothing
}

TEST(OpenedParams, ReadsThePointerInWParamAndGivesEmptyParamsForZero) {
  const PageParams params{{L"league", L"3"}};
  // Comparing addresses shows that the result is the caller's own map and not a copy, so it must
  // not be used after that map is gone.
  EXPECT_EQ(&OpenedParams(reinterpret_cast<WPARAM>(&params)), &params);
  EXPECT_TRUE(OpenedParams(0).empty());
}

}  // namespace
