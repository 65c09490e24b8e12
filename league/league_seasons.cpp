#include "league/league_seasons.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <set>
#include <string>

#include "data/database.h"
#include "platform/clock.h"

namespace {

// Today as the engine reads a date text: "Y-M-D" without leading zeros, midnight at the
// start of that day.
std::wstring Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return fmt::sprintf(L"%hu-%hu-%hu", now.wYear, now.wMonth, now.wDay);
}

// The seasons the statement gives in its column "season", in its order; false when it fails.
bool ReadSeasons(CDatabase& database, const std::wstring& sql, std::vector<int>& seasons) {
  CRowset rowset(database);
  if (!rowset.Execute(sql)) return false;
  rowset.ForEachRow([&] {
    int season = 0;
    if (rowset.IntOf(L"season", season)) seasons.push_back(season);
  });
  return true;
}

}  // namespace

std::vector<ListedSeason> LeagueSeasons(CDatabase& database, int league) {
  std::vector<int> all;
  std::vector<int> begun;
  if (!ReadSeasons(database,
                   fmt::sprintf(L"SELECT DISTINCT season FROM games WHERE league=%d ORDER BY "
                                L"season ASC",
                                league),
                   all)) {
    return {};
  }
  // Before midnight at the end of the 60th day after today.
  ReadSeasons(database,
              fmt::sprintf(L"SELECT DISTINCT season FROM games WHERE league=%d AND "
                           L"date<dateadd(day,61,'%s')",
                           league, Today()),
              begun);
  const std::set<int> begunSet(begun.begin(), begun.end());
  std::vector<ListedSeason> seasons;
  seasons.reserve(all.size());
  for (const int season : all)
    seasons.push_back({season, begunSet.contains(season)});
  return seasons;
}

int CurrentSeasonOf(const std::vector<ListedSeason>& seasons) {
  for (auto it = seasons.rbegin(); it != seasons.rend(); ++it) {
    if (it->begun) return it->season;
  }
  return seasons.empty() ? 0 : seasons.front().season;
}
