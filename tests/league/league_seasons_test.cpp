#include "league/league_seasons.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "testing/pinned_today.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Today is 1 June 2026 at noon: the 60th day after it is 31 July.
class ListedSeasonsTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    sltest::PinToday(2026, 6, 1);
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

// The seasons are kept between pages while the database stays as it was; every kind of change
// must show at the next ask.
TEST_F(ListedSeasonsTest, KeptSeasonsFollowEveryChangeOfTheDatabaseAndOfToday) {
  const std::vector<ListedSeason> first = {{2026, true}, {2027, true}, {2028, false}};
  ASSERT_EQ(LeagueSeasons(ProcessDatabase(), 1), first);
  ASSERT_EQ(LeagueSeasons(ProcessDatabase(), 1), first) << "asked again, nothing changed";

  // A game written through the same connection.
  Run(
      {L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
       L"(7, 1, 2025, 1, 1, 2, '2024-8-23')"});
  const std::vector<ListedSeason> withEarlier = {
      {2025, true}, {2026, true}, {2027, true}, {2028, false}};
  EXPECT_EQ(LeagueSeasons(ProcessDatabase(), 1), withEarlier);

  // A game committed by another connection to the file, as the update's own would.
  {
    CDatabase other;
    ASSERT_TRUE(other.Open(folder_.Wide("maindb.sdf")));
    ASSERT_TRUE(CRowset(other).Execute(L"UPDATE games SET date='2026-7-1' WHERE id=3"));
  }
  const std::vector<ListedSeason> begunSooner = {
      {2025, true}, {2026, true}, {2027, true}, {2028, true}};
  EXPECT_EQ(LeagueSeasons(ProcessDatabase(), 1), begunSooner);

  // Another day: the 2028 game moved back lies past its 60th day again.
  Run({L"UPDATE games SET date='2027-8-1' WHERE id=3"});
  ASSERT_EQ(LeagueSeasons(ProcessDatabase(), 1), withEarlier);
  sltest::PinToday(2027, 7, 1, 0);
  EXPECT_EQ(LeagueSeasons(ProcessDatabase(), 1), begunSooner);

  // The database opened anew on another file, and a table gone.
  ProcessDatabase().Close();
  TempFolder otherFolder;
  ASSERT_TRUE(CDatabase::Create(otherFolder.Wide("maindb.sdf")));
  ASSERT_TRUE(ProcessDatabase().Open(otherFolder.Wide("maindb.sdf")));
  Run({program_tables::kGames});
  EXPECT_TRUE(LeagueSeasons(ProcessDatabase(), 1).empty());
  Run(
      {L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
       L"(1, 1, 2027, 1, 1, 2, '2026-8-1')"});
  ASSERT_EQ(LeagueSeasons(ProcessDatabase(), 1), (std::vector<ListedSeason>{{2027, true}}));
  Run({L"DROP TABLE games"});
  EXPECT_TRUE(LeagueSeasons(ProcessDatabase(), 1).empty());
  ProcessDatabase().Close();
}

}  // namespace
