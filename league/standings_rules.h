// How a competition's season counts its table: the points of a win, a draw and a loss, the
// order in which clubs level on points are told apart, and the points clubs have had deducted.
// The default is today's common rule: 3 points a win, 1 a draw, then goal difference and goals
// scored, no deduction; a database or a season without rules of its own counts by it.
//
// The tie-breaks have a text form of words separated by blanks, as the rules table and the
// stored `rules` rows write them: "h2h-points h2h-goal-difference goal-difference goals".
// Stored rules are the `rules` row of the league and season (columns win, draw, loss, ties)
// and its `deductions` rows (team, points, day: the first matchday whose table shows it).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CDatabase;

enum class TieBreak {
  kGoalDifference,
  kGoalsScored,
  kGoalAverage,  // goals scored divided by goals conceded, also called the goal quotient
  kWins,         // the number of games won
  kHeadToHeadPoints,
  kHeadToHeadGoalDifference,
  kHeadToHeadGoals,
  kHeadToHeadAwayGoals,
  kPlayOff,  // a game between the clubs decided it; the results do not hold it
};

struct PointsDeduction {
  int team = 0;
  int points = 0;
  int fromDay = 1;  // the first matchday whose table shows it

  bool operator==(const PointsDeduction&) const = default;
};

struct StandingsRules {
  int win = 3;
  int draw = 1;
  int loss = 0;
  std::vector<TieBreak> ties = {TieBreak::kGoalDifference, TieBreak::kGoalsScored};
  std::vector<PointsDeduction> deductions;

  bool operator==(const StandingsRules&) const = default;
};

// The tie-breaks of their text form; false, naming the word, for a word that is none.
bool ParseTieBreaks(std::string_view text, std::vector<TieBreak>& ties, std::string& error);
std::string TieBreaksText(std::span<const TieBreak> ties);

// The stored deductions of a league's season, in the order of their ids; none without a
// `deductions` table.
std::vector<PointsDeduction> ReadDeductions(CDatabase& database, int league, int season);

// The stored rules of a league's season, into rules: points and tie-breaks from its `rules` row
// (as given without one), deductions from its `deductions` rows (none without them). False when
// the stored row cannot be used (a tie-break word that is none), rules then as given.
bool ReadStandingsRules(CDatabase& database, int league, int season, StandingsRules& rules);
