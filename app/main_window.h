// The main window's class and procedure. The window keeps creation, destruction and commands to
// itself; painting is offered to the current page first (and only validated when the page has no
// handler), and every other message goes to the current page.
//
// Creation makes the menu bar (app/menu_bar.h) and destruction stores the window's size
// (app/view_zoom.h), destroys the bar and ends the message loop. Commands, from the bar, its
// popups or a shortcut, open pages, go back, show the About dialog, zoom the pages or end the
// program. Besides the bar's own commands there are the keys' (Backspace and Alt+Left back, F5
// the page anew, Alt with a letter the bar's button marking it). There is one main window per
// run; tests make several in turn, and each creation replaces the bar it remembers.
#pragma once

#include "platform/win_types.h"

inline constexpr wchar_t kMainWindowClassName[] = L"SCORELANE";
inline constexpr wchar_t kMainWindowTitle[] = L"Scorelane";

// Registers the main window class (white background, redrawn when resized, the program's icon).
// True when the class is registered, also when it already was.
bool RegisterMainWindowClass(HINSTANCE instance);

// The menu bar of the main window (nullptr when none could be made, or after destruction) and
// its height value: twice the bar's height, 0 without a bar.
HWND MainMenuBar();
int MenuBarHeightValue();

// Asks the main window to make its menu bar anew, with the translations and the league list as
// they are then: after the interface language has changed, or a data update has brought
// leagues. From any thread; the bar is made on the window's own thread, once the request's
// message comes. Nothing happens without a main window.
void MakeMenuBarAnewSoon();
// The message of that request, which the main window keeps to itself.
constexpr UINT WM_MENUBARANEW = WM_USER + 0x300;

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
