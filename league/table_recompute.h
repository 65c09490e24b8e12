// The standings rows of a league's season made to follow its games again, after a result has
// changed: the tables of the given matchday and every later one are computed from the season's
// games, as the sample data's standings are (ComputeStandings), and each existing `tables` row
// of those matchdays whose figures differ is updated in place, by its id. Rows are never
// inserted or deleted: they belong to the update server, whose next update replaces them with
// its own. A game counts when its result is "H:G" with two whole numbers; others (empty, "-:-")
// are not played yet and count nothing, but their matchday's table still follows the results
// before it. The points, tie-breaks and deductions are the season's stored rules
// (standings_rules.h: its `rules` and `deductions` rows, by default 3 points a win, then goal
// difference, goals scored), and teams level on all of them are ordered by name, as in the
// sample data. A season split into rounds is counted as one round: the stored games do not
// say which round a game belongs to.
//
// The statements run on the database given, on the calling thread; a caller that needs the
// whole change or none of it runs this inside a CTransaction on that database. The season is
// read once, every matchday's table computed from it in memory, and the changed rows written
// through one statement compiled once and run per row; the database's statement observer is
// told each row's write as the UPDATE with its values written in, "WHERE id IN (<id>)".
#pragma once

class CDatabase;

// False when a statement failed or the stored rules cannot be read (some rows may have been
// updated by then); true otherwise,
// also when the league's season has no standings rows to follow.
bool RecomputeTables(CDatabase& database, int league, int season, int fromDay);

// The same for the league, season and matchday of a game; false when the game is not found.
bool RecomputeTablesOfGame(CDatabase& database, int game);
