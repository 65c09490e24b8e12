// The marks the server hands out: what they record, and which texts are not one of them.

#include "tools/serve/update_mark.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(UpdateMarkTest, RecordsTheChangeAndTheLeaguesAsRuns) {
  struct Case {
    std::set<int> leagues;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{}, "42"},
      {{5}, "42-5"},
      {{1, 2, 3, 7}, "42-1_3-7"},
      {{2, 4, 5, 9, 10, 11}, "42-2-4_5-9_11"},
  };
  for (const Case& c : cases) {
    const std::string text = FormatUpdateMark(42, c.leagues);
    EXPECT_EQ(text, c.text);
    const std::optional<UpdateMark> mark = ParseUpdateMark(text);
    ASSERT_TRUE(mark) << text;
    EXPECT_EQ(mark->change, 42);
    for (int league = 0; league <= 12; ++league)
      EXPECT_EQ(mark->Covers(league), c.leagues.contains(league)) << text << " " << league;
  }
}

// A long selection would not fit the client's setting: it is recorded as unknown, which
// covers every league.
TEST(UpdateMarkTest, ASelectionTooLongToRecordCoversEveryLeague) {
  std::set<int> leagues;
  for (int league = 100000; league < 100100; league += 2)
    leagues.insert(league);
  const std::string text = FormatUpdateMark(1797609292, leagues);
  EXPECT_EQ(text, "1797609292~");
  const std::optional<UpdateMark> mark = ParseUpdateMark(text);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->change, 1797609292);
  EXPECT_TRUE(mark->Covers(1));
}

// Leagues 100, 102, ... 196 are 49 runs of four characters: beside a change of four digits they
// make the longest mark that is recorded, beside five digits one character too many.
TEST(UpdateMarkTest, TheLeaguesAreRecordedUpToTheLongestMark) {
  std::set<int> leagues;
  for (int league = 100; league <= 196; league += 2)
    leagues.insert(league);
  struct Case {
    std::int64_t change;
    std::size_t length;
    bool recorded;
  };
  for (const Case c : {Case{4200, kMaxMarkLength, true}, Case{42000, 6, false}}) {
    SCOPED_TRACE(c.change);
    const std::string text = FormatUpdateMark(c.change, leagues);
    EXPECT_EQ(text.size(), c.length);
    const std::optional<UpdateMark> mark = ParseUpdateMark(text);
    ASSERT_TRUE(mark) << text;
    EXPECT_EQ(mark->change, c.change);
    EXPECT_TRUE(mark->Covers(196));
    EXPECT_EQ(mark->Covers(101), !c.recorded) << "an unknown selection covers every league";
  }
}

TEST(UpdateMarkTest, OtherTextsAreNoMark) {
  for (const char* text : {"", "abc", "-1", "42-", "42--1", "42-3-1", "42-1_3-2", "42-3_1", "42-1_",
                           "42~x", "42~-1", "42 ", "99999999999999999999", "42-1;"}) {
    EXPECT_FALSE(ParseUpdateMark(text)) << text;
  }
}

TEST(UpdateMarkTest, TheLeagueListKeepsEveryLeagueNumber) {
  EXPECT_EQ(ParseLeagueList("1;7;"), (std::set<int>{1, 7}));
  EXPECT_EQ(ParseLeagueList("3;1;3"), (std::set<int>{1, 3}));
  EXPECT_EQ(ParseLeagueList(";;x;-2;0;1a; 4;5;99999999999;"), (std::set<int>{5}));
  EXPECT_TRUE(ParseLeagueList("").empty());
}

}  // namespace
