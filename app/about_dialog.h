// The About dialog: dialog template 103, modal over the main window, full-screen between the
// top of the screen and the menu bar, with a Done button in its caption that closes it.
#pragma once

#include "platform/dialog.h"

// Shows the dialog and returns once it is closed: 1 when its Done button closed it, 0 when it
// went another way (its owner destroyed, the quit message), -1 when it could not be shown.
INT_PTR ShowAboutDialog(HWND owner, HINSTANCE instance);

// The dialog's procedure: full-screen set-up with a Done button at WM_INITDIALOG, and IDOK ends
// the dialog with 1.
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
