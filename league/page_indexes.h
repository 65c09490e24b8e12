// The indexes on the columns the pages select by. An update makes its tables with an index on
// "id" only, yet the pages pick their rows by league, season and day (games, tables), by team
// and season (games, home and away, and tables), by game or league (goals) and by league and
// year (days); without these every such statement reads the whole table.
//
// EnsurePageIndexes makes the missing ones with CREATE INDEX IF NOT EXISTS: the update calls it
// for a table it has just made, start-up for every table of a database made before the indexes
// existed. An index whose table or columns do not exist (yet), or that cannot be made now (a
// lock, a read-only file), is simply not there: the statements give the same rows without it,
// only slower, and the next start-up tries again. OpenLeagueDatabase is that start-up's opening
// of the user's database.
#pragma once

#include <span>
#include <string_view>

class CDatabase;

struct PageIndex {
  std::wstring_view name;
  std::wstring_view table;
  std::wstring_view columns;  // as in the index's definition: "league, season, day"
};

// Every index, in the order they are made.
std::span<const PageIndex> PageIndexes();

// Makes the missing indexes of table (of every table when table is empty) on database. Returns
// how many of them are in place afterwards, made now or before.
int EnsurePageIndexes(CDatabase& database, std::wstring_view table = {});

// Opens the user's database into database (OpenDatabase, data/bootstrap.h) and, when it is open,
// makes its missing indexes: a database filled by an older update has its tables without them.
// True when the database is open, whether or not the indexes could be made.
bool OpenLeagueDatabase(CDatabase& database);
