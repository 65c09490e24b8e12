// A football season of three leagues, as the update server delivers it: one update document per
// table the pages read, the same bytes on every run.
//
// The shape: leagues 1 and 2 have 20 teams and 38 matchdays, league 3 has 18 teams and 34
// matchdays, each team playing every other at home and away; all three end on the weekend of
// 2007-4-28. Season 2007 has every game (1,066), their goals (about 2,900, each with its scorer
// and the score it made) and the standings after every matchday; seasons 2005 and 2006 have
// their standings and matchdays only, as a database that has been kept up to date for three
// years holds them: 6,396 standings rows in all. Each team has its own stadium and 25 players;
// the leagues are in three countries. Results come from a fixed pseudo-random sequence weighted
// by team strength, and the standings are computed from them, so every page shows numbers that
// agree with one another. Texts are ISO 8859-1, with a few accented letters. The documents are
// made as the sample data's are: its tables' columns, fixtures, standings and document writer.
#pragma once

#include <string>
#include <vector>

class LeagueSeason {
 public:
  static constexpr int kSeason = 2007;
  static constexpr int kLeagues = 3;
  // The Monday after the last matchday: its games are the current matchday's.
  static constexpr int kTodayYear = 2007;
  static constexpr int kTodayMonth = 4;
  static constexpr int kTodayDay = 30;

  LeagueSeason();

  // Each document's bytes, in the order an update applies them; none when one could not be
  // written.
  const std::vector<std::string>& Documents() const { return documents_; }
  // Why no documents were made; empty when they were.
  const std::string& Error() const { return error_; }

  int Games() const { return games_; }
  int StandingsRows() const { return standingsRows_; }
  int Goals() const { return goals_; }
  // The number of matchdays of a league (1 to kLeagues).
  static int Matchdays(int league);
  // The first team of a league; its teams are numbered on from there.
  static int FirstTeam(int league);
  // The game of league 1's last matchday with the most goals (the lowest id among equals).
  int FeaturedGame() const { return featuredGame_; }

 private:
  std::vector<std::string> documents_;
  std::string error_;
  int games_ = 0;
  int standingsRows_ = 0;
  int goals_ = 0;
  int featuredGame_ = 0;
};
