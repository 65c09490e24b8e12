// Facts that several pages look up in the same way: the current season of a league and the
// league of a team's pages, the current matchday of a league, the matchday of its current
// standings table, names of leagues and teams, the league a team plays in at home and a team's
// standings position. Each lookup runs its own statements on the database it is given and returns
// a plain value; when the database has no answer (no row, a failed statement, the database
// closed) it returns its default. Nothing is kept between calls. "Today" is the local date of
// the platform clock.
#pragma once

#include <string>

class CDatabase;

// The season of a league that has no games. A season is numbered by the year it ends in.
constexpr int DefaultSeason = 2007;

// The league's current season, the one the table and games pages show when they are given
// none: of its seasons (LeagueSeasons) the latest that has a game dated no later than 60 days
// after today (any time of that 60th day); when every game of the league lies later, its first
// season; DefaultSeason when it has no games (or the games cannot be read).
int CurrentSeason(CDatabase& database, int league);

// The league whose current season the pages about a team show: the league of the team's games,
// at home or away, in the latest season of the team that has a game dated no later than 60
// days after today, or in its first season when all of them lie later; of several leagues in
// that season the lowest id. 0 when the team has no games.
int LeagueOfTeam(CDatabase& database, int team);

// The matchday of the latest game dated from midnight four days ago up to midnight today;
// failing that, of the earliest game dated from midnight today up to midnight 60 days
// ahead; failing that, when every game of the season lies before today, the season's last
// (highest) matchday; failing that (a season not yet begun, or one with a longer break), 1.
int CurrentMatchday(CDatabase& database, int league, int season);

// The current matchday when its standings rows exist, otherwise the one before it (stepped
// back once only, so a first matchday without rows gives 0). 1 with the database closed.
int CurrentTableDay(CDatabase& database, int league, int season);

// The league's or team's name; empty when there is no such row.
std::wstring LeagueName(CDatabase& database, int league);
std::wstring TeamName(CDatabase& database, int team);

// The league of a game of the season in which the team plays at home (the first such game
// the engine returns); 0 when there is none.
int HomeLeagueOfTeam(CDatabase& database, int team, int season);

// The team's position in the standings of that matchday and season; 0 when there is none.
int TablePosition(CDatabase& database, int team, int matchday, int season);
