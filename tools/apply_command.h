// scorelane-tool apply --db FILE [--trace] DOC...: applies update documents to an existing
// database in the order given, each the way an update run applies a downloaded data file: read
// into an empty document (whether its parse succeeded does not matter) and then applied. After
// each document it prints "applied DOC", or "refused DOC" when a table or column name was not a
// plain identifier. With --trace, each statement run is printed first, one line each: "ok " or
// "failed " and the statement's text; control characters in it (a line break from a value, say)
// are written as \u00xx, so that one statement stays one line.
// Every document is read before the database is touched: a file that cannot be read is reported
// on standard error, nothing is applied and the exit code is the usage code. A database that
// cannot be opened exits 1; otherwise the exit code is 0 when no document was refused, 1 when
// one was. Options and documents may come in any order ("./-x" names a file called -x).
#pragma once

#include "tools/command.h"

int RunApply(const CommandArgs& args);
