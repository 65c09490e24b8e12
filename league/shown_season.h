// Which season the pages that show standings open on when no link names one.
//
// A new season counts as current from 60 days before its first game, while the last one may
// still be played or its final table is what a fan wants to see; until the new season has
// standings rows of its own, the overview and the league page show the season before it.
//
// The pages about one team (My Team, its graph) show the season its league's pages show when
// the team plays in it; a team that does not (relegated, say, to a league the database does not
// hold) is shown in the last season it played, and the pages mark that season with its years.
#pragma once

class CDatabase;

// The league's current season (CurrentSeason) while it has standings rows or no season before
// it; otherwise the season before it in the league's list of seasons. A failed count keeps the
// current season.
int StandingsSeason(CDatabase& database, int league);

struct TeamSeason {
  int league = 0;  // LeagueOfTeam: the league of the team's latest season
  int season = 0;
  // The season is not the one the league's pages show: the pages say which it is.
  bool marked = false;
};

// The season of the team's pages, as above. A team without games: league 0, the current season
// of league 0 (DefaultSeason when it has none), unmarked.
TeamSeason SeasonOfTeam(CDatabase& database, int team);
