// The ids of one season's games, matchdays, tables and goals.
//
// The seasons the sample was published with (published_ids.h) number games, matchdays and
// table rows from their published first ids in file order. Every other season takes ids
// derived from the data, so that they stay when the season is read again: a game from league,
// season, its home and guest teams' places among the season's teams (by team id) and which
// meeting of the two it is (the games of the same home and guest before it by date, then by
// place in the file), so a game moved to another date or matchday keeps its id as long as it
// stays on its side of their other meetings; a table row from matchday and team; a matchday from
// its number; a goal from its game and its place by minute, where home and guest teams that meet
// again give each meeting its own 24 places.
//
// Two layouts, each kind of row in its own table so that kinds never meet:
// - leagues 1 to 9 from 2000/01 to 2098/99 (the layout ids were first derived with): base
//   (S - 2000) * 10^7 + L * 10^6, up to 100 teams; a game base + 10^4 * meeting + 100 * home
//   place + guest place, a table row base + 100 * matchday + place, a matchday base + matchday,
//   a goal base + 100 * (100 * home place + guest place) + its place;
// - every other season of a league up to kMostLeagueId, seasons ending 1888 to 2099, up to 32
//   teams: base 10^9 + ((L - 1) * 212 + (S - 1888)) * 102400, with 32 in place of 100 above.
// Both lie above every published id and within the 32-bit integers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SeasonIdGame {
  int home = 0;  // team ids
  int guest = 0;
  int day = 0;
  int date = 0;  // year * 10000 + month * 100 + day of month: which meeting of the two it is
  std::size_t goals = 0;
  int line = 0;  // for messages
};

class SeasonIds {
 public:
  // False with error ("PATH:LINE: why" or "PATH: why") when the season's rows cannot each get an
  // id of their own.
  bool Make(const std::string& path, int league, int season, const std::vector<SeasonIdGame>& games,
            std::string& error);

  // Published seasons count their rows: call these in file order, each row once.
  int Game(std::size_t game);
  int Day(int day);
  int Table(int day, int team);
  int Goal(std::size_t game, int place) const;  // place from 1, by minute
  bool Published() const { return published_; }

 private:
  bool published_ = false;
  int base_ = 0;
  int side_ = 0;  // places of teams
  int nextGame_ = 0;
  int nextDay_ = 0;
  int nextTable_ = 0;
  std::vector<SeasonIdGame> games_;
  // A team's place among the season's teams: where its id lies among theirs.
  int Place(int team) const;

  std::vector<int> teams_;      // the season's team ids, in order
  std::vector<int> meetings_;   // per game: how many games of its home and guest came earlier
  std::vector<bool> repeated_;  // per game: its home and guest teams meet more than once
};
