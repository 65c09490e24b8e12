// The standings rows following the games again after a result changed: which rows change, to
// what, and which never do.
#include "league/table_recompute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "testing/temp_folder.h"
#include "tests/data/scratch_database.h"

namespace {

// Four teams over three matchdays; the stored rows are stale (all zeros), as if the server's
// standings had been made before any result was known.
//   day 1: Aachen 2:0 Bochum, Cottbus 1:1 Duisburg
//   day 2: Aachen 0:1 Cottbus, Bochum - Duisburg not played ("")
//   day 3: Aachen - Duisburg not played ("-:-"), Bochum 3:0 Cottbus
class TableRecomputeTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    Run({L"CREATE TABLE teams ( id integer, name nvarchar(40))",
         L"INSERT INTO teams (id, name) VALUES (1, 'Aachen')",
         L"INSERT INTO teams (id, name) VALUES (2, 'Bochum')",
         L"INSERT INTO teams (id, name) VALUES (3, 'Cottbus')",
         L"INSERT INTO teams (id, name) VALUES (4, 'Duisburg')",
         L"CREATE TABLE games ( id integer, league integer, season integer, day integer, teamh "
         L"integer, teamg integer, result nvarchar(10))",
         L"INSERT INTO games VALUES (1, 1, 2007, 1, 1, 2, '2:0')",
         L"INSERT INTO games VALUES (2, 1, 2007, 1, 3, 4, '1:1')",
         L"INSERT INTO games VALUES (3, 1, 2007, 2, 1, 3, '0:1')",
         L"INSERT INTO games VALUES (4, 1, 2007, 2, 2, 4, '')",
         L"INSERT INTO games VALUES (5, 1, 2007, 3, 1, 4, '-:-')",
         L"INSERT INTO games VALUES (6, 1, 2007, 3, 2, 3, '3:0')",
         L"CREATE TABLE tables ( id integer, league integer, season integer, day integer, team "
         L"integer, position integer, dev integer, games integer, wins integer, draws integer, "
         L"looses integer, goals nvarchar(20), diff integer, points nvarchar(20))"});
    int id = 100;
    for (int day = 1; day <= 3; ++day) {
      for (int team = 1; team <= 4; ++team)
        Run({Stale(id++, 1, 2007, day, team)});
    }
    // The same team in another league and in another season: never this season's business.
    Run({Stale(200, 2, 2007, 3, 1), Stale(201, 1, 2006, 3, 1)});
  }

  static std::wstring Stale(int id, int league, int season, int day, int team) {
    return L"INSERT INTO tables VALUES (" + std::to_wstring(id) + L", " + std::to_wstring(league) +
           L", " + std::to_wstring(season) + L", " + std::to_wstring(day) + L", " +
           std::to_wstring(team) + L", 0, 0, 0, 0, 0, 0, '0:0', 0, '0')";
  }

  // One matchday's rows as "team position dev games wins draws looses goals diff points",
  // by team.
  static std::vector<std::string> Rows(int league, int season, int day) {
    CRowset rs;
    EXPECT_TRUE(rs.Execute(L"SELECT * FROM tables WHERE league=" + std::to_wstring(league) +
                           L" AND season=" + std::to_wstring(season) + L" AND day=" +
                           std::to_wstring(day) + L" ORDER BY team"));
    std::vector<std::string> rows;
    rs.ForEachRow([&] {
      std::string row;
      for (const wchar_t* column : {L"team", L"position", L"dev", L"games", L"wins", L"draws",
                                    L"looses", L"goals", L"diff", L"points"}) {
        row += (row.empty() ? "" : " ") + platform::ToUtf8(rs.TextOf(column));
      }
      rows.push_back(row);
    });
    return rows;
  }
};

const std::vector<std::string> kStaleDay = {"1 0 0 0 0 0 0 0:0 0 0", "2 0 0 0 0 0 0 0:0 0 0",
                                            "3 0 0 0 0 0 0 0:0 0 0", "4 0 0 0 0 0 0 0:0 0 0"};

TEST_F(TableRecomputeTest, TheMatchdayAndLaterOnesFollowTheGamesEarlierOnesStay) {
  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 2));

  EXPECT_EQ(Rows(1, 2007, 1), kStaleDay) << "before the matchday: untouched";
  // Day 2: Cottbus 4 points ahead of Aachen 3, Duisburg 1, Bochum 0. Against day 1 (Aachen,
  // Cottbus, Duisburg, Bochum; Cottbus before Duisburg by name) Cottbus went up one.
  EXPECT_EQ(Rows(1, 2007, 2),
            (std::vector<std::string>{"1 2 -1 2 1 0 1 2:1 1 3", "2 4 0 1 0 0 1 0:2 -2 0",
                                      "3 1 1 2 1 1 0 2:1 1 4", "4 3 0 1 0 1 0 1:1 0 1"}));
  // Day 3: Bochum level with Aachen on points and difference, ahead by goals scored; the
  // games not played yet ("" and "-:-") count for nobody.
  EXPECT_EQ(Rows(1, 2007, 3),
            (std::vector<std::string>{"1 3 -1 2 1 0 1 2:1 1 3", "2 2 2 2 1 0 1 3:2 1 3",
                                      "3 1 0 3 1 1 1 2:4 -2 4", "4 4 -1 1 0 1 0 1:1 0 1"}));
  EXPECT_EQ(Rows(2, 2007, 3), std::vector<std::string>{kStaleDay[0]}) << "another league";
  EXPECT_EQ(Rows(1, 2006, 3), std::vector<std::string>{kStaleDay[0]}) << "another season";
}

TEST_F(TableRecomputeTest, TheRecountRunsOnTheConnectionItIsGiven) {
  // The process's connection closed, another one on the same file: the recount reads and writes
  // through that one alone.
  ProcessDatabase().Close();
  {
    CDatabase other;
    ASSERT_TRUE(other.Open(folder_.Wide("maindb.sdf")));
    ASSERT_TRUE(RecomputeTablesOfGame(other, 6));
  }
  ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
  EXPECT_EQ(Rows(1, 2007, 2), kStaleDay) << "before the game's matchday: untouched";
  EXPECT_EQ(Rows(1, 2007, 3),
            (std::vector<std::string>{"1 3 -1 2 1 0 1 2:1 1 3", "2 2 2 2 1 0 1 3:2 1 3",
                                      "3 1 0 3 1 1 1 2:4 -2 4", "4 4 -1 1 0 1 0 1:1 0 1"}));
}

TEST_F(TableRecomputeTest, RowsAreNeverInsertedOrDeleted) {
  Run({L"DELETE FROM tables WHERE league=1 AND season=2007 AND day=3 AND team=4"});
  const int before = ProcessDatabaseTest::Rows(L"SELECT id FROM tables");

  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_EQ(ProcessDatabaseTest::Rows(L"SELECT id FROM tables"), before);
  EXPECT_EQ(Rows(1, 2007, 3).size(), 3u) << "the missing row stays missing";
  EXPECT_EQ(Rows(1, 2007, 3)[0], "1 3 -1 2 1 0 1 2:1 1 3");
}

// A second run finds every figure in place and writes nothing: a save costs only the rows it
// changes.
TEST_F(TableRecomputeTest, OnlyRowsWhoseFiguresDifferAreWritten) {
  // The rows an update writes: the ids its statements name.
  int updates = 0;
  ProcessDatabase().SetStatementObserver([&](std::wstring_view statement, bool) {
    const std::size_t ids = statement.find(L"WHERE id IN (");
    if (!statement.starts_with(L"UPDATE") || ids == std::wstring_view::npos) return;
    updates += 1 + static_cast<int>(std::count(statement.begin() + ids, statement.end(), L','));
  });
  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_EQ(updates, 12);
  updates = 0;
  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_EQ(updates, 0);

  Run({L"UPDATE games SET result='0:4' WHERE id=6"});
  updates = 0;
  ASSERT_TRUE(RecomputeTablesOfGame(ProcessDatabase(), 6));
  EXPECT_EQ(updates, 4) << "day 3 only, where every position moved";
  ProcessDatabase().SetStatementObserver({});
  EXPECT_EQ(Rows(1, 2007, 3)[3], "4 3 0 1 0 1 0 1:1 0 1");
}

TEST_F(TableRecomputeTest, ASeasonWithoutRowsHasNothingToFollow) {
  EXPECT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2010, 1));
  EXPECT_TRUE(RecomputeTables(ProcessDatabase(), 7, 2007, 1));
}

TEST_F(TableRecomputeTest, FailsWhenTheGameOrTheTablesCannotBeRead) {
  EXPECT_FALSE(RecomputeTablesOfGame(ProcessDatabase(), 99)) << "no such game";
  Run({L"DROP TABLE tables"});
  EXPECT_FALSE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_FALSE(RecomputeTablesOfGame(ProcessDatabase(), 1));
}

// A season in progress: matchday 4 has only games to come, and its table counts the results
// known so far, so it follows a saved result as the days before it do.
TEST_F(TableRecomputeTest, AMatchdayOfGamesToComeFollowsTheResultsBeforeIt) {
  Run({L"INSERT INTO games VALUES (7, 1, 2007, 4, 1, 2, '')",
       L"INSERT INTO games VALUES (8, 1, 2007, 4, 3, 4, '')"});
  for (int team = 1; team <= 4; ++team)
    Run({Stale(300 + team, 1, 2007, 4, team)});
  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  std::vector<std::string> expected = Rows(1, 2007, 3);
  for (std::string& row : expected) {
    // "team position dev ...": the same figures with no move since matchday 3.
    const std::size_t dev = row.find(' ', row.find(' ') + 1) + 1;
    row.replace(dev, row.find(' ', dev) - dev, "0");
  }
  EXPECT_EQ(Rows(1, 2007, 4), expected);
  EXPECT_NE(Rows(1, 2007, 4), kStaleDay);
}

// A row that cannot be written fails the recount after the rows before it were written; inside
// the save's transaction the mark undoes them all.
// The season's stored rules: 2 points a win, and Bochum's point deducted from matchday 3 on
// takes them below Aachen, level on the 2 points of their results.
TEST_F(TableRecomputeTest, TheSeasonsStoredRulesAndDeductionsCount) {
  Run(
      {L"CREATE TABLE rules ( id integer, league integer, season integer, win integer, draw "
       L"integer, loss integer, ties nvarchar(200), split nvarchar(20))",
       L"INSERT INTO rules VALUES (12007, 1, 2007, 2, 1, 0, 'h2h-points goal-difference', "
       L"'carried')",
       L"INSERT INTO rules VALUES (12006, 1, 2006, 9, 9, 9, 'goals', 'carried')",
       L"CREATE TABLE deductions ( id integer, league integer, season integer, team integer, "
       L"points integer, day integer, reason nvarchar(200))",
       L"INSERT INTO deductions VALUES (1, 1, 2007, 2, 1, 3, 'Unpaid wages')",
       L"INSERT INTO deductions VALUES (2, 2, 2007, 1, 5, 1, 'Another league')"});
  ASSERT_TRUE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_EQ(Rows(1, 2007, 2),
            (std::vector<std::string>{"1 2 -1 2 1 0 1 2:1 1 2", "2 4 0 1 0 0 1 0:2 -2 0",
                                      "3 1 1 2 1 1 0 2:1 1 3", "4 3 0 1 0 1 0 1:1 0 1"}));
  EXPECT_EQ(Rows(1, 2007, 3),
            (std::vector<std::string>{"1 2 0 2 1 0 1 2:1 1 2", "2 3 1 2 1 0 1 3:2 1 1",
                                      "3 1 0 3 1 1 1 2:4 -2 3", "4 4 -1 1 0 1 0 1:1 0 1"}));

  // A tie-break the program does not know leaves the rows as they are.
  const std::vector<std::string> before = Rows(1, 2007, 3);
  Run({L"UPDATE rules SET ties='coin-toss' WHERE id=12007",
       L"UPDATE games SET result='0:5' WHERE id=6"});
  EXPECT_FALSE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_EQ(Rows(1, 2007, 3), before);
}

TEST_F(TableRecomputeTest, AWriteThatFailsIsUndoneWithEveryRowWrittenBeforeIt) {
  // Day 3, Cottbus: written after every row of days 1 and 2.
  Run(
      {L"CREATE TRIGGER refuse BEFORE UPDATE ON tables WHEN old.id = 110 BEGIN SELECT "
       L"RAISE(ABORT, 'refused'); END"});
  CTransaction transaction;
  ASSERT_TRUE(transaction.Mark());
  EXPECT_FALSE(RecomputeTables(ProcessDatabase(), 1, 2007, 1));
  EXPECT_NE(Rows(1, 2007, 2), kStaleDay) << "the rows before the refused one were written";
  ASSERT_TRUE(transaction.RollBackToMark());
  ASSERT_TRUE(transaction.Commit());
  for (int day = 1; day <= 3; ++day)
    EXPECT_EQ(Rows(1, 2007, day), kStaleDay) << "day " << day;
}

// Every season of the sample database, whose standings were made from its games when it was
// built: the recount finds them in place, and a result saved and then saved back as it was
// leaves every row as the sample stored it, each value of the same type.
class SampleRecountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    std::filesystem::copy_file(SCORELANE_BUILD_FOLDER "/maindb.sdf", folder_.Path() / "maindb.sdf");
    ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
  }
  void TearDown() override { ProcessDatabase().Close(); }

  // Every stored row (of one game's league and season, or of all) with each value quoted as the
  // engine keeps it: 3 and '3' differ.
  static std::vector<std::string> Dump(int game = 0) {
    const std::wstring where = game == 0 ? L""
                                         : L"WHERE league=(SELECT league FROM games WHERE id=" +
                                               std::to_wstring(game) +
                                               L") AND season=(SELECT season FROM games WHERE id=" +
                                               std::to_wstring(game) + L") ";
    CRowset rs;
    EXPECT_TRUE(rs.Execute(
        L"SELECT quote(id) || ' ' || quote(league) || ' ' || quote(season) || ' ' || quote(day) "
        L"|| ' ' || quote(team) || ' ' || quote(position) || ' ' || quote(dev) || ' ' || "
        L"quote(games) || ' ' || quote(wins) || ' ' || quote(draws) || ' ' || quote(looses) || ' "
        L"' || quote(goals) || ' ' || quote(diff) || ' ' || quote(points) AS row FROM tables " +
        where + L"ORDER BY id, league, season, day, team"));
    std::vector<std::string> rows;
    rs.ForEachRow([&] { rows.push_back(platform::ToUtf8(rs.TextOf(L"row"))); });
    return rows;
  }

  static void SetResult(int game, const std::wstring& result) {
    CRowset rs;
    ASSERT_TRUE(
        rs.Execute(L"UPDATE games SET result='" + result + L"' WHERE id=" + std::to_wstring(game)));
  }

  // Per league and season, a played game of its middle matchday and its result.
  static std::vector<std::pair<int, std::wstring>> MiddleGames() {
    CRowset seasons;
    EXPECT_TRUE(
        seasons.Execute(L"SELECT league, season, MAX(day) AS days FROM tables GROUP BY league, "
                        L"season"));
    std::vector<std::pair<int, std::wstring>> games;
    seasons.ForEachRow([&] {
      CRowset game;
      EXPECT_TRUE(game.Execute(L"SELECT id, result FROM games WHERE league=" +
                               std::wstring(seasons.TextOf(L"league")) + L" AND season=" +
                               seasons.TextOf(L"season") + L" AND day=" +
                               std::to_wstring(std::stoi(seasons.TextOf(L"days")) / 2) +
                               L" AND result LIKE '%:%' AND result <> '-:-' ORDER BY id"));
      int id = 0;
      if (game.FirstRow() == S_OK && game.IntOf(L"id", id))
        games.emplace_back(id, game.TextOf(L"result"));
    });
    return games;
  }

  TempFolder folder_;
};

TEST_F(SampleRecountTest, ASavedResultSavedBackLeavesEverySeasonAsTheSampleStoredIt) {
  const std::vector<std::string> stored = Dump();
  ASSERT_FALSE(stored.empty());
  const std::vector<std::pair<int, std::wstring>> games = MiddleGames();
  ASSERT_GE(games.size(), 4u);

  CRowset seasons;
  // Every season, by its own rules: 2 points a win and goal average in the first Bundesliga
  // seasons, head to head in La Liga and Serie A, the deductions of the Premier League 2023/24.
  ASSERT_TRUE(seasons.Execute(L"SELECT DISTINCT league, season FROM tables"));
  seasons.ForEachRow([&] {
    int league = 0;
    int season = 0;
    seasons.IntOf(L"league", league);
    seasons.IntOf(L"season", season);
    EXPECT_TRUE(RecomputeTables(ProcessDatabase(), league, season, 1));
  });
  EXPECT_EQ(Dump(), stored) << "the sample's standings follow its games";

  // Each game moves its own season's rows and puts them back; whatever a recount wrote into
  // another season would stay, and shows in the whole database at the end.
  for (const auto& [game, result] : games) {
    SCOPED_TRACE(platform::ToUtf8(L"game " + std::to_wstring(game) + L", " + result));
    const std::vector<std::string> season = Dump(game);
    SetResult(game, L"7:1");
    ASSERT_TRUE(RecomputeTablesOfGame(ProcessDatabase(), game));
    EXPECT_NE(Dump(game), season);
    SetResult(game, result);
    ASSERT_TRUE(RecomputeTablesOfGame(ProcessDatabase(), game));
    EXPECT_EQ(Dump(game), season);
  }
  EXPECT_EQ(Dump(), stored);
}

}  // namespace
