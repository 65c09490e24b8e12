// The main window's class and procedure. The window keeps creation, destruction and commands to
// itself; painting is offered to the current page first (and only validated when the page has no
// handler), and every other message goes to the current page.
//
// Creation makes the menu bar (app/menu_bar.h) and destruction stores the window's size
// (app/view_zoom.h), destroys the bar and ends the message loop. Commands, from the bar, its
// popups or a shortcut, open pages, go back, show the About dialog, zoom the pages or end the
// program. There is one main window per run; tests make several in turn, and
// each creation replaces the bar it remembers.
#pragma once

#include "platform/window.h"

inline constexpr wchar_t kMainWindowClassName[] = L"SCORELANE";
inline constexpr wchar_t kMainWindowTitle[] = L"Scorelane";

// Registers the main window class (white background, redrawn when resized, the program's icon).
// True when the class is registered, also when it already was.
bool RegisterMainWindowClass(HINSTANCE instance);

// The menu bar of the main window (nullptr when none could be made, or after destruction) and
// its height value: twice the bar's height, 0 without a bar.
HWND MainMenuBar();
int MenuBarHeightValue();

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
