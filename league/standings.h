// The standings of a league after every matchday, from its games. Pure computation: the program
// recomputes them after a result is entered, the sample data writes them.
//
// The standings after matchday N count every played game of matchdays 1 to N, whenever it was
// played: a game moved to a later date still counts for its own matchday. A game not played yet
// counts nothing but gives its matchday a table, so that a season in progress has a table for
// every matchday of its fixture list. The points and the order follow the season's rules
// (standings_rules.h; by default 3 points a win, 1 a draw, then goal difference and goals
// scored): teams rank by points, less the deductions that the matchday's table shows, then by
// the rules' tie-breaks, then by name and id, so that the order is always the same. The
// head-to-head tie-breaks count a mini-table of the games played so far among all the clubs
// level on points, and tell apart, one tie-break after another, those still level in it. A
// play-off tie-break and the end of the list leave name and id. A table is made for every
// matchday that has at least one game;
// a team without a game so far stands in it with zeros. dev is the team's position in the
// previous table minus its position in this one (positive: it moved up); 0 in the first table.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "league/standings_rules.h"

struct StandingsTeam {
  int id = 0;
  std::wstring name;
};

// One game of the fixture list; the goals count only when it has been played.
struct StandingsGame {
  int day = 0;
  int home = 0;
  int guest = 0;
  int homeGoals = 0;
  int guestGoals = 0;
  bool played = true;
};

struct StandingsRow {
  int team = 0;
  int position = 0;
  int dev = 0;
  int games = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  // Sums of goals and points are 64 bits wide: a season of results near the largest int each
  // adds up past it.
  std::int64_t goalsFor = 0;
  std::int64_t goalsAgainst = 0;
  std::int64_t points = 0;

  bool operator==(const StandingsRow&) const = default;
};

struct Standings {
  int day = 0;
  std::vector<StandingsRow> rows;  // by position, from 1
};

// One matchday's table from its rows in ranking order: positions from 1, and each row's move
// against the positions of the matchday before (0 for a team that had none), which previous
// then holds for the next matchday.
Standings RankedTable(int day, std::vector<StandingsRow> ranked, std::map<int, int>& previous);

// A team of one matchday's table as it is ranked: its row counted so far and, before its
// points, the group it stands in (lower first: the rounds of a split season) and, among teams
// level on group and points, whether it ranks before the others (a club that lost half a point
// to halving).
struct RankedTeam {
  StandingsRow row;
  std::wstring name;
  int group = 0;
  bool ahead = false;
};

// The points of one game's result for the team that scored and conceded as given.
int GamePoints(const StandingsRules& rules, std::int64_t scored, std::int64_t conceded);

// Adds one played game to a team's row.
void CountGame(const StandingsRules& rules, StandingsRow& row, int scored, int conceded);

// Sorts the teams into their order: group, points, ahead, the tie-breaks over the played games
// of matchdays up to day, name and id.
void RankTeams(std::vector<RankedTeam>& teams, std::span<const StandingsGame> games, int day,
               std::span<const TieBreak> ties);

// The points of a team's deductions that the table of the matchday shows.
std::int64_t DeductedPoints(const StandingsRules& rules, int team, int day);

// The tables in ascending matchday. The teams are those given plus any team of a game that is
// not among them (with an empty name).
std::vector<Standings> ComputeStandings(std::span<const StandingsTeam> teams,
                                        std::span<const StandingsGame> games,
                                        const StandingsRules& rules = {});
