// Modal dialogs from dialog templates (platform/resources.h). DialogBoxIndirectParamW makes a
// top-level window of class "dialog" owned by the given window, with one child control per
// template item, sends the dialog procedure WM_INITDIALOG, and runs a message loop of its own
// until EndDialog; it returns EndDialog's result. Dialog units become pixels with the scale of
// the screen. A dialog whose extended style has WS_EX_CAPTIONOKBTN (or that SHInitDialog gave a
// Done button) shows an OK button in its caption; the display sends WM_COMMAND IDOK when the user
// presses it, or closes the dialog from the desktop. While the dialog runs, Return pressed in it
// sends its procedure WM_COMMAND IDOK, and Escape WM_COMMAND IDCANCEL.
#pragma once

#include "platform/resources.h"
#include "platform/win_types.h"

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD WS_EX_CAPTIONOKBTN = 0x80000000;
constexpr DWORD SS_ICON = 0x0003;

constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;

inline constexpr wchar_t kDialogClassName[] = L"dialog";

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const platform::DialogTemplate* dialog,
                                HWND owner, DLGPROC procedure, LPARAM initParam);
// Ends the dialog's loop with result; the dialog window is destroyed when its loop ends.
BOOL EndDialog(HWND dialog, INT_PTR result);

struct SHINITDLGINFO {
  DWORD dwMask = 0;
  HWND hDlg = nullptr;
  DWORD dwFlags = 0;
};

// SHIDIF_DONEBUTTON: an OK button in the caption; SHIDIF_SIZEDLGFULLSCREEN: the dialog covers
// the screen between the top (one menu-bar height) and the menu bar; SHIDIF_SIPDOWN: nothing
// here (there is no input panel).
BOOL SHInitDialog(SHINITDLGINFO* info);
