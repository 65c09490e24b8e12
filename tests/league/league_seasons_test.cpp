#include "league/league_seasons.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Today is 1 June 2026 at noon: the 60th day after it is 31 July.
class ListedSeasonsTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    SYSTEMTIME today{};
    today.wYear = 2026;
    today.wMonth = 6;
    today.wDay = 1;
    today.wHour = 12;
    platform::SetFixedLocalTime(today);
    Run({program_tables::kGames,
         L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
         L"(1, 1, 2027, 1, 1, 2, '2026-7-31 20:30:00'), (2, 1, 2026, 34, 2, 1, '2026-5-16'), "
         L"(3, 1, 2028, 1, 1, 2, '2027-8-1'), (4, 1, 2026, 1, 1, 2, '2025-8-22'), "
         L"(5, 2, 2029, 1, 1, 2, '2026-6-2'), (6, 3, 2027, 1, 1, 2, '2026-8-1');"});
  }
  void TearDown() override {
    platform::SetFixedLocalTime(std::nullopt);
    ProcessDatabaseTest::TearDown();
  }
};

TEST_F(ListedSeasonsTest, EverySeasonOfTheLeaguesGamesInOrderWithWhetherItHasBegun) {
  // A game at any time of the 60th day counts; one of the 61st does not.
  EXPECT_EQ(LeagueSeasons(ProcessDatabase(), 1),
            (std::vector<ListedSeason>{{2026, true}, {2027, true}, {2028, false}}));
  EXPECT_EQ(CurrentSeasonOf(LeagueSeasons(ProcessDatabase(), 1)), 2027);
  EXPECT_EQ(LeagueSeasons(ProcessDatabase(), 3), (std::vector<ListedSeason>{{2027, false}}));
  EXPECT_EQ(CurrentSeasonOf(LeagueSeasons(ProcessDatabase(), 3)), 2027) << "none begun: the first";
  EXPECT_TRUE(LeagueSeasons(ProcessDatabase(), 4).empty());
  EXPECT_EQ(CurrentSeasonOf({}), 0);
}

TEST_F(ListedSeasonsTest, UnreadableGamesGiveNoSeasons) {
  Run({L"DROP TABLE games"});
  EXPECT_TRUE(LeagueSeasons(ProcessDatabase(), 1).empty());
}

}  // namespace
