/*
 * Brings the stored standings of a season into line with its results. The games and the existing
 * table rows are read, ComputeStandings works out the tables afresh, and each stored row from the
 * given matchday on whose figures differ is updated. Rows are matched by matchday and team and are
 * only updated, not added or removed. The results are read back from the games table, so a changed
 * result must be stored before a recompute is asked for.
 */
#include "data/table_recompute.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/database.h"
#include "data/standings.h"
#include "platform/text.h"

namespace {

// "H:G" with two whole numbers, nothing else.
bool PlayedResult(const std::wstring& result, int& home, int& guest) {
  const std::string text = platform::ToUtf8(result);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  // from_chars stops at the first character that is no digit, so the check of end rejects trailing
  // text: "2:1" gives 2 and 1, while "2:1:0" fails because its second part is "1:0". home may
  // already be set when the guest part fails, so the numbers count only on true.
  const auto whole = [](std::string_view part, int& out) {
    if (part.empty()) return false;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
    return error == std::errc() && end == part.data() + part.size() && out >= 0;
  };
  const std::string_view view(text);
  return whole(view.substr(0, colon), home) && whole(view.substr(colon + 1), guest);
}

std::wstring TextOf(const CRowset& rowset, const wchar_t* column) {
  const wchar_t* text = rowset.TextOf(column);
  return text == nullptr ? std::wstring() : std::wstring(text);
}

int IntOf(const CRowset& rowset, const wchar_t* column) {
  // Stays 0 when the call below sets nothing.
  int value = 0;
  rowset.IntOf(column, value);
  return value;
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
  int diff = 0;
  std::wstring points;
};

// Takes the id of the stored row, so that Store can write the result straight back to it. With 12
// goals for and 15 against, goals becomes "12:15" and diff -3.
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

// The id is left out because it is no figure. goals and points compare as text, so a stored "03:1"
// differs from "3:1" and is rewritten.
bool SameFigures(const StoredRow& a, const StoredRow& b) {
  return std::tie(a.position, a.dev, a.games, a.wins, a.draws, a.losses, a.goals, a.diff,
                  a.points) ==
         std::tie(b.position, b.dev, b.games, b.wins, b.draws, b.losses, b.goals, b.diff, b.points);
}

// Reads the whole season whatever matchday the recompute starts from, since a later table also
// counts the earlier games.
bool ReadGames(int league, int season, std::vector<StandingsGame>& games) {
  CRowset rowset;
  if (!rowset.Execute(
          fmt::sprintf(L"SELECT day, teamh, teamg, result FROM games WHERE league=%d AND season=%d",
                       league, season)))
    return false;
  for (HRESULT hr = rowset.FirstRow(); hr == S_OK; hr = rowset.NextRow()) {
    StandingsGame game{.day = IntOf(rowset, L"day"),
                       .home = IntOf(rowset, L"teamh"),
                       .guest = IntOf(rowset, L"teamg")};
    // A game without a readable result, such as one not yet played, is left out of the standings.
    if (PlayedResult(TextOf(rowset, L"result"), game.homeGoals, game.guestGoals))
      games.push_back(game);
  }
  return true;
}

// The season's stored rows of every matchday from fromDay on, keyed by matchday and team, and
// the names of every team that has a row in the season at all.
bool ReadTables(int league, int season, int fromDay, std::map<std::pair<int, int>, StoredRow>& rows,
                std::vector<StandingsTeam>& teams) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT tables.id AS id, day, team, position, dev, games, wins, draws, looses, goals, "
          L"diff, points, name FROM tables, teams WHERE teams.id = tables.team AND league=%d AND "
          L"season=%d",
          league, season)))
    return false;
  std::map<int, std::wstring> names;
  for (HRESULT hr = rowset.FirstRow(); hr == S_OK; hr = rowset.NextRow()) {
    const int team = IntOf(rowset, L"team");
    // Noted before the matchday filter, so a team whose rows all lie before fromDay still takes
    // part in the computation. The map keeps one entry per team however many rows it has.
    names.emplace(team, TextOf(rowset, L"name"));
    const int day = IntOf(rowset, L"day");
    if (day < fromDay) continue;
    rows[{day, team}] = {.id = IntOf(rowset, L"id"),
                         .position = IntOf(rowset, L"position"),
                         .dev = IntOf(rowset, L"dev"),
                         .games = IntOf(rowset, L"games"),
                         .wins = IntOf(rowset, L"wins"),
                         .draws = IntOf(rowset, L"draws"),
                         .losses = IntOf(rowset, L"looses"),
                         .goals = TextOf(rowset, L"goals"),
                         .diff = IntOf(rowset, L"diff"),
                         .points = TextOf(rowset, L"points")};
  }
  for (const auto& [id, name] : names)
    teams.push_back({id, name});
  return true;
}

bool Store(const StoredRow& row) {
  CRowset rowset;
  return rowset.Execute(fmt::sprintf(
      L"UPDATE tables SET position=%d, dev=%d, games=%d, wins=%d, draws=%d, looses=%d, "
      L"goals='%s', diff=%d, points='%s' WHERE id=%d",
      row.position, row.dev, row.games, row.wins, row.draws, row.losses, row.goals, row.diff,
      row.points, row.id));
}

}  // namespace

bool RecomputeTables(int league, int season, int fromDay) {
  std::vector<StandingsGame> games;
  std::map<std::pair<int, int>, StoredRow> stored;
  std::vector<StandingsTeam> teams;
  if (!ReadGames(league, season, games) || !ReadTables(league, season, fromDay, stored, teams))
    return false;
  // With no row to update there is nothing to compute, and that counts as success.
  if (stored.empty()) return true;
  for (const Standings& table : ComputeStandings(teams, games)) {
    if (table.day < fromDay) continue;
    for (const StandingsRow& row : table.rows) {
      const auto found = stored.find({table.day, row.team});
      // A computed place without a stored row is passed over, not inserted.
      if (found == stored.end()) continue;
      const StoredRow wanted = Wanted(found->second.id, row);
      // Each row is its own UPDATE, so a false return can leave earlier rows already written.
      // Running it again writes just the rows that still differ.
      if (!SameFigures(wanted, found->second) && !Store(wanted)) return false;
    }
  }
  return true;
}

// Starts at the game's own matchday, as its result cannot change the tables before it. An id that
// finds no game gives false.
bool RecomputeTablesOfGame(int game) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT league, season, day FROM games WHERE id=%d", game)) ||
      rowset.FirstRow() != S_OK)
    return false;
  return RecomputeTables(IntOf(rowset, L"league"), IntOf(rowset, L"season"), IntOf(rowset, L"day"));
}
