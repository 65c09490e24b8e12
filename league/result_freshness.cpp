/*
 * Finds the games dated before today that have no result, and answers only for a league and season
 * with a row in the freshness table. Carries is the gate and PastWithoutResult the condition
 * behind both queries, so a season's count and a matchday's set agree on what is missing.
 * MissingResult first looks up where its game belongs and then asks for that matchday's set.
 */
#include "league/result_freshness.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "data/database.h"
#include "league/column_values.h"
#include "platform/clock.h"

namespace {

// The condition of a game past without a result, today written in.
std::wstring PastWithoutResult() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // On 5 March 2026 the text begins date<'2026-3-5', so a game at any hour of that day does not
  // match yet.
  return fmt::sprintf(L"date<'%hu-%hu-%hu' AND (result IS NULL OR result='' OR result='-:-')",
                      now.wYear, now.wMonth, now.wDay);
}

// Runs on the rowset's own database.
bool Carries(int league, int season, CRowset& rowset) {
  // On success the rowset stays on its first row, from which ReadSeasonFreshness goes on to read
  // newest. A failed statement and an empty result both give false.
  return rowset.Execute(fmt::sprintf(L"SELECT newest FROM freshness WHERE league=%d AND season=%d",
                                     league, season)) &&
         rowset.FirstRow() == S_OK;
}

}  // namespace

std::optional<SeasonFreshness> ReadSeasonFreshness(CDatabase& database, int league, int season) {
  CRowset row(database);
  if (!Carries(league, season, row)) return std::nullopt;
  SeasonFreshness freshness;
  DBTIMESTAMP newest{};
  // The year test keeps a zeroed timestamp from passing as a known date.
  if (row.TimestampOf(L"newest", newest) && newest.year > 0) {
    freshness.newestKnown = true;
    freshness.year = newest.year;
    freshness.month = newest.month;
    freshness.day = newest.day;
  }
  CRowset count(database);
  // When the count fails, missing stays 0 and the date read above is still returned.
  if (count.Execute(fmt::sprintf(
          L"SELECT COUNT(id) AS missing FROM games WHERE league=%d AND season=%d AND %s", league,
          season, PastWithoutResult())) &&
      count.FirstRow() == S_OK)
    freshness.missing = ColumnInt(count, L"missing");
  return freshness;
}

std::set<int> MissingResultsOfMatchday(CDatabase& database, int league, int season, int day) {
  std::set<int> games;
  CRowset carries(database);
  if (!Carries(league, season, carries)) return games;
  CRowset rowset(database);
  if (!rowset.Execute(
          fmt::sprintf(L"SELECT id FROM games WHERE league=%d AND season=%d AND day=%d AND %s",
                       league, season, day, PastWithoutResult())))
    return games;
  rowset.ForEachRow([&] { games.insert(ColumnInt(rowset, L"id")); });
  return games;
}

bool MissingResult(CDatabase& database, int game) {
  CRowset rowset(database);
  if (!rowset.Execute(fmt::sprintf(L"SELECT league, season, day FROM games WHERE id=%d", game)) ||
      rowset.FirstRow() != S_OK)
    return false;
  // Going through the matchday's set applies the freshness gate to a single game too.
  return MissingResultsOfMatchday(database, ColumnInt(rowset, L"league"),
                                  ColumnInt(rowset, L"season"), ColumnInt(rowset, L"day"))
      .contains(game);
}
