#include "sampledata/season_table.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

namespace {

struct Tally {
  std::wstring name;
  StandingsRow row;
  int regularPoints = 0;
  int group = 0;  // after the split: 0 the championship round, 1 the relegation round, 2 neither
  bool roundedDown = false;
};

void Count(const SeasonRules& rules, Tally& tally, int scored, int conceded, bool regular) {
  StandingsRow& row = tally.row;
  ++row.games;
  row.goalsFor += scored;
  row.goalsAgainst += conceded;
  int points = 0;
  if (scored > conceded) {
    ++row.wins;
    points = rules.pointsForWin;
  } else if (scored == conceded) {
    ++row.draws;
    points = 1;
  } else {
    ++row.losses;
  }
  row.points += points;
  if (regular) tally.regularPoints += points;
}

// Goal average compared without division: a/b before c/d when a*d > c*b, a club without goals
// conceded standing before every club that has conceded some. The sums are 64 bits wide, so
// their products are taken in 128.
int CompareAverage(const StandingsRow& a, const StandingsRow& b) {
  __extension__ using Wide = __int128;
  const Wide left = static_cast<Wide>(a.goalsFor) * b.goalsAgainst;
  const Wide right = static_cast<Wide>(b.goalsFor) * a.goalsAgainst;
  return left > right ? -1 : left < right ? 1 : 0;
}

class Order {
 public:
  Order(const SeasonRules& rules, bool split) : rules_(rules), split_(split) {}

  bool operator()(const Tally& a, const Tally& b) const {
    if (split_ && a.group != b.group) return a.group < b.group;
    if (a.row.points != b.row.points) return a.row.points > b.row.points;
    if (split_ && rules_.split == SplitPoints::kHalved && a.roundedDown != b.roundedDown)
      return a.roundedDown;
    if (rules_.order == TieOrder::kGoalAverage) {
      const int average = CompareAverage(a.row, b.row);
      if (average != 0) return average < 0;
    } else {
      const std::int64_t diffA = a.row.goalsFor - a.row.goalsAgainst;
      const std::int64_t diffB = b.row.goalsFor - b.row.goalsAgainst;
      if (diffA != diffB) return diffA > diffB;
    }
    if (a.row.goalsFor != b.row.goalsFor) return a.row.goalsFor > b.row.goalsFor;
    return std::tie(a.name, a.row.team) < std::tie(b.name, b.row.team);
  }

 private:
  const SeasonRules& rules_;
  bool split_;
};

}  // namespace

std::vector<Standings> ComputeSeasonStandings(std::span<const StandingsTeam> teams,
                                              std::span<const SeasonTableGame> games,
                                              const SeasonRules& rules) {
  std::map<int, Tally> tallies;
  for (const StandingsTeam& team : teams) {
    tallies[team.id].name = team.name;
    tallies[team.id].row.team = team.id;
  }
  std::set<int> days;
  int splitDay = 0;
  std::map<int, int> groups;
  for (const SeasonTableGame& entry : games) {
    const StandingsGame& game = entry.game;
    days.insert(game.day);
    tallies[game.home].row.team = game.home;
    tallies[game.guest].row.team = game.guest;
    if (entry.stage == RoundStage::kRegular) continue;
    splitDay = splitDay == 0 ? game.day : std::min(splitDay, game.day);
    const int group = entry.stage == RoundStage::kChampionship ? 0 : 1;
    groups[game.home] = group;
    groups[game.guest] = group;
  }

  // The games by matchday: each table adds the games of its matchday to the one before.
  std::vector<const SeasonTableGame*> byDay;
  for (const SeasonTableGame& entry : games)
    byDay.push_back(&entry);
  std::stable_sort(
      byDay.begin(), byDay.end(),
      [](const SeasonTableGame* a, const SeasonTableGame* b) { return a->game.day < b->game.day; });
  for (auto& [id, tally] : tallies) {
    tally.row = StandingsRow{.team = id};
    const auto group = groups.find(id);
    tally.group = group == groups.end() ? 2 : group->second;
  }
  std::vector<Standings> tables;
  std::map<int, int> previousPositions;
  std::size_t next = 0;
  for (const int day : days) {
    const bool split = splitDay != 0 && day >= splitDay;
    for (; next < byDay.size() && byDay[next]->game.day <= day; ++next) {
      const StandingsGame& game = byDay[next]->game;
      if (!game.played) continue;
      const bool regular = byDay[next]->stage == RoundStage::kRegular;
      Count(rules, tallies[game.home], game.homeGoals, game.guestGoals, regular);
      Count(rules, tallies[game.guest], game.guestGoals, game.homeGoals, regular);
    }
    std::map<int, Tally> counted = tallies;
    if (split && rules.split == SplitPoints::kHalved) {
      for (auto& [id, tally] : counted) {
        tally.roundedDown = tally.regularPoints % 2 != 0;
        tally.row.points -= tally.regularPoints - tally.regularPoints / 2;
      }
    }
    std::vector<Tally> order;
    for (const auto& entry : counted)
      order.push_back(entry.second);
    std::sort(order.begin(), order.end(), Order(rules, split));

    std::vector<StandingsRow> ranked;
    ranked.reserve(order.size());
    for (const Tally& tally : order)
      ranked.push_back(tally.row);
    tables.push_back(RankedTable(day, std::move(ranked), previousPositions));
  }
  return tables;
}
