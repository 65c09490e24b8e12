// Popup menus and the menu bar at the foot of the screen. A menu bar is a top-level window of
// class "menu_worker", owned by the window it serves, across the bottom of the screen
// (Display::ScreenRect, Display::MenuBarHeight). It is made from a menu-bar template of the
// program's resources and holds a row of buttons; TB_INSERTBUTTON adds one. A button either
// opens its popup menu or is a command of its own; the display shows the row and, when the user
// chooses a button or a popup item, calls ChooseMenuCommand, which posts WM_COMMAND with the
// command to the bar's owner. The bar tells the display its whole row after every change.
//
// A button's label may mark its mnemonic, the letter that opens it from the keyboard, with an "&"
// before it ("&File" shows as "File" with the F underlined); "&&" shows one "&".
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/win_types.h"

using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TB_INSERTBUTTON = WM_USER + 21;  // 1045; wParam the index, lParam a TBBUTTON
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;

constexpr int I_IMAGENONE = -2;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr BYTE TBSTYLE_NO_DROPDOWN_ARROW = 0x80;

inline constexpr wchar_t kMenuBarClassName[] = L"menu_worker";

HMENU CreatePopupMenu();
// MF_STRING: an item with text and command id; MF_SEPARATOR: a separator (id and text unused).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const wchar_t* text);
BOOL DestroyMenu(HMENU menu);

// The record for SHCreateMenuBar; cbSize 32 names this eight-field form.
struct SHMENUBARINFO {
  DWORD cbSize = 0;
  HWND hwndParent = nullptr;
  DWORD dwFlags = 0;
  UINT nToolBarId = 0;
  HINSTANCE hInstRes = nullptr;
  int nBmpId = 0;
  int cBmpImages = 0;
  HWND hwndMB = nullptr;  // the new bar
};

// Makes the bar from template nToolBarId for hwndParent and stores it in hwndMB. Fails (FALSE,
// hwndMB nullptr) without a parent window or a template of that number.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// One button, for TB_INSERTBUTTON. iString points at the label, which the bar copies; dwData is
// the popup menu of a TBSTYLE_DROPDOWN button.
struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  BYTE bReserved[2] = {0, 0};
  DWORD_PTR dwData = 0;
  INT_PTR iString = 0;
};

namespace platform {

struct MenuItem {
  UINT id = 0;
  std::wstring text;
  bool separator = false;
};

// The popup's items in order; empty for an unknown menu.
std::vector<MenuItem> MenuItems(HMENU menu);
// The bar's buttons in order, hidden ones included; empty for a window that is not a bar.
std::vector<MenuBarButton> MenuBarButtons(HWND bar);
// The label as shown: its mnemonic mark taken out, "&&" made one "&".
std::wstring LabelText(const std::wstring& label);
// The letter the label marks as its mnemonic, upper case; 0 when it marks none.
wchar_t LabelMnemonic(const std::wstring& label);
// The label with its mnemonic marked: every "&" doubled, and the first character that is an
// ASCII letter not in taken (upper-case letters) marked and added to taken. Unmarked when there
// is none.
std::wstring MarkMnemonic(const std::wstring& text, std::wstring& taken);

// Opens the popup of the bar's button with this command, as a click on it does. FALSE when the
// bar has no such button or the button opens no popup.
BOOL OpenMenuBarPopup(HWND bar, int command);
// The command of the button whose popup OpenMenuBarPopup opened last on this bar, 0 for none.
int LastOpenedPopup(HWND bar);

// What the user's choice of a button or a popup item does: posts WM_COMMAND (command in the low
// word, 0 in the high word, lParam 0) to the bar's owner. FALSE when bar is not a bar.
BOOL ChooseMenuCommand(HWND bar, int command);

}  // namespace platform
