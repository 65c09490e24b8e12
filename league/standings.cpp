#include "league/standings.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

struct Tally {
  std::wstring name;
  StandingsRow row;
};

void Count(StandingsRow& row, int scored, int conceded) {
  ++row.games;
  row.goalsFor += scored;
  row.goalsAgainst += conceded;
  if (scored > conceded) {
    ++row.wins;
    row.points += 3;
  } else if (scored == conceded) {
    ++row.draws;
    row.points += 1;
  } else {
    ++row.losses;
  }
}

bool RanksBefore(const Tally& a, const Tally& b) {
  const std::int64_t diffA = a.row.goalsFor - a.row.goalsAgainst;
  const std::int64_t diffB = b.row.goalsFor - b.row.goalsAgainst;
  // Greater is better for the numbers, smaller for name and id.
  return std::tie(b.row.points, diffB, b.row.goalsFor, a.name, a.row.team) <
         std::tie(a.row.points, diffA, a.row.goalsFor, b.name, b.row.team);
}

}  // namespace

Standings RankedTable(int day, std::vector<StandingsRow> ranked, std::map<int, int>& previous) {
  Standings table{.day = day, .rows = std::move(ranked)};
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    StandingsRow& row = table.rows[i];
    row.position = static_cast<int>(i) + 1;
    const auto before = previous.find(row.team);
    row.dev = before == previous.end() ? 0 : before->second - row.position;
  }
  previous.clear();
  for (const StandingsRow& row : table.rows)
    previous[row.team] = row.position;
  return table;
}

std::vector<Standings> ComputeStandings(std::span<const StandingsTeam> teams,
                                        std::span<const StandingsGame> games) {
  std::map<int, Tally> tallies;
  for (const StandingsTeam& team : teams) {
    tallies[team.id].name = team.name;
    tallies[team.id].row.team = team.id;
  }
  std::set<int> days;
  for (const StandingsGame& game : games) {
    days.insert(game.day);
    tallies[game.home].row.team = game.home;
    tallies[game.guest].row.team = game.guest;
  }

  std::vector<Standings> tables;
  std::map<int, int> previousPositions;
  for (const int day : days) {
    for (auto& [id, tally] : tallies)
      tally.row = StandingsRow{.team = id};
    for (const StandingsGame& game : games) {
      if (game.day > day || !game.played) continue;
      Count(tallies[game.home].row, game.homeGoals, game.guestGoals);
      Count(tallies[game.guest].row, game.guestGoals, game.homeGoals);
    }
    std::vector<Tally> order;
    for (const auto& entry : tallies)
      order.push_back(entry.second);
    std::sort(order.begin(), order.end(), RanksBefore);

    std::vector<StandingsRow> ranked;
    ranked.reserve(order.size());
    for (const Tally& tally : order)
      ranked.push_back(tally.row);
    tables.push_back(RankedTable(day, std::move(ranked), previousPositions));
  }
  return tables;
}
