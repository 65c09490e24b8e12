// The rules by which a league's season counts its table, which differ between countries and
// have changed over the years: the points of a win (2 before each country's change to 3), how
// clubs level on points are ordered (goal average, goals scored divided by goals conceded, in
// the older seasons of England and Germany; goal difference since), and for leagues split into
// a championship and a relegation round after the regular season, what happens to the points at
// the split (carried over whole, as in Scotland, or halved and rounded down, as in Austria, where
// a club that lost half a point to the rounding then ranks before the clubs level with it).
//
// A league's country is known from the words of its name ("Deutsche Bundesliga", "Austria |
// Bundesliga", "Scottish Premiership", ...); a league of no known country counts as today.
#pragma once

#include <string_view>

enum class TieOrder { kGoalDifference, kGoalAverage };
enum class SplitPoints { kCarriedOver, kHalved };

struct SeasonRules {
  int pointsForWin = 3;
  TieOrder order = TieOrder::kGoalDifference;
  SplitPoints split = SplitPoints::kCarriedOver;

  bool operator==(const SeasonRules&) const = default;
};

// The country code ("de", "eng", "at", ...) of a league's name; empty when none is known.
std::string_view CountryOfLeague(std::wstring_view leagueName);

// The rules of the season that starts in firstYear (2006 for 2006/07, 2025 for Brazil's 2025).
SeasonRules RulesOfSeason(std::string_view country, int firstYear);
