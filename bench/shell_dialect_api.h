// Included ahead of every source of the shell's dialect extension (see shell_dialect.cpp): the
// SQLite calls of those sources then go through the routines that the loading program hands
// the extension, so the extension uses the very engine the program runs, whichever way that
// engine was linked into it.
#pragma once

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3
