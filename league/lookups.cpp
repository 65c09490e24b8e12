#include "league/lookups.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include "data/database.h"
#include "league/league_seasons.h"
#include "platform/clock.h"

namespace {

// Today as the engine reads a date text: "Y-M-D" without leading zeros, midnight at the
// start of that day.
std::wstring Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return fmt::sprintf(L"%hu-%hu-%hu", now.wYear, now.wMonth, now.wDay);
}

bool HasRows(CRowset& rowset, const std::wstring& sql) {
  return rowset.Execute(sql) && rowset.RowCount() != 0;
}

// The named integer of the statement's first row, or fallback when it has no row.
int FirstInt(CDatabase& database, const std::wstring& sql, const wchar_t* column, int fallback) {
  CRowset rowset(database);
  int value = fallback;
  if (!HasRows(rowset, sql)) return value;
  if (rowset.FirstRow() != S_OK) return value;
  rowset.IntOf(column, value);
  return value;
}

// The name column of the statement's first row, or the empty text.
std::wstring FirstName(CDatabase& database, const std::wstring& sql) {
  CRowset rowset(database);
  if (!HasRows(rowset, sql)) return {};
  if (rowset.FirstRow() != S_OK) return {};
  const wchar_t* name = rowset.TextOf(L"name");
  return name == nullptr ? std::wstring() : std::wstring(name);
}

// The games dated no later than 60 days after today: before midnight at the end of that day.
std::wstring WithinTheHorizon() {
  return fmt::sprintf(L"date<dateadd(day,61,'%s')", Today());
}

// The last (highest) matchday of a season whose games all lie before today; 0 while a game of
// the season is dated today or later, when it has no games, or when it cannot be told.
int LastMatchdayOfFinishedSeason(CDatabase& database, int league, int season) {
  const std::wstring games =
      fmt::sprintf(L"FROM games WHERE league=%d AND season=%d", league, season);
  const int later = FirstInt(
      database, fmt::sprintf(L"SELECT COUNT(id) AS later %s AND date>='%s'", games, Today()),
      L"later", -1);
  if (later != 0) return 0;
  return FirstInt(database, L"SELECT MAX(day) AS day " + games, L"day", 0);
}

}  // namespace

int CurrentSeason(CDatabase& database, int league) {
  const int season = CurrentSeasonOf(LeagueSeasons(database, league));
  return season != 0 ? season : DefaultSeason;
}

int LeagueOfTeam(CDatabase& database, int team) {
  const std::wstring games =
      fmt::sprintf(L"SELECT league FROM games WHERE (teamh=%d OR teamg=%d)", team, team);
  const int league = FirstInt(
      database, games + L" AND " + WithinTheHorizon() + L" ORDER BY season DESC, league ASC",
      L"league", 0);
  if (league != 0) return league;
  return FirstInt(database, games + L" ORDER BY season ASC, league ASC", L"league", 0);
}

int CurrentMatchday(CDatabase& database, int league, int season) {
  const std::wstring today = Today();
  CRowset rowset(database);
  const std::wstring recent = fmt::sprintf(
      L"SELECT day FROM games WHERE league=%d AND season=%d AND date>=dateadd(day,-4,'%s') AND "
      L"date <='%s' ORDER BY date DESC",
      league, season, today, today);
  const std::wstring coming = fmt::sprintf(
      L"SELECT day FROM games WHERE league=%d AND season=%d AND date<=dateadd(day,60,'%s') AND "
      L"date >='%s' ORDER BY date ASC",
      league, season, today, today);
  int day = 1;
  if (HasRows(rowset, recent) || HasRows(rowset, coming)) {
    if (rowset.FirstRow() == S_OK) rowset.IntOf(L"day", day);
    return day;
  }
  const int last = LastMatchdayOfFinishedSeason(database, league, season);
  return last > 0 ? last : day;
}

int CurrentTableDay(CDatabase& database, int league, int season) {
  const int day = CurrentMatchday(database, league, season);
  CRowset rowset(database);
  const bool ran = rowset.Execute(fmt::sprintf(
      L"SELECT id FROM tables WHERE league=%d AND season=%d AND day=%d", league, season, day));
  // A failed statement keeps the day: only a table known to lack the rows steps back.
  if (ran && rowset.RowCount() == 0) return day - 1;
  return day;
}

std::wstring LeagueName(CDatabase& database, int league) {
  return FirstName(database, fmt::sprintf(L"SELECT name FROM leagues where id=%d", league));
}

std::wstring TeamName(CDatabase& database, int team) {
  return FirstName(database, fmt::sprintf(L"SELECT name FROM teams where id=%d", team));
}

int HomeLeagueOfTeam(CDatabase& database, int team, int season) {
  return FirstInt(
      database,
      fmt::sprintf(L"SELECT league FROM games WHERE teamh=%d AND season=%d", team, season),
      L"league", 0);
}

int TablePosition(CDatabase& database, int team, int matchday, int season) {
  return FirstInt(
      database,
      fmt::sprintf(L"SELECT position FROM tables WHERE team=%d AND day=%d AND season=%d", team,
                   matchday, season),
      L"position", 0);
}
