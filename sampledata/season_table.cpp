/*
 * Turns a season's games into one table per matchday. A first pass gathers the teams, the
 * matchdays, the first day of the split and each club's group. A second walks the matchdays
 * upwards while one Tally per team keeps growing. Each day's table is made from copies of the
 * tallies, and only the copies are changed for halving and deductions, so those never build up
 * from day to day.
 */
#include "sampledata/season_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

struct Tally {
  // The points are read off as the change CountGame makes to the row, so this holds for whatever
  // points the rules give a win, draw or loss.
  RankedTeam ranked;
  std::int64_t regularPoints = 0;
};

void Count(const StandingsRules& rules, Tally& tally, int scored, int conceded, bool regular) {
  const std::int64_t before = tally.ranked.row.points;
  CountGame(rules, tally.ranked.row, scored, conceded);
  if (regular) tally.regularPoints += tally.ranked.row.points - before;
}

}  // namespace

std::vector<Standings> ComputeSeasonStandings(std::span<const StandingsTeam> teams,
                                              std::span<const SeasonTableGame> games,
                                              const SeasonRules& rules) {
  const StandingsRules& counting = rules.standings;
  std::map<int, Tally> tallies;
  // A club without any game still gets a tally, and so a row in every table.
  for (const StandingsTeam& team : teams) {
    tallies[team.id].ranked.name = team.name;
    tallies[team.id].ranked.row.team = team.id;
  }
  std::set<int> days;
  int splitDay = 0;
  std::map<int, int> groups;
  std::vector<StandingsGame> played;
  played.reserve(games.size());
  for (const SeasonTableGame& entry : games) {
    const StandingsGame& game = entry.game;
    played.push_back(game);
    days.insert(game.day);
    // Indexing creates a tally for a club that the games name but teams does not; its name stays
    // empty.
    tallies[game.home].ranked.row.team = game.home;
    tallies[game.guest].ranked.row.team = game.guest;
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
  std::map<int, int> groupOf;
  for (auto& [id, tally] : tallies) {
    tally.ranked.row = StandingsRow{.team = id};
    const auto group = groups.find(id);
    groupOf[id] = group == groups.end() ? 2 : group->second;
  }
  std::vector<Standings> tables;
  std::map<int, int> previousPositions;
  std::size_t next = 0;
  for (const int day : days) {
    // After the split the championship round stands above the relegation round, and a club
    // of neither below both.
    const bool split = splitDay != 0 && day >= splitDay;
    // next keeps its place from one matchday to the following one, so each game is counted once.
    for (; next < byDay.size() && byDay[next]->game.day <= day; ++next) {
      const StandingsGame& game = byDay[next]->game;
      if (!game.played) continue;
      const bool regular = byDay[next]->stage == RoundStage::kRegular;
      Count(counting, tallies[game.home], game.homeGoals, game.guestGoals, regular);
      Count(counting, tallies[game.guest], game.guestGoals, game.homeGoals, regular);
    }
    const bool halved = split && rules.split == SplitPoints::kHalved;
    std::vector<RankedTeam> order;
    order.reserve(tallies.size());
    for (const auto& [id, tally] : tallies) {
      RankedTeam ranked = tally.ranked;
      ranked.group = split ? groupOf[id] : 0;
      if (halved) {
        ranked.ahead = tally.regularPoints % 2 != 0;
        // With 33 regular points and 6 since the split, 33 - 16 = 17 come off 39 and leave 22, and
        // the odd 33 sets ahead.
        ranked.row.points -= tally.regularPoints - tally.regularPoints / 2;
      }
      // Taken off after the halving, so a deduction costs its full points even in a halved season.
      ranked.row.points -= DeductedPoints(counting, id, day);
      order.push_back(std::move(ranked));
    }
    RankTeams(order, played, day, counting.ties);

    std::vector<StandingsRow> ranked;
    ranked.reserve(order.size());
    for (const RankedTeam& team : order)
      ranked.push_back(team.row);
    tables.push_back(RankedTable(day, std::move(ranked), previousPositions));
  }
  return tables;
}
