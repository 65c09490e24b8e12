// The About dialog: dialog template 103, modal over the main window, full-screen between the
// top of the screen and the menu bar, with a Done button in its caption that closes it; its
// procedure is the program's full-screen dialogs' own (app/done_dialog.h).
#pragma once

#include "platform/dialog.h"

// Shows the dialog and returns once it is closed: 1 (IDOK) when its Done button or Return closed
// it, 2 (IDCANCEL) when Escape did, 0 when it went another way (its owner destroyed, the quit
// message), -1 when it could not be shown.
INT_PTR ShowAboutDialog(HWND owner, HINSTANCE instance);
