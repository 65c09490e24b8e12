// Our dialect's functions and collation as a loadable extension, for the sqlite3 program: with
// it the program runs the statements of the pages exactly as our layer hands them to SQLite,
// on the same database file, whose datetime columns are declared with our collation.
#include "data/sql_dialect.h"

SQLITE_EXTENSION_INIT1

extern "C" int sl_dialect_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  if (sqldialect::InstallDialect(db)) return SQLITE_OK;
  if (error != nullptr) *error = sqlite3_mprintf("cannot install the dialect");
  return SQLITE_ERROR;
}
