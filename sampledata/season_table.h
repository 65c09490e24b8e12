// The standings of an imported season after every matchday, by the season's own rules (see
// season_rules.h): the points of a win, a draw and a loss, the tie-breaks of clubs level on
// points, the deductions the matchday's table shows and, in a season split
// into a championship and a relegation round, the split. From the first matchday after the split
// the clubs of the championship round stand above those of the relegation round whatever their
// points, each group in its own order; with halved points a club's points are half its regular
// season's, rounded down, plus those of its games after the split. Otherwise the tables are those
// of the program's own count (league/standings.h): every played game of matchdays 1 to N counts
// for the table after N, a game not played yet gives its matchday a table, and clubs level on
// everything are ordered by name and id.
#pragma once

#include <span>
#include <vector>

#include "league/standings.h"
#include "sampledata/results_model.h"
#include "sampledata/season_rules.h"

struct SeasonTableGame {
  StandingsGame game;
  RoundStage stage = RoundStage::kRegular;
};

// The deductions are the rules' standings.deductions, by team id.
std::vector<Standings> ComputeSeasonStandings(std::span<const StandingsTeam> teams,
                                              std::span<const SeasonTableGame> games,
                                              const SeasonRules& rules);
