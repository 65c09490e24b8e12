/*
 * Builds one standings table for each matchday found in the games, counting the played games up to
 * that day afresh every time. ComputeStandings tallies the games, takes off deductions and gives
 * the clubs to RankTeams, which sorts them and sends each run of level clubs through BreakTies.
 * RankedTable then numbers the rows and works out each club's movement from the positions of the
 * call before, so the days have to reach it in ascending order.
 */
#include "league/standings.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

// One team's line of the mini-table among clubs level on points.
struct MiniRow {
  std::int64_t points = 0;
  std::int64_t goalsFor = 0;
  std::int64_t goalsAgainst = 0;
  std::int64_t awayGoals = 0;
};

using MiniTable = std::map<int, MiniRow>;

using Teams = std::vector<RankedTeam>::iterator;

// Counts the games among the clubs from first up to last. The day must be the one the clubs' own
// rows were counted to, or the tie would be broken by games the table does not contain.
MiniTable CountMiniTable(Teams first, Teams last, std::span<const StandingsGame> games, int day) {
  MiniTable table;
  // Every club gets a zero row even if the clubs have not met yet; CompareBy looks them up with
  // at(), which throws for a missing club.
  for (Teams team = first; team != last; ++team)
    table[team->row.team];
  // The points of a mini-table are always 3, 1 and 0: they only compare the clubs' results.
  const StandingsRules counted;
  for (const StandingsGame& game : games) {
    if (!game.played || game.day > day) continue;
    const auto home = table.find(game.home);
    const auto guest = table.find(game.guest);
    // Both clubs must belong to the run: with A and B level and C not, the game A against C is
    // left out.
    if (home == table.end() || guest == table.end() || game.home == game.guest) continue;
    home->second.points += GamePoints(counted, game.homeGoals, game.guestGoals);
    guest->second.points += GamePoints(counted, game.guestGoals, game.homeGoals);
    home->second.goalsFor += game.homeGoals;
    home->second.goalsAgainst += game.guestGoals;
    guest->second.goalsFor += game.guestGoals;
    guest->second.goalsAgainst += game.homeGoals;
    guest->second.awayGoals += game.guestGoals;
  }
  return table;
}

// Goal average compared without division: a/b before c/d when a*d > c*b, a club without goals
// conceded standing before every club that has conceded some. The sums are 64 bits wide, so
// their products are taken in 128.
int CompareAverage(const StandingsRow& a, const StandingsRow& b) {
  // For goals of 30:20 against 28:18, left is 30*18 = 540 and right is 28*20 = 560, so the second
  // club ranks first, as 1.56 is more than 1.5.
  __extension__ using Wide = __int128;
  const Wide left = static_cast<Wide>(a.goalsFor) * b.goalsAgainst;
  const Wide right = static_cast<Wide>(b.goalsFor) * a.goalsAgainst;
  return left > right ? -1 : left < right ? 1 : 0;
}

int CompareGreater(std::int64_t a, std::int64_t b) {
  return a > b ? -1 : a < b ? 1 : 0;
}

// Negative when a ranks before b by the tie-break, 0 when it does not tell them apart.
int CompareBy(TieBreak tie, const RankedTeam& a, const RankedTeam& b, const MiniTable& mini) {
  // Both clubs are looked up whatever the tie-break is, so the mini-table needs a row for them
  // even when only overall figures are compared.
  const MiniRow& miniA = mini.at(a.row.team);
  const MiniRow& miniB = mini.at(b.row.team);
  switch (tie) {
    case TieBreak::kGoalDifference:
      return CompareGreater(a.row.goalsFor - a.row.goalsAgainst,
                            b.row.goalsFor - b.row.goalsAgainst);
    case TieBreak::kGoalsScored:
      return CompareGreater(a.row.goalsFor, b.row.goalsFor);
    case TieBreak::kGoalAverage:
      return CompareAverage(a.row, b.row);
    case TieBreak::kWins:
      return CompareGreater(a.row.wins, b.row.wins);
    case TieBreak::kHeadToHeadPoints:
      return CompareGreater(miniA.points, miniB.points);
    case TieBreak::kHeadToHeadGoalDifference:
      return CompareGreater(miniA.goalsFor - miniA.goalsAgainst,
                            miniB.goalsFor - miniB.goalsAgainst);
    case TieBreak::kHeadToHeadGoals:
      return CompareGreater(miniA.goalsFor, miniB.goalsFor);
    case TieBreak::kHeadToHeadAwayGoals:
      return CompareGreater(miniA.awayGoals, miniB.awayGoals);
    // A play-off cannot be read from the rows. BreakTies stops at this entry before comparing by
    // it.
    case TieBreak::kPlayOff:
      return 0;
  }
  return 0;
}

// The id separates clubs of the same name, so the final order does not depend on the order of the
// input.
bool ByNameAndId(const RankedTeam& a, const RankedTeam& b) {
  return std::tie(a.name, a.row.team) < std::tie(b.name, b.row.team);
}

// Orders teams still level after the tie-breaks before `next`, one tie-break at a time.
void BreakTies(Teams first, Teams last, std::span<const TieBreak> ties, std::size_t next,
               const MiniTable& mini) {
  if (last - first < 2) return;
  // A play-off ends the list: entries after it are not looked at, and the clubs are put in order
  // of name.
  if (next == ties.size() || ties[next] == TieBreak::kPlayOff) {
    std::sort(first, last, ByNameAndId);
    return;
  }
  const TieBreak tie = ties[next];
  std::stable_sort(first, last, [&](const RankedTeam& a, const RankedTeam& b) {
    return CompareBy(tie, a, b, mini) < 0;
  });
  // Each run still level after this tie-break goes on to the next one with the same mini-table,
  // not one recounted for the smaller group. If three clubs have 6, 3 and 3 head-to-head points,
  // the first is settled and the other two are compared next on figures that still include their
  // games against it.
  for (Teams run = first; run != last;) {
    Teams end = run + 1;
    while (end != last && CompareBy(tie, *run, *end, mini) == 0)
      ++end;
    BreakTies(run, end, ties, next + 1, mini);
    run = end;
  }
}

// Tests the same three keys that RankTeams sorts by. They have to match, since runs are found by
// comparing neighbours only.
bool Level(const RankedTeam& a, const RankedTeam& b) {
  return a.group == b.group && a.row.points == b.row.points && a.ahead == b.ahead;
}

}  // namespace

int GamePoints(const StandingsRules& rules, std::int64_t scored, std::int64_t conceded) {
  return scored > conceded ? rules.win : scored == conceded ? rules.draw : rules.loss;
}

// Books a game from one team's side, so a game needs two calls with the goals swapped. A 2:1 adds
// a win and 2:1 goals to the home row, a loss and 1:2 to the guest row.
void CountGame(const StandingsRules& rules, StandingsRow& row, int scored, int conceded) {
  ++row.games;
  row.goalsFor += scored;
  row.goalsAgainst += conceded;
  ++(scored > conceded ? row.wins : scored == conceded ? row.draws : row.losses);
  row.points += GamePoints(rules, scored, conceded);
}

// Several deductions for a team add up. One with fromDay 10 leaves the table of day 9 alone and
// counts in every table from day 10 on.
std::int64_t DeductedPoints(const StandingsRules& rules, int team, int day) {
  std::int64_t points = 0;
  for (const PointsDeduction& deduction : rules.deductions) {
    if (deduction.team == team && deduction.fromDay <= day) points += deduction.points;
  }
  return points;
}

void RankTeams(std::vector<RankedTeam>& teams, std::span<const StandingsGame> games, int day,
               std::span<const TieBreak> ties) {
  // Afterwards clubs equal in group, points and ahead stand next to each other in no particular
  // order, which the loop below settles run by run.
  std::sort(teams.begin(), teams.end(), [](const RankedTeam& a, const RankedTeam& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.row.points != b.row.points) return a.row.points > b.row.points;
    return a.ahead && !b.ahead;
  });
  const bool headToHead = std::any_of(ties.begin(), ties.end(), [](TieBreak tie) {
    return tie == TieBreak::kHeadToHeadPoints || tie == TieBreak::kHeadToHeadGoalDifference ||
           tie == TieBreak::kHeadToHeadGoals || tie == TieBreak::kHeadToHeadAwayGoals;
  });
  for (Teams run = teams.begin(); run != teams.end();) {
    Teams end = run + 1;
    while (end != teams.end() && Level(*run, *end))
      ++end;
    if (end - run > 1) {
      MiniTable mini;
      if (headToHead) {
        mini = CountMiniTable(run, end, games, day);
      } else {
        // Without a head-to-head rule the games need no counting, but the zero rows must still be
        // there for CompareBy.
        for (Teams member = run; member != end; ++member)
          mini[member->row.team];
      }
      BreakTies(run, end, ties, 0, mini);
    }
    run = end;
  }
}

Standings RankedTable(int day, std::vector<StandingsRow> ranked, std::map<int, int>& previous) {
  Standings table{.day = day, .rows = std::move(ranked)};
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    StandingsRow& row = table.rows[i];
    // Positions run on without gaps or sharing, even for clubs that only their names separate.
    row.position = static_cast<int>(i) + 1;
    const auto before = previous.find(row.team);
    // A positive dev is a climb: from 5th to 3rd gives 5 - 3 = 2. A club without an earlier
    // position gets 0, as all do in the first table.
    row.dev = before == previous.end() ? 0 : before->second - row.position;
  }
  // The old positions may go only now that every dev is computed; the new ones serve the next
  // call.
  previous.clear();
  for (const StandingsRow& row : table.rows)
    previous[row.team] = row.position;
  return table;
}

std::vector<Standings> ComputeStandings(std::span<const StandingsTeam> teams,
                                        std::span<const StandingsGame> games,
                                        const StandingsRules& rules) {
  std::map<int, RankedTeam> tallies;
  for (const StandingsTeam& team : teams) {
    tallies[team.id].name = team.name;
    tallies[team.id].row.team = team.id;
  }
  std::set<int> days;
  for (const StandingsGame& game : games) {
    // Unplayed games add their day as well, so a matchday without results still gets a table. The
    // set also puts the days in ascending order.
    days.insert(game.day);
    // A club that appears only in the games gets a row too, with an empty name.
    tallies[game.home].row.team = game.home;
    tallies[game.guest].row.team = game.guest;
  }

  std::vector<Standings> tables;
  std::map<int, int> previousPositions;
  for (const int day : days) {
    // Only the row is reset for the new day; the name stays for the final ordering.
    for (auto& [id, tally] : tallies)
      tally.row = StandingsRow{.team = id};
    for (const StandingsGame& game : games) {
      if (game.day > day || !game.played) continue;
      CountGame(rules, tallies[game.home].row, game.homeGoals, game.guestGoals);
      CountGame(rules, tallies[game.guest].row, game.guestGoals, game.homeGoals);
    }
    std::vector<RankedTeam> order;
    order.reserve(tallies.size());
    for (const auto& [id, tally] : tallies) {
      order.push_back(tally);
      // Deductions come off the copied row after counting, so wins and goals keep their values,
      // and the mini-table, counted from the games, is unaffected.
      order.back().row.points -= DeductedPoints(rules, id, day);
    }
    RankTeams(order, games, day, rules.ties);

    std::vector<StandingsRow> ranked;
    ranked.reserve(order.size());
    for (const RankedTeam& team : order)
      ranked.push_back(team.row);
    tables.push_back(RankedTable(day, std::move(ranked), previousPositions));
  }
  return tables;
}
