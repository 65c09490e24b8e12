// More league-seasons for a database that holds the three-league season of league_season.h: each
// one a copy of one of its leagues' 2007 (its games, goals, standings and matchdays), as a league
// of its own with teams of its own, in one of the ten seasons before it, so that the rows the
// pages select for leagues 1 to 3 and their teams stay the same while the tables grow. The
// leagues and teams lists grow with it.
#pragma once

#include <string>

class CDatabase;

// Adds copies until the database holds total league-seasons with games (three before); false,
// with problem said, when a statement fails.
bool AddLeagueSeasons(CDatabase& database, int total, std::string& problem);
