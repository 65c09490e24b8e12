// The rules table of the competitions: by which rules each competition's seasons count their
// tables, and the points deductions the results do not show. It is kept as readable text with
// the sample data (sample/competition_rules.txt, compiled into the program), each row with the
// source that confirms it.
//
// A rules row names a competition by its open-data code ("es.1") or a whole country by the
// code's first part ("de": every German league), a range of seasons by their first years
// ("1963/64-1968/69", "1995/96-", "-1968/69", "2014/15"; a season within one calendar year by
// that year), the points of a win, a draw and a loss, the tie-breaks in order
// (standings_rules.h), how the points carry over into the rounds of a split season
// ("carried": whole, as in Scotland; "halved": halved and rounded down, as in Austria, where a
// club that lost half a point to the rounding then ranks before the clubs level with it), and
// its source. A season takes the row of its competition's code, else of its country; a season
// of no row counts by the default rules (3 points a win, goal difference, goals scored).
// A deduction row names competition, season, club (as the club lists or result files name it),
// points, the first matchday whose table shows it, the reason (English; the pages translate it)
// and its source.
//
// A league's country is known from the words of its name ("Deutsche Bundesliga", "Austria |
// Bundesliga", "Scottish Premiership", ...), for a league the importer has no code of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "league/standings_rules.h"

enum class SplitPoints { kCarriedOver, kHalved };

struct SeasonRules {
  StandingsRules standings;  // without deductions: those name clubs, not team ids
  SplitPoints split = SplitPoints::kCarriedOver;

  bool operator==(const SeasonRules&) const = default;
};

struct CompetitionRule {
  std::string competition;
  int firstYear = 0;  // 0: from the first season on
  int lastYear = 0;   // 0: to this day
  SeasonRules rules;
  std::string source;
};

struct CompetitionDeduction {
  std::string competition;
  int firstYear = 0;
  std::wstring club;
  int points = 0;
  int fromDay = 1;
  std::wstring reason;
  std::string source;
};

struct CompetitionRules {
  std::vector<CompetitionRule> rules;
  std::vector<CompetitionDeduction> deductions;
};

// The rows of a rules table's text (UTF-8): "[rules]" and "[deductions]" start their sections,
// "#" a comment, fields are separated by "|". False with error ("LINE: why") for a line that
// is not a row of its section.
bool ParseCompetitionRules(std::string_view text, CompetitionRules& table, std::string& error);

// The table the program was built with.
std::string_view BuiltInRulesText();

// The rules of the season that starts in firstYear (2006 for 2006/07, 2025 for Brazil's 2025)
// of the competition with that code ("de.1"; empty when not known) or of that country.
SeasonRules RulesOfSeason(const CompetitionRules& table, std::string_view code,
                          std::string_view country, int firstYear);

// The deductions of that season, in the table's order.
std::vector<CompetitionDeduction> DeductionsOfSeason(const CompetitionRules& table,
                                                     std::string_view code, int firstYear);

// The country code ("de", "eng", "at", ...) of a league's name; empty when none is known.
std::string_view CountryOfLeague(std::wstring_view leagueName);
