// scorelane-tool sql --db FILE STATEMENT: runs one statement on an existing database and
// prints its result: a line of column names, then one line per row, fields separated by
// tabs. NULL prints as nothing, a datetime as Y-M-D H:M:S without leading zeros, every
// other value as its text. A statement without a result prints nothing.
#pragma once

#include "tools/command.h"

int RunSql(const CommandArgs& args);
