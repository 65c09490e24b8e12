/*
 * Checks which season a league's standings and a team's page fall back to when the newest season
 * has no standings yet. The fixture pins the date and fills the games and tables tables; each test
 * then asks StandingsSeason or SeasonOfTeam through the process's database and compares the answer
 * with a list of cases. The cases of the standings test share one database, so their order
 * matters, while those of the team test only read.
 */
#include "league/shown_season.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "testing/pinned_today.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Today is 1 July 2027. League 1: 2025/26 and 2026/27 are over, with standings; 2027/28 begins
// on 14 August, so it counts as current, and has no standings yet. League 2 has one season,
// 2027/28 alone, without standings. Team 7 played league 1 in 2025/26 only.
class ShownSeasonTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    sltest::PinToday(2027, 7, 1);
    // A season is stored under the year it ends in: 2025/26 is 2026, so the game of 14 August 2027
    // belongs to 2028.
    Run({program_tables::kGames, program_tables::kTables,
         L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
         L"(1, 1, 2026, 1, 1, 7, '2025-8-23'), (2, 1, 2027, 1, 1, 2, '2026-8-22'), "
         L"(3, 1, 2028, 1, 2, 1, '2027-8-14'), (4, 2, 2028, 1, 3, 4, '2027-8-15');",
         L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
         L"(1, 1, 2026, 1, 1, 1), (2, 1, 2026, 1, 7, 2), (3, 1, 2027, 1, 1, 1), "
         L"(4, 1, 2027, 1, 2, 2);"});
  }
  void TearDown() override {
    // The pinned date is process-wide, so it is lifted here lest later tests run on 1 July 2027.
    platform::SetFixedLocalTime(std::nullopt);
    ProcessDatabaseTest::TearDown();
  }
};

TEST_F(ShownSeasonTest, TheSeasonBeforeUntilTheCurrentOneHasStandings) {
  struct Case {
    const char* what;
    std::vector<std::wstring> statements;
    int league;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a new season without standings: the one before", {}, 1, 2027},
      {"no season before it: the current one", {}, 2, 2028},
      {"a league without games: the default season", {}, 9, 2007},
      {"its first standings row makes it the one",
       {L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
        L"(5, 1, 2028, 1, 2, 1)"},
       1,
       2028},
      {"standings that cannot be counted keep the current one", {L"DROP TABLE tables"}, 1, 2028},
  };
  // Each case adds to the one before, in this order.
  for (const Case& c : cases) {
    // An empty list leaves the database as it was. The row added for 2028 moves league 1 from 2027
    // to 2028; dropping the table afterwards must still give 2028, not 2027.
    Run(c.statements);
    EXPECT_EQ(StandingsSeason(ProcessDatabase(), c.league), c.expected) << c.what;
  }
}

TEST_F(ShownSeasonTest, ATeamOutOfItsLeaguesSeasonIsShownInItsLastOneMarked) {
  struct Case {
    const char* what;
    int team;
    TeamSeason expected;
  };
  // Team 2 also has a 2028 fixture, but league 1 still shows 2027, where it played too, so it is
  // unmarked. Team 7's only game is in 2026, hence the mark.
  const std::vector<Case> cases = {
      {"in the season its league shows", 2, {1, 2027, false}},
      {"not in it: its last season, marked", 7, {1, 2026, true}},
      {"no games: league 0, the default season", 8, {0, 2007, false}},
  };
  for (const Case& c : cases) {
    const TeamSeason shown = SeasonOfTeam(ProcessDatabase(), c.team);
    EXPECT_EQ(shown.league, c.expected.league) << c.what;
    EXPECT_EQ(shown.season, c.expected.season) << c.what;
    EXPECT_EQ(shown.marked, c.expected.marked) << c.what;
  }
}

}  // namespace
