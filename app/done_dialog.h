// The procedure of the program's dialogs that fill the screen and close with a Done button in
// their caption: the About dialog and the message that the user's database cannot be set up.
// At WM_INITDIALOG it has the dialog cover the screen between the top bar and the menu bar, with
// the Done button and the input panel down. WM_COMMAND IDOK (Done, or Return) ends the dialog
// with 1, IDCANCEL (Escape) with 2; every other message is left to the dialog's default.
#pragma once

#include "platform/dialog.h"
#include "platform/win_types.h"

INT_PTR DoneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
