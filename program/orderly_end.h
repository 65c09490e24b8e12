// The desktop program's answers to the ends a desktop session brings (platform/gtk/session_end.h):
// EndAsExit, for a request to end, does what the menu's Exit does, so the message loop ends and
// the favourites are saved as after any orderly end; before the main window exists there is
// nothing to save, and the process ends as the signal would have ended it. SaveAtEnd, for a
// screen that is gone, saves what the orderly end would have saved, the favourites, once they
// have been read at start-up (before that, the stored ones stay as they are).
#pragma once

void EndAsExit(int signal);
void SaveAtEnd();
