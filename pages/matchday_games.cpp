/*
 * Selects one matchday's games; in the WHERE clause day is the matchday column, while the day
 * returned is the day of the month.
 */
#include "pages/matchday_games.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

bool SelectMatchdayGames(CRowset& rowset, int league, int season, int day) {
  return rowset.Execute(fmt::sprintf(
      L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
      L"result, resultp FROM games WHERE league=%d AND season=%d AND day=%d ORDER BY date ASC",
      league, season, day));
}
