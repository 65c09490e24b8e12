#include "league/table_recompute.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/database.h"
#include "data/prepared_statement.h"
#include "league/column_values.h"
#include "league/standings.h"
#include "league/standings_rules.h"
#include "platform/text.h"

namespace {

// "H:G" with two whole numbers, nothing else.
bool PlayedResult(const std::wstring& result, int& home, int& guest) {
  const std::string text = platform::ToUtf8(result);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const auto whole = [](std::string_view part, int& out) {
    if (part.empty()) return false;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
    return error == std::errc() && end == part.data() + part.size() && out >= 0;
  };
  const std::string_view view(text);
  return whole(view.substr(0, colon), home) && whole(view.substr(colon + 1), guest);
}

// One stored row, with the figures the update compares and writes.
struct StoredRow {
  int id = 0;
  int position = 0;
  int dev = 0;
  int games = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  std::wstring goals;
  std::int64_t diff = 0;
  std::wstring points;
};

StoredRow Wanted(int id, const StandingsRow& row) {
  return {.id = id,
          .position = row.position,
          .dev = row.dev,
          .games = row.games,
          .wins = row.wins,
          .draws = row.draws,
          .losses = row.losses,
          .goals = fmt::format(L"{}:{}", row.goalsFor, row.goalsAgainst),
          .diff = row.goalsFor - row.goalsAgainst,
          .points = fmt::format(L"{}", row.points)};
}

bool SameFigures(const StoredRow& a, const StoredRow& b) {
  return std::tie(a.position, a.dev, a.games, a.wins, a.draws, a.losses, a.goals, a.diff,
                  a.points) ==
         std::tie(b.position, b.dev, b.games, b.wins, b.draws, b.losses, b.goals, b.diff, b.points);
}

bool ReadGames(CDatabase& database, int league, int season, std::vector<StandingsGame>& games) {
  CRowset rowset(database);
  if (!rowset.Execute(
          fmt::sprintf(L"SELECT day, teamh, teamg, result FROM games WHERE league=%d AND season=%d",
                       league, season)))
    return false;
  rowset.ForEachRow([&] {
    StandingsGame game{.day = ColumnInt(rowset, L"day"),
                       .home = ColumnInt(rowset, L"teamh"),
                       .guest = ColumnInt(rowset, L"teamg")};
    // A game to come still gives its matchday a table.
    game.played = PlayedResult(ColumnText(rowset, L"result"), game.homeGoals, game.guestGoals);
    games.push_back(game);
  });
  return true;
}

// The names of every team that has a row in the season, for the tie-break.
bool ReadTeams(CDatabase& database, int league, int season, std::vector<StandingsTeam>& teams) {
  CRowset rowset(database);
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT DISTINCT id, name FROM teams WHERE id IN (SELECT team FROM tables WHERE "
          L"league=%d AND season=%d)",
          league, season)))
    return false;
  rowset.ForEachRow([&] {
    teams.push_back({ColumnInt(rowset, L"id"), ColumnText(rowset, L"name")});
  });
  return true;
}

// The season's stored rows of every matchday from fromDay on, keyed by matchday and team.
bool ReadTables(CDatabase& database, int league, int season, int fromDay,
                std::map<std::pair<int, int>, StoredRow>& rows) {
  CRowset rowset(database);
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT id, day, team, position, dev, games, wins, draws, looses, goals, diff, points "
          L"FROM tables WHERE league=%d AND season=%d AND day>=%d",
          league, season, fromDay)))
    return false;
  rowset.ForEachRow([&] {
    rows[{ColumnInt(rowset, L"day"), ColumnInt(rowset, L"team")}] = {
        .id = ColumnInt(rowset, L"id"),
        .position = ColumnInt(rowset, L"position"),
        .dev = ColumnInt(rowset, L"dev"),
        .games = ColumnInt(rowset, L"games"),
        .wins = ColumnInt(rowset, L"wins"),
        .draws = ColumnInt(rowset, L"draws"),
        .losses = ColumnInt(rowset, L"looses"),
        .goals = ColumnText(rowset, L"goals"),
        .diff = ColumnInt(rowset, L"diff"),
        .points = ColumnText(rowset, L"points")};
  });
  return true;
}

// Every changed row is written by one statement, compiled once per recount and run once per
// row with the row's figures bound: compiling a text per row, or one text for many rows, costs
// more than the writes themselves. The id goes in a list of one so that what the observer is
// told names the rows written in the same form as for a statement of many rows.
constexpr const wchar_t* kUpdateRow =
    L"UPDATE tables SET position=?, dev=?, games=?, wins=?, draws=?, looses=?, goals=?, diff=?, "
    L"points=? WHERE id IN (?)";

// The statement one row's run stands for, with its values written in, for the observer.
std::wstring UpdateText(const StoredRow& row) {
  return fmt::format(
      L"UPDATE tables SET position={}, dev={}, games={}, wins={}, draws={}, looses={}, "
      L"goals='{}', diff={}, points='{}' WHERE id IN ({})",
      row.position, row.dev, row.games, row.wins, row.draws, row.losses, row.goals, row.diff,
      row.points, row.id);
}

bool Store(CDatabase& database, const std::vector<StoredRow>& rows) {
  if (rows.empty()) return true;
  CPreparedStatement update(database);
  const bool observed = update.Observed();
  if (!update.Prepare(kUpdateRow)) {
    if (observed) update.Report(UpdateText(rows.front()), false);
    return false;
  }
  for (const StoredRow& row : rows) {
    update.BindInteger(1, row.position);
    update.BindInteger(2, row.dev);
    update.BindInteger(3, row.games);
    update.BindInteger(4, row.wins);
    update.BindInteger(5, row.draws);
    update.BindInteger(6, row.losses);
    update.BindText(7, platform::ToUtf8(row.goals));
    update.BindInteger(8, row.diff);
    update.BindText(9, platform::ToUtf8(row.points));
    update.BindInteger(10, row.id);
    const bool ran = update.Run();
    if (observed) update.Report(UpdateText(row), ran);
    if (!ran) return false;
  }
  return true;
}

}  // namespace

bool RecomputeTables(CDatabase& database, int league, int season, int fromDay) {
  std::vector<StandingsGame> games;
  std::map<std::pair<int, int>, StoredRow> stored;
  std::vector<StandingsTeam> teams;
  StandingsRules rules;
  if (!ReadTables(database, league, season, fromDay, stored)) return false;
  if (stored.empty()) return true;
  if (!ReadTeams(database, league, season, teams) || !ReadGames(database, league, season, games) ||
      !ReadStandingsRules(database, league, season, rules))
    return false;
  std::vector<StoredRow> changed;
  for (const Standings& table : ComputeStandings(teams, games, rules)) {
    if (table.day < fromDay) continue;
    for (const StandingsRow& row : table.rows) {
      const auto found = stored.find({table.day, row.team});
      if (found == stored.end()) continue;
      StoredRow wanted = Wanted(found->second.id, row);
      if (!SameFigures(wanted, found->second)) changed.push_back(std::move(wanted));
    }
  }
  return Store(database, changed);
}

bool RecomputeTablesOfGame(CDatabase& database, int game) {
  CRowset rowset(database);
  if (!rowset.Execute(fmt::sprintf(L"SELECT league, season, day FROM games WHERE id=%d", game)) ||
      rowset.FirstRow() != S_OK)
    return false;
  return RecomputeTables(database, ColumnInt(rowset, L"league"), ColumnInt(rowset, L"season"),
                         ColumnInt(rowset, L"day"));
}
