// The main window's class and procedure. The window keeps creation, destruction and commands to
// itself; painting is offered to the current page first (and only validated when the page has no
// handler), and every other message goes to the current page.
#pragma once

#include "platform/window.h"

inline constexpr wchar_t kMainWindowClassName[] = L"SCORELANE";
inline constexpr wchar_t kMainWindowTitle[] = L"Scorelane";

// Registers the main window class (white background, redrawn when resized). True when the class
// is registered, also when it already was.
bool RegisterMainWindowClass(HINSTANCE instance);

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
