#include "league/page_indexes.h"

#include <array>
#include <string>

#include "data/bootstrap.h"
#include "data/database.h"

namespace {

// Fixed names and columns only: nothing from outside reaches these statements.
constexpr std::array kIndexes = {
    PageIndex{L"sl_games_league_season_day", L"games", L"league, season, day"},
    // A team's games, home and away: its league, its current season, My Team's month.
    PageIndex{L"sl_games_teamh_season", L"games", L"teamh, season"},
    PageIndex{L"sl_games_teamg_season", L"games", L"teamg, season"},
    PageIndex{L"sl_tables_league_season_day", L"tables", L"league, season, day"},
    PageIndex{L"sl_tables_team_season", L"tables", L"team, season"},
    PageIndex{L"sl_goals_game", L"goals", L"game"},
    PageIndex{L"sl_goals_league", L"goals", L"league"},
    // A league's seasons and a season's matchdays.
    PageIndex{L"sl_days_league_year", L"days", L"league, year"},
};

std::wstring CreateStatement(const PageIndex& index) {
  std::wstring sql = L"CREATE INDEX IF NOT EXISTS ";
  sql += index.name;
  sql += L" ON ";
  sql += index.table;
  sql += L" (";
  sql += index.columns;
  sql += L')';
  return sql;
}

}  // namespace

std::span<const PageIndex> PageIndexes() {
  return kIndexes;
}

int EnsurePageIndexes(CDatabase& database, std::wstring_view table) {
  if (!database.IsOpen()) return 0;
  int inPlace = 0;
  CRowset rowset(database);
  for (const PageIndex& index : kIndexes) {
    if (!table.empty() && index.table != table) continue;
    // A missing table or column fails the statement, which is all the check it needs. One that
    // exists already needs no lock; a missing one does, and once another connection has kept
    // the lock past the busy wait, the others would only wait as long again each.
    if (rowset.Execute(CreateStatement(index))) {
      ++inPlace;
    } else if (rowset.FailedForLock()) {
      break;
    }
  }
  return inPlace;
}

bool OpenLeagueDatabase(CDatabase& database) {
  if (!OpenDatabase(database)) return false;
  EnsurePageIndexes(database);
  return true;
}
