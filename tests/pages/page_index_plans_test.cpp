// What SQLite makes of the pages' own statements once the pages' indexes are there: every page
// is opened on a small database whose tables were made as an update makes them, its statements
// are recorded as they run, and each one's query plan is asked for. The statements that read
// the big tables (games, tables, goals, days) pick their rows through an index, never by reading
// the whole table; each page's case names the indexes its statements are to use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/sql_dialect.h"
#include "data/statement_shape.h"
#include "league/page_indexes.h"
#include "pages/game_page.h"
#include "pages/games_page.h"
#include "pages/goal_getters_page.h"
#include "pages/league_page.h"
#include "pages/my_team_page.h"
#include "pages/overview_page.h"
#include "pages/settings_page.h"
#include "pages/stadium_page.h"
#include "pages/stadiums_page.h"
#include "pages/table_page.h"
#include "pages/team_graph_page.h"
#include "pages/team_page.h"
#include "pages/teams_page.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/seasons_fixture.h"

namespace {

using Names = std::set<std::wstring>;

struct PlanCase {
  const char* what;
  std::wstring address;
  Names indexes;  // of the pages' indexes, those its statements use
  Names scanned;  // of the big tables, those a statement reads whole
  // A settings sub-page: the link followed in the settings page's viewer.
  bool subPage = false;
};

// The tables whose whole reading grows with the seasons stored.
const std::vector<std::wstring> kBigTables = {L"games", L"tables", L"goals", L"days"};

class PageIndexPlansTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Run({program_tables::kGoals, program_tables::kPlayers, program_tables::kSelectedLeagues,
         program_tables::kStadiums, program_tables::kCountries, program_tables::kLanguages,
         L"INSERT INTO goals (id, game, player, minute, goal, league) VALUES (1, 5, 1, 10, "
         L"'1:0', 1), (2, 6, 2, 20, '1:0', 1);",
         L"INSERT INTO players (id, name) VALUES (1, 'Ada Striker'), (2, 'Bo Winger');",
         L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1), (2, 1);"});
    ASSERT_EQ(EnsurePageIndexes(ProcessDatabase()), static_cast<int>(PageIndexes().size()));
    Register(L"main", overview_);
    Register(L"league", league_);
    Register(L"table", table_);
    Register(L"games", games_);
    Register(L"game", game_);
    Register(L"goalgetters", goalGetters_);
    Register(L"myteam", myTeam_);
    Register(L"teams", teams_);
    Register(L"teamgraph", teamGraph_);
    Register(L"team", team_);
    Register(L"stadiums", stadiums_);
    Register(L"stadium", stadium_);
    Register(L"settings", settings_);
    SetFavouriteTeam(1);
  }

  // The statements that opening the case's address (or following its link) ran.
  std::vector<std::wstring> StatementsOf(const PlanCase& c) {
    if (c.subPage) {
      EXPECT_TRUE(Open(L"settings"));
    }
    // A write, though it changes nothing, makes the page read what it keeps of the database's
    // state (a league's seasons) anew, so that every statement it may run is seen.
    EXPECT_TRUE(
        CRowset().Execute(L"UPDATE games SET result=result WHERE id=(SELECT MIN(id) FROM games)"));
    std::vector<std::wstring> statements;
    ProcessDatabase().SetStatementObserver([&](std::wstring_view statement, bool ran) {
      if (ran) statements.emplace_back(statement);
    });
    bool opened = true;
    if (c.subPage) {
      Hotspot(c.address);
    } else {
      opened = Open(c.address);
    }
    ProcessDatabase().SetStatementObserver(nullptr);
    EXPECT_TRUE(opened) << c.what;
    // A sub-page reads what its form offers: no statement means its link was not followed.
    EXPECT_TRUE(!c.subPage || !statements.empty()) << c.what;
    return statements;
  }

  // The lines of the statement's query plan.
  static std::vector<std::wstring> PlanOf(const std::wstring& statement) {
    CRowset rowset;
    std::vector<std::wstring> lines;
    EXPECT_TRUE(rowset.Execute(L"EXPLAIN QUERY PLAN " + statement)) << platform::ToUtf8(statement);
    rowset.ForEachRow([&] { lines.emplace_back(rowset.TextOf(L"detail")); });
    return lines;
  }

  COverviewPage overview_;
  CLeaguePage league_;
  CTablePage table_;
  CGamesPage games_;
  CGamePage game_;
  CGoalGettersPage goalGetters_;
  CMyTeamPage myTeam_;
  CTeamsPage teams_;
  CTeamGraphPage teamGraph_;
  CTeamPage team_;
  CStadiumsPage stadiums_;
  CStadiumPage stadium_;
  CSettingsPage settings_;
};

// Every page at its addresses, with the indexes its statements are to use.
std::vector<PlanCase> PageCases() {
  const Names gamesByDay = {L"sl_games_league_season_day", L"sl_days_league_year"};
  const Names tablesByDay = {L"sl_tables_league_season_day"};
  const Names bothByDay = {L"sl_games_league_season_day", L"sl_tables_league_season_day"};
  const Names everyByDayAndTeam = {L"sl_games_league_season_day", L"sl_games_teamh_season",
                                   L"sl_games_teamg_season", L"sl_tables_league_season_day",
                                   L"sl_tables_team_season"};
  return {
      {"overview", L"main", bothByDay, {}},
      {"league",
       L"league?league=1",
       {L"sl_games_league_season_day", L"sl_tables_league_season_day", L"sl_days_league_year"},
       {}},
      {"table",
       L"table?league=1&season=2027&day=2",
       {L"sl_tables_league_season_day", L"sl_days_league_year"},
       {}},
      {"games", L"games?league=1&season=2027&day=2", gamesByDay, {}},
      {"game", L"game?id=5.", {L"sl_goals_game"}, {}},
      {"goal getters of a league of several seasons",
       L"goalgetters?league=1",
       {L"sl_goals_league", L"sl_games_league_season_day"},
       {}},
      {"teams of a league", L"teams?league=1", bothByDay, {}},
      {"every team", L"teams", {}, {}},
      {"team", L"team?id=1.", {}, {}},
      {"stadiums", L"stadiums", {}, {}},
      {"stadium", L"stadium?id=1", {}, {}},
      {"team graph", L"teamgraph?id=1", everyByDayAndTeam, {}},
      {"my team", L"myteam", everyByDayAndTeam, {}},
      {"settings", L"settings", {}, {}},
      {"general settings", L"general", {}, {}, true},
      {"language settings", L"language", {}, {}, true},
      {"league selection", L"selectleagues", {}, {}, true},
  };
}

// The statement as written, and the shape it is kept by: a kept statement runs with its values
// bound, and its plan is the one that counts.
std::vector<std::wstring> PlannedTexts(const std::wstring& statement) {
  std::vector<std::wstring> texts = {statement};
  sqlshape::Shape shape;
  if (sqlshape::ShapeOf(statement, shape)) texts.push_back(platform::FromUtf8(shape.key));
  return texts;
}

TEST_F(PageIndexPlansTest, ThePagesReadTheBigTablesThroughTheirIndexes) {
  const std::vector<PlanCase> cases = PageCases();
  Names pageIndexes;
  for (const PageIndex& index : PageIndexes())
    pageIndexes.emplace(index.name);
  for (const PlanCase& c : cases) {
    Names used;
    Names scanned;
    for (const std::wstring& written : StatementsOf(c)) {
      for (const std::wstring& statement : PlannedTexts(written)) {
        for (const std::wstring& line : PlanOf(statement)) {
          for (const std::wstring& table : kBigTables) {
            if (line == L"SCAN " + table || line.starts_with(L"SCAN " + table + L" ")) {
              scanned.insert(table);
              EXPECT_TRUE(c.scanned.contains(table))
                  << c.what << ": " << platform::ToUtf8(statement) << "\n  "
                  << platform::ToUtf8(line);
            }
          }
          for (const std::wstring& index : pageIndexes) {
            if (line.find(L"INDEX " + index + L" ") != std::wstring::npos ||
                line.ends_with(L"INDEX " + index)) {
              used.insert(index);
            }
          }
        }
      }
    }
    EXPECT_EQ(used, c.indexes) << c.what;
    EXPECT_EQ(scanned, c.scanned) << c.what;
  }
}

// Every value of a result as text, row by row, read straight from the engine on the statement's
// text as the dialect translates it, literals and all.
std::vector<std::string> RowsFromText(const std::wstring& statement) {
  sqldialect::Translation translation;
  EXPECT_TRUE(sqldialect::TranslateStatement(statement, translation));
  sqlite3* db = ProcessDatabase().Handle();
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_prepare_v2(db, translation.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("failed: ") + sqlite3_errmsg(db));
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      row +=
          std::string(sqlite3_column_name(stmt, i)) + "=" + (text == nullptr ? "NULL" : text) + ";";
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  return rows;
}

// The same, through a rowset, which runs a statement of a kept shape with its values bound.
std::vector<std::string> RowsFromRowset(const std::wstring& statement) {
  CRowset rowset;
  std::vector<std::string> rows;
  if (!rowset.Execute(statement)) {
    rows.push_back("failed: " + platform::ToUtf8(rowset.LastError()));
    return rows;
  }
  rowset.ForEachRow([&] {
    std::string row;
    for (int i = 0; i < rowset.ColumnCount(); ++i) {
      row += platform::ToUtf8(rowset.ColumnName(i)) + "=" +
             (rowset.IsNullAt(i) ? std::string("NULL") : platform::ToUtf8(rowset.TextAt(i))) + ";";
    }
    rows.push_back(row);
  });
  return rows;
}

TEST_F(PageIndexPlansTest, ThePagesStatementsGiveTheRowsOfTheirTextsWhenKept) {
  for (const PlanCase& c : PageCases()) {
    for (const std::wstring& statement : StatementsOf(c)) {
      // Twice: the second run is the one that finds its statement kept.
      RowsFromRowset(statement);
      EXPECT_EQ(RowsFromRowset(statement), RowsFromText(statement))
          << c.what << ": " << platform::ToUtf8(statement);
    }
  }
}

}  // namespace
