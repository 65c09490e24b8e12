// scorelane-tool update --db FILE --host HOST [--connect-to HOST:PORT:ADDRESS:PORT]...
// [--deadline SECONDS]: one update run on FILE with HOST as the update server instead of the
// registry setting, without any window. Each --connect-to sends a host and port to another
// address and port, as curl's option of that name does; --deadline stops a run that has not
// ended after that many seconds, as closing the program stops it.
//
// scorelane-tool update --db FILE --open-data [--base [REPOSITORY=]BASE]... [--ca-file FILE]
// [--today Y-M-D] [--connect-to ...]... [--deadline SECONDS]: one update run from the open data
// instead (RunOpenDataUpdate), for the leagues chosen in FILE, in the seasons current on today
// (or on --today). --base sets the base address of every
// repository (REPOSITORY in it standing for each one's name; by default their public raw
// addresses) or, as REPOSITORY=BASE, of one; a base may be an http:// or https:// address or a
// folder holding a copy. --ca-file checks HTTPS peers against that file's certificate
// authorities instead of the system's; a file that is not there is refused with a message.
//
// Prints the texts the update page's status label would show, translated, one a line, in order
// ("Update" first, the run's final text last), then "progress P/M": the index entries handled
// and the index's entries (0/100 when no index with entries came, as a new bar stands). Exits 0
// when the run finished, 1 otherwise (also when the database cannot be opened), with a message
// on standard error when the deadline stopped it.
#pragma once

#include "tools/command.h"

int RunUpdateCommand(const CommandArgs& args);
