// Facts that several pages look up in the same way: the current matchday of a league, the
// matchday of its current standings table, names of leagues and teams, the league a team
// plays in at home and a team's standings position. Each lookup runs its own statements on
// ProcessDatabase() and returns a plain value; when the database has no answer (no row, a
// failed statement, the database closed) it returns its default. Nothing is kept between
// calls. "Today" is the local date of the platform clock.
#pragma once

#include <string>

// The season every page shows unless it is given another.
constexpr int CurrentSeason = 2007;

// The matchday of the latest game dated from midnight four days ago up to midnight today;
// failing that, of the earliest game dated from midnight today up to midnight 60 days
// ahead; failing that, 1.
int CurrentMatchday(int league, int season);

// The current matchday when its standings rows exist, otherwise the one before it (stepped
// back once only, so a first matchday without rows gives 0). 1 with the database closed.
int CurrentTableDay(int league, int season);

// The league's or team's name; empty when there is no such row.
std::wstring LeagueName(int league);
std::wstring TeamName(int team);

// The league of a game of the season in which the team plays at home (the first such game
// the engine returns); 0 when there is none.
int HomeLeagueOfTeam(int team, int season);

// The team's position in the standings of that matchday and season; 0 when there is none.
int TablePosition(int team, int matchday, int season);
