#include "league/shown_season.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "league/league_seasons.h"
#include "league/lookups.h"
#include "platform/clock.h"

namespace {

// Today as the engine reads a date text: "Y-M-D" without leading zeros, midnight at the
// start of that day.
std::wstring Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return fmt::sprintf(L"%hu-%hu-%hu", now.wYear, now.wMonth, now.wDay);
}

// The named integer of the statement's first row, or fallback when it fails or has no row.
int FirstInt(CDatabase& database, const std::wstring& sql, const wchar_t* column, int fallback) {
  CRowset rowset(database);
  int value = fallback;
  if (!rowset.Execute(sql) || rowset.FirstRow() != S_OK) return fallback;
  rowset.IntOf(column, value);
  return value;
}

bool LacksStandings(CDatabase& database, int league, int season) {
  return FirstInt(database,
                  fmt::sprintf(L"SELECT COUNT(id) AS n FROM tables WHERE league=%d AND season=%d",
                               league, season),
                  L"n", -1) == 0;
}

bool PlaysIn(CDatabase& database, int team, int league, int season) {
  return FirstInt(database,
                  fmt::sprintf(L"SELECT COUNT(id) AS n FROM games WHERE league=%d AND season=%d "
                               L"AND (teamh=%d OR teamg=%d)",
                               league, season, team, team),
                  L"n", 0) > 0;
}

// The team's latest season in the league with a game dated no later than 60 days after today,
// else its first one there; 0 when it has none. The season LeagueOfTeam found the league in.
int LatestSeasonOfTeam(CDatabase& database, int team, int league) {
  const std::wstring games = fmt::sprintf(
      L"AS season FROM games WHERE league=%d AND (teamh=%d OR teamg=%d)", league, team, team);
  // MAX and MIN of no rows read as 0, which is no season.
  const int season =
      FirstInt(database,
               fmt::sprintf(L"SELECT MAX(season) %s AND date<dateadd(day,61,'%s')", games, Today()),
               L"season", 0);
  if (season != 0) return season;
  return FirstInt(database, L"SELECT MIN(season) " + games, L"season", 0);
}

}  // namespace

int StandingsSeason(CDatabase& database, int league) {
  const std::vector<ListedSeason> seasons = LeagueSeasons(database, league);
  const int current = CurrentSeasonOf(seasons);
  if (current == 0) return DefaultSeason;
  if (!LacksStandings(database, league, current)) return current;
  int before = 0;
  for (const ListedSeason& listed : seasons) {
    if (listed.season < current) before = listed.season;
  }
  return before != 0 ? before : current;
}

TeamSeason SeasonOfTeam(CDatabase& database, int team) {
  const int league = LeagueOfTeam(database, team);
  if (league == 0) return {0, CurrentSeason(database, 0), false};
  const int shown = StandingsSeason(database, league);
  if (PlaysIn(database, team, league, shown)) return {league, shown, false};
  const int last = LatestSeasonOfTeam(database, team, league);
  if (last == 0) return {league, shown, false};
  return {league, last, true};
}
