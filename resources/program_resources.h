// The program's resources: its window title and class name, the icon, the keyboard shortcuts,
// the menu-bar template, the About dialog and the message dialog of a database that cannot be
// set up, and the high-resolution marker. Start-up hands
// them to the platform (platform::SetProgramResources) before its first resource call.
#pragma once

#include "platform/resources.h"

// Resource numbers.
constexpr UINT IDS_APP_TITLE = 1;
constexpr UINT IDS_WINDOW_CLASS = 3;
constexpr UINT IDI_SCORELANE = 101;
constexpr UINT IDD_ABOUTBOX = 103;
constexpr UINT IDD_DATABASE_MESSAGE = 104;
constexpr UINT IDR_ACCELERATORS = 3;
constexpr UINT IDR_MENUBAR = 108;
constexpr UINT IDS_MENUBAR_PLACEHOLDER = 40020;

// The placeholder button of the menu-bar template, and the shortcut commands.
constexpr int IDM_PLACEHOLDER = 40021;
// The text of the database message, which the program fills in.
constexpr int IDC_DATABASE_MESSAGE = 1001;
constexpr WORD IDM_SELECT_ALL = 40003;
constexpr WORD IDM_QUIT = 1;
// Backspace and Alt+Left: back, as the menu bar's "<" (command 400).
constexpr WORD IDM_BACK_KEY = 400;
// F5: the current page anew.
constexpr WORD IDM_SHOW_AGAIN_KEY = 460;
// Alt with a letter: this plus the letter's place in the alphabet (Alt+A the first). The menu
// bar's button whose label marks that letter answers it.
constexpr WORD IDM_MNEMONIC_KEY_FIRST = 470;
constexpr WORD IDM_MNEMONIC_KEY_LAST = IDM_MNEMONIC_KEY_FIRST + 25;
// The viewers' zoom: larger, smaller, back to the default.
constexpr WORD IDM_ZOOM_IN = 40031;
constexpr WORD IDM_ZOOM_OUT = 40032;
constexpr WORD IDM_ZOOM_RESET = 40033;

platform::ResourceTable ScorelaneResources();
