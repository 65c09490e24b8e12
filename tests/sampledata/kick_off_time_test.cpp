/*
 * Checks, from a table of cases, that a kick-off time written with its own UTC offset turns into
 * the time on the clocks of the league's country, which StandardOffsetHours first resolves to the
 * standard offset that LocalKickOff takes.
 */
#include "sampledata/kick_off_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LocalKickOff, TheTimeOnTheClocksOfTheLeaguesCountry) {
  struct Case {
    const char* what;
    KickOff written;
    int utcOffset;
    const wchar_t* country;
    KickOff local;
  };
  // LocalKickOff is given only the standard offset, so summer time has to come from the date. On
  // 25 October 2026, 0:30 and 1:30 UTC both become 2:30 in Germany, first at +2, then at +1.
  const std::vector<Case> cases = {
      {"German summer time as written",
       {2025, 8, 22, 20, 30},
       2,
       L"Germany",
       {2025, 8, 22, 20, 30}},
      {"German winter time as written",
       {2026, 1, 17, 15, 30},
       1,
       L"Germany",
       {2026, 1, 17, 15, 30}},
      {"an English summer game written in UTC",
       {2025, 9, 13, 14, 0},
       0,
       L"England",
       {2025, 9, 13, 15, 0}},
      {"an English winter game", {2025, 12, 6, 15, 0}, 0, L"England", {2025, 12, 6, 15, 0}},
      {"the Saturday before summer time",
       {2026, 3, 28, 15, 30},
       1,
       L"Germany",
       {2026, 3, 28, 15, 30}},
      {"the Sunday summer time begins",
       {2026, 3, 29, 17, 30},
       1,
       L"Germany",
       {2026, 3, 29, 18, 30}},
      {"just before the October change",
       {2026, 10, 25, 0, 30},
       0,
       L"Germany",
       {2026, 10, 25, 2, 30}},
      {"just after it", {2026, 10, 25, 1, 30}, 0, L"Germany", {2026, 10, 25, 2, 30}},
      {"past midnight into the next day",
       {2025, 8, 22, 23, 30},
       0,
       L"Germany",
       {2025, 8, 23, 1, 30}},
      {"back over the year's end", {2026, 1, 1, 0, 15}, 1, L"England", {2025, 12, 31, 23, 15}},
  };
  for (const Case& c : cases) {
    const std::optional<int> standard = StandardOffsetHours(c.country);
    // This tests that the optional holds a value, so England's offset of 0 passes. It is fatal
    // because the next line dereferences the optional.
    ASSERT_TRUE(standard) << c.what;
    EXPECT_EQ(LocalKickOff(c.written, c.utcOffset, *standard), c.local) << c.what;
  }
  EXPECT_FALSE(StandardOffsetHours(L"Corvania"));
}

}  // namespace
