#include "league/league_seasons.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <set>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "platform/mutex.h"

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

std::vector<ListedSeason> ReadLeagueSeasons(CDatabase& database, int league,
                                            const std::wstring& today) {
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
                           league, today),
              begun);
  const std::set<int> begunSet(begun.begin(), begun.end());
  std::vector<ListedSeason> seasons;
  seasons.reserve(all.size());
  for (const int season : all)
    seasons.push_back({season, begunSet.contains(season)});
  return seasons;
}

// The seasons of the leagues asked last, each with the stamp of what it was read from. Every page
// asks for its league's seasons, and reading them means reading the date of each game of the
// league: with decades of seasons that is most of a page's time, though the games change only
// with an update or a saved result.
class SeasonsMemo {
 public:
  bool Find(const CDatabase& database, const CDatabase::Stamp& stamp, int league,
            const std::wstring& today, std::vector<ListedSeason>& out) {
    const platform::MutexLock lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.database == &database && entry.stamp == stamp && entry.league == league &&
          entry.today == today) {
        out = entry.seasons;
        return true;
      }
    }
    return false;
  }

  // Keeps the seasons read at stamp, in place of what was kept of an older state.
  void Keep(const CDatabase& database, const CDatabase::Stamp& stamp, int league,
            const std::wstring& today, const std::vector<ListedSeason>& seasons) {
    const platform::MutexLock lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) {
      return entry.database != &database || !(entry.stamp == stamp) || entry.today != today ||
             entry.league == league;
    });
    if (entries_.size() >= kMostLeagues) entries_.erase(entries_.begin());
    entries_.push_back({&database, stamp, league, today, seasons});
  }

 private:
  static constexpr std::size_t kMostLeagues = 64;
  struct Entry {
    const CDatabase* database;
    CDatabase::Stamp stamp;
    int league;
    std::wstring today;
    std::vector<ListedSeason> seasons;
  };
  platform::Mutex mutex_;
  std::vector<Entry> entries_ SL_GUARDED_BY(mutex_);
};

SeasonsMemo& Memo() {
  static SeasonsMemo memo;
  return memo;
}

}  // namespace

std::vector<ListedSeason> LeagueSeasons(CDatabase& database, int league) {
  const std::wstring today = Today();
  CDatabase::Stamp stamp;
  if (!database.ReadStamp(stamp)) return ReadLeagueSeasons(database, league, today);
  std::vector<ListedSeason> seasons;
  if (Memo().Find(database, stamp, league, today, seasons)) return seasons;
  seasons = ReadLeagueSeasons(database, league, today);
  // Kept only when nothing was written while it was read: then it is what the stamp names.
  CDatabase::Stamp after;
  if (database.ReadStamp(after) && after == stamp)
    Memo().Keep(database, stamp, league, today, seasons);
  return seasons;
}

int CurrentSeasonOf(const std::vector<ListedSeason>& seasons) {
  for (auto it = seasons.rbegin(); it != seasons.rend(); ++it) {
    if (it->begun) return it->season;
  }
  return seasons.empty() ? 0 : seasons.front().season;
}
