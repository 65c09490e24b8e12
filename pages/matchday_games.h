// The games of one matchday of a league's season, as the games page and the league page list
// them: in the order of their dates, each with its id, the month and day of its date, the teams
// (teamh, teamg) and the results (result, resultp).
#pragma once

#include "data/database.h"

// Runs the statement on rowset; false when it failed.
bool SelectMatchdayGames(CRowset& rowset, int league, int season, int day);
