// The About dialog: dialog template 103, modal over the main window, full-screen between the
// top of the screen and the menu bar, with a Done button in its caption that closes it.
#pragma once

#include "platform/dialog.h"

// Shows the dialog and returns once it is closed: 1 (IDOK) when its Done button or Return closed
// it, 2 (IDCANCEL) when Escape did, 0 when it went another way (its owner destroyed, the quit
// message), -1 when it could not be shown.
INT_PTR ShowAboutDialog(HWND owner, HINSTANCE instance);

// The dialog's procedure: full-screen set-up with a Done button at WM_INITDIALOG; IDOK ends the
// dialog with 1, IDCANCEL with 2.
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
