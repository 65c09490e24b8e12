// The program's process entry. StartScorelane brings the program up on the calling thread, which
// becomes its window thread: resources, the single-instance check, the user's database (copied
// from the program folder's on the first start, program/user_database.h), then the shell
// (program/shell.h) with the desktop's window: the language, the favourites, the main window
// with its menu bar (moved to end where the bar begins), the viewer control, the pages and the
// first page, "main". RunScorelane then runs the message loop with the keyboard
// shortcuts until the quit message, saves the favourites, asks an update run still in progress
// to stop and waits for it to end (within a fraction of a second), so that no worker outlives
// the database. ScorelaneMain is both.
//
// The pages and the page manager's state live for the rest of the process, as the update worker
// may still reach its page's controls while the program ends.
#pragma once

#include "platform/win_types.h"

// True when the program should run its loop; false when another instance was brought forward
// instead, when the user's database could not be set up (the user was told in a message), or
// when the main window could not be made. A database that is there but cannot be opened does
// not stop it: the pages are then empty.
bool StartScorelane(HINSTANCE instance, int showCommand);

// The message loop and the orderly end: returns the quit message's exit code.
int RunScorelane();

// The whole run: RunScorelane's result; when StartScorelane says not to run, 1 if the user's
// database could not be set up, else 0.
int ScorelaneMain();
