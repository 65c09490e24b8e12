// The pages' indexes: made on the tables as an update creates them, left out without harm where
// a table or a column is missing or the database cannot be written, and made by start-up on a
// database that has none yet.
#include "league/page_indexes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/program_path.h"
#include "testing/scoped_environment.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

using Names = std::vector<std::wstring>;

// The pages' indexes the database holds, by name.
Names PageIndexNames(CDatabase& database = ProcessDatabase()) {
  CRowset rowset(database);
  Names names;
  EXPECT_TRUE(rowset.Execute(
      L"SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sl_id_%' ORDER BY "
      L"name"));
  rowset.ForEachRow([&] { names.emplace_back(rowset.TextOf(L"name")); });
  return names;
}

const Names kEveryIndex = {L"sl_days_league_year",
                           L"sl_games_league_season_day",
                           L"sl_games_teamg_season",
                           L"sl_games_teamh_season",
                           L"sl_goals_game",
                           L"sl_goals_league",
                           L"sl_tables_league_season_day",
                           L"sl_tables_team_season"};

class PageIndexesTest : public ProcessDatabaseTest {};

TEST_F(PageIndexesTest, EveryIndexIsMadeOnceOnTheTablesAnUpdateMakes) {
  Run({program_tables::kGames, program_tables::kGoals, program_tables::kTables,
       program_tables::kDays});
  EXPECT_EQ(EnsurePageIndexes(ProcessDatabase()), 8);
  EXPECT_EQ(PageIndexNames(), kEveryIndex);
  // Again: nothing new, and every index still counts as in place.
  EXPECT_EQ(EnsurePageIndexes(ProcessDatabase()), 8);
  EXPECT_EQ(PageIndexNames(), kEveryIndex);
  // The list says the same as the database.
  Names listed;
  for (const PageIndex& index : PageIndexes())
    listed.emplace_back(index.name);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, kEveryIndex);
}

TEST_F(PageIndexesTest, OnlyIndexesWhoseTableAndColumnsExistAreMade) {
  struct Case {
    const char* what;
    std::vector<std::wstring> schema;
    std::wstring table;  // empty: every table
    int inPlace;
    Names made;
  };
  const std::vector<Case> cases = {
      {"no tables at all", {}, L"", 0, {}},
      {"only games",
       {program_tables::kGames},
       L"",
       3,
       {L"sl_games_league_season_day", L"sl_games_teamg_season", L"sl_games_teamh_season"}},
      {"games without the guest column",
       {L"CREATE TABLE games ( id integer, league integer, season integer, day integer, teamh "
        L"integer);"},
       L"",
       2,
       {L"sl_games_league_season_day", L"sl_games_teamh_season"}},
      {"tables without the team column",
       {L"CREATE TABLE tables ( id integer, league integer, season integer, day integer);"},
       L"",
       1,
       {L"sl_tables_league_season_day"}},
      {"goals without the league column",
       {L"CREATE TABLE goals ( id integer, game integer, player integer);"},
       L"",
       1,
       {L"sl_goals_game"}},
      {"one table asked for among all three",
       {program_tables::kGames, program_tables::kGoals, program_tables::kTables},
       L"goals",
       2,
       {L"sl_goals_game", L"sl_goals_league"}},
      {"a table that has none", {program_tables::kTeams}, L"teams", 0, {}},
  };
  for (const Case& c : cases) {
    ProcessDatabase().Close();
    std::filesystem::remove(folder_.Path() / "maindb.sdf");
    ASSERT_TRUE(CDatabase::Create(folder_.Wide("maindb.sdf")));
    ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
    Run(c.schema);
    EXPECT_EQ(EnsurePageIndexes(ProcessDatabase(), c.table), c.inPlace) << c.what;
    EXPECT_EQ(PageIndexNames(), c.made) << c.what;
  }
}

TEST_F(PageIndexesTest, AClosedDatabaseGetsNone) {
  ProcessDatabase().Close();
  EXPECT_EQ(EnsurePageIndexes(ProcessDatabase()), 0);
}

TEST_F(PageIndexesTest, StartUpMakesThemOnADatabaseThatHasNoneAndStartsEvenWhenItCannot) {
  Run({program_tables::kGames, program_tables::kGoals, program_tables::kTables,
       program_tables::kDays,
       L"INSERT INTO games (id, league, season, day) VALUES (1, 1, 2007, 1);"});
  ProcessDatabase().Close();
  platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
  // Start-up opens the user's copy: this database, moved to where it is looked for.
  ScopedEnvironment dataHome("XDG_DATA_HOME", (folder_.Path() / "data").string());
  std::filesystem::create_directories(folder_.Path() / "data/scorelane");
  std::filesystem::rename(folder_.Path() / "maindb.sdf",
                          folder_.Path() / "data/scorelane/maindb.sdf");
  const std::wstring user = folder_.Wide("data/scorelane/maindb.sdf");

  {
    // Another process holds the write lock all along: the indexes cannot be made, yet the
    // database opens and its rows read as before.
    LockHolder other(user);
    ASSERT_TRUE(other.Hold());
    const ShortBusyWait shortWait;
    EXPECT_TRUE(OpenLeagueDatabase(ProcessDatabase()));
    EXPECT_EQ(Rows(L"SELECT id FROM games WHERE league=1 AND season=2007 AND day=1"), 1);
    ProcessDatabase().Close();
  }
  {
    CDatabase other;
    ASSERT_TRUE(other.Open(user));
    EXPECT_EQ(PageIndexNames(other), Names{});
  }

  EXPECT_TRUE(OpenLeagueDatabase(ProcessDatabase()));
  EXPECT_EQ(PageIndexNames(), kEveryIndex);
  platform::SetExecutablePathForTesting(std::nullopt);
}

}  // namespace
