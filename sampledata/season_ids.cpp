#include "sampledata/season_ids.h"

#include <fmt/format.h>

#include <algorithm>

#include "sampledata/league_codes.h"
#include "sampledata/published_ids.h"

namespace {

constexpr int kSlots = 100;  // matchdays, goals of a game
// Home and guest teams may meet up to four times a season, in a league of few clubs or after a
// split into a championship and a relegation round.
constexpr int kMostMeetings = 4;
constexpr int kGoalsPerMeeting = kSlots / kMostMeetings - 1;

// The first layout: leagues 1 to 9 from 2000/01 on.
constexpr int kSeasonSpan = 10'000'000;
constexpr int kLeagueSpan = 1'000'000;
constexpr int kWideSide = 100;

// The second layout: blocks from 10^9 up.
constexpr int kFirstBlockId = 1'000'000'000;
constexpr int kFirstBlockSeason = 1888;
constexpr int kLastSeason = 2099;
constexpr int kBlockSeasons = kLastSeason - kFirstBlockSeason + 1;
constexpr int kNarrowSide = 32;
constexpr int kBlockSpan = kSlots * kNarrowSide * kNarrowSide;
static_assert(static_cast<long long>(kFirstBlockId) +
                      static_cast<long long>(kMostLeagueId) * kBlockSeasons * kBlockSpan <=
                  2'147'483'647LL,
              "every block lies within the 32-bit integers");

bool InFirstLayout(int league, int season) {
  return league >= 1 && league <= 9 && season > 2000 && season <= kLastSeason;
}

}  // namespace

bool SeasonIds::Make(const std::string& path, int league, int season,
                     const std::vector<SeasonIdGame>& games, std::string& error) {
  *this = SeasonIds();
  games_ = games;
  if (InFirstLayout(league, season)) {
    base_ = (season - 2000) * kSeasonSpan + league * kLeagueSpan;
    side_ = kWideSide;
  } else if (league >= 1 && league <= kMostLeagueId && season >= kFirstBlockSeason &&
             season <= kLastSeason) {
    base_ =
        kFirstBlockId + ((league - 1) * kBlockSeasons + (season - kFirstBlockSeason)) * kBlockSpan;
    side_ = kNarrowSide;
  } else {
    error = fmt::format(
        "{}: season {} of league {} has no ids: they are laid out for leagues 1 to {} and seasons "
        "ending {} to {}",
        path, season, league, kMostLeagueId, kFirstBlockSeason, kLastSeason);
    return false;
  }
  teams_.reserve(2 * games.size());
  for (const SeasonIdGame& game : games) {
    teams_.push_back(game.home);
    teams_.push_back(game.guest);
  }
  std::sort(teams_.begin(), teams_.end());
  teams_.erase(std::unique(teams_.begin(), teams_.end()), teams_.end());
  // A detailed file lists a moved game under a heading of its own later on: the meetings of
  // two teams count by date, so that the move does not change which meeting it is. The games
  // by date, then by their home and guest teams: each pair's games in a run, earliest first.
  std::vector<std::size_t> order(games.size());
  for (std::size_t i = 0; i < games.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&games](std::size_t a, std::size_t b) {
    return games[a].date < games[b].date;
  });
  std::vector<long long> pairs(games.size());  // home and guest places as one number
  for (std::size_t i = 0; i < games.size(); ++i)
    pairs[i] =
        static_cast<long long>(Place(games[i].home)) * static_cast<long long>(teams_.size()) +
        Place(games[i].guest);
  std::stable_sort(order.begin(), order.end(),
                   [&pairs](std::size_t a, std::size_t b) { return pairs[a] < pairs[b]; });
  meetings_.assign(games.size(), 0);
  repeated_.assign(games.size(), false);
  for (std::size_t run = 0; run < order.size();) {
    std::size_t end = run + 1;
    while (end < order.size() && pairs[order[end]] == pairs[order[run]])
      ++end;
    for (std::size_t k = run; k < end; ++k) {
      meetings_[order[k]] = static_cast<int>(k - run);
      repeated_[order[k]] = end - run > 1;
    }
    run = end;
  }
  std::vector<int> days;
  days.reserve(games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    const SeasonIdGame& game = games[i];
    days.push_back(game.day);
    std::string why;
    if (static_cast<int>(teams_.size()) > side_) why = fmt::format("more than {} teams", side_);
    if (game.day >= kSlots) why = "a matchday above 99";
    if (game.goals >= static_cast<std::size_t>(kSlots)) why = "a game with more than 99 goals";
    if (repeated_[i] && game.goals >= static_cast<std::size_t>(kGoalsPerMeeting))
      why = "a game with more than 24 goals between teams that meet again";
    if (meetings_[i] >= kMostMeetings)
      why = fmt::format("the {}th game of the same home and guest teams", kMostMeetings + 1);
    if (!why.empty()) {
      error = fmt::format("{}:{}: {}, which the ids of a season cannot tell apart", path, game.line,
                          why);
      return false;
    }
  }
  const PublishedSeason* publishedSeason = FindPublishedSeason(league, season);
  if (publishedSeason == nullptr) return true;
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  // A published season has room for the rows it was published with, and no more.
  const std::size_t tables = days.size() * teams_.size();
  if (games.size() > static_cast<std::size_t>(publishedSeason->games) ||
      days.size() > static_cast<std::size_t>(publishedSeason->days) ||
      tables > static_cast<std::size_t>(publishedSeason->tables)) {
    error = fmt::format(
        "{}: season {} of league {} has {} games, {} matchdays and {} table rows, more than the "
        "{}, {} and {} it was published with",
        path, season, league, games.size(), days.size(), tables, publishedSeason->games,
        publishedSeason->days, publishedSeason->tables);
    return false;
  }
  published_ = true;
  nextGame_ = publishedSeason->firstGame;
  nextDay_ = publishedSeason->firstDay;
  nextTable_ = publishedSeason->firstTable;
  return true;
}

int SeasonIds::Game(std::size_t game) {
  if (published_) return nextGame_++;
  const SeasonIdGame& played = games_[game];
  return base_ + side_ * side_ * meetings_[game] + side_ * Place(played.home) + Place(played.guest);
}

int SeasonIds::Day(int day) {
  return published_ ? nextDay_++ : base_ + day;
}

int SeasonIds::Table(int day, int team) {
  return published_ ? nextTable_++ : base_ + side_ * day + Place(team);
}

// A pair that meets once numbers its goals from 1 to 99; one that meets again gives each meeting
// a range of kGoalsPerMeeting, so that the goal ids keep inside the game's range. The published
// seasons had no goals: theirs take the ids of the first layout's season.
int SeasonIds::Goal(std::size_t game, int place) const {
  const SeasonIdGame& played = games_[game];
  const int pairPart = side_ * Place(played.home) + Place(played.guest);
  const int meetingPart = repeated_[game] ? meetings_[game] * kGoalsPerMeeting : 0;
  return base_ + kSlots * pairPart + meetingPart + place;
}

int SeasonIds::Place(int team) const {
  return static_cast<int>(std::lower_bound(teams_.begin(), teams_.end(), team) - teams_.begin());
}
