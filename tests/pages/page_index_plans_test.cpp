// What SQLite makes of the pages' own statements once the pages' indexes are there: every page
// is opened on a small database whose tables were made as an update makes them, its statements
// are recorded as they run, and each one's query plan is asked for. The statements that read
// the big tables (games, tables, goals, days) pick their rows through an index, never by reading
// the whole table; each page's case names the indexes its statements are to use.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/database.h"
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

TEST_F(PageIndexPlansTest, ThePagesReadTheBigTablesThroughTheirIndexes) {
  const Names gamesByDay = {L"sl_games_league_season_day", L"sl_days_league_year"};
  const Names tablesByDay = {L"sl_tables_league_season_day"};
  const Names bothByDay = {L"sl_games_league_season_day", L"sl_tables_league_season_day"};
  const Names everyByDayAndTeam = {L"sl_games_league_season_day", L"sl_games_teamh_season",
                                   L"sl_games_teamg_season", L"sl_tables_league_season_day",
                                   L"sl_tables_team_season"};
  const std::vector<PlanCase> cases = {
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
      {"goal getters", L"goalgetters?league=1", {L"sl_goals_league"}, {}},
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
  Names pageIndexes;
  for (const PageIndex& index : PageIndexes())
    pageIndexes.emplace(index.name);
  for (const PlanCase& c : cases) {
    Names used;
    Names scanned;
    for (const std::wstring& statement : StatementsOf(c)) {
      for (const std::wstring& line : PlanOf(statement)) {
        for (const std::wstring& table : kBigTables) {
          if (line == L"SCAN " + table || line.starts_with(L"SCAN " + table + L" ")) {
            scanned.insert(table);
            EXPECT_TRUE(c.scanned.contains(table)) << c.what << ": " << platform::ToUtf8(statement)
                                                   << "\n  " << platform::ToUtf8(line);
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
    EXPECT_EQ(used, c.indexes) << c.what;
    EXPECT_EQ(scanned, c.scanned) << c.what;
  }
}

}  // namespace
