// scorelane-tool update --db FILE --host HOST [--connect-to HOST:PORT:ADDRESS:PORT]...: one
// update run as the update page performs it, on the in-memory display, with HOST as the update
// server instead of the registry setting. Each --connect-to sends a host and port to another
// address and port, as curl's option of that name does.
//
// Prints every text the status label receives, one a line, in order (the one it is created
// with first), then "progress P/M" with the bar's last position and maximum. Exits 0 when the
// final text is the translated "Update finished", 1 otherwise (also when the database cannot
// be opened). Returns only after the run has ended.
#pragma once

#include "tools/command.h"

int RunUpdateCommand(const CommandArgs& args);
