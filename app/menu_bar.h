// The main window's menu bar: five buttons across the foot of the screen, three of them opening
// popups ("File", "Leagues", "Statistics") and two plain commands ("My Team" and "<"). It is
// built once, while the main window is created, from the near-empty template 108 and the league
// list of the database; every label but "<" and the league names is translated then. The popups
// are made with the bar and live as long as it; the main window makes the bar anew when the
// language or the leagues change (main_window.h).
//
// The four translated buttons mark their mnemonic letter (platform/menu_bar.h). The marked
// label is a word of its own in the translations ("&File" beside "File"), so that each language
// picks its letter; where the translations have no marked form that shows as the plain word's
// translation, the first letter not taken by a button before it is marked instead.
#pragma once

#include "platform/win_types.h"

// Commands of the bar, its popups and the keyboard shortcuts, as the main window handles them.
constexpr int IDM_EXIT_SHORTCUT = 1;  // Ctrl+Q
constexpr int IDM_ABOUT = 110;
constexpr int IDM_UPDATE = 111;
constexpr int IDM_SETTINGS = 112;
constexpr int IDM_OVERVIEW = 120;
// A league item is this plus the league's identifier; the handled ones are those of leagues
// 1 to 28.
constexpr int IDM_LEAGUE_BASE = 121;
constexpr int IDM_LEAGUE_FIRST = 122;
constexpr int IDM_LEAGUE_LAST = 149;
constexpr int IDM_TEAMS = 202;
constexpr int IDM_STADIUMS = 203;
constexpr int IDM_GOALGETTERS = 204;
constexpr int IDM_MYTEAM = 300;
constexpr int IDM_BACK = 400;        // also Backspace and Alt+Left
constexpr int IDM_SHOW_AGAIN = 460;  // F5
// Alt with a letter, 'A' the first: the button whose label marks that letter.
constexpr int IDM_MNEMONIC_FIRST = 470;
constexpr int IDM_MNEMONIC_LAST = IDM_MNEMONIC_FIRST + 25;
constexpr int IDM_EXIT = 40008;
// The three popup buttons' own commands.
constexpr int IDM_FILE_BUTTON = 0x6901;
constexpr int IDM_LEAGUES_BUTTON = 0x6902;
constexpr int IDM_STATISTICS_BUTTON = 0x6903;

// Makes the bar for mainWindow from the program's template and fills it. Returns the bar, with
// heightValue set to twice the height of its client area; nullptr (heightValue 0) when the bar
// could not be made, and then nothing else is done. A failed league statement leaves the
// "Leagues" popup with only its separator and "Overview".
HWND CreateMenuBar(HWND mainWindow, HINSTANCE instance, int& heightValue);

// The command that Alt with the letter (upper case) stands for on the bar: a popup button's own
// command, or a plain button's; 0 when no button marks the letter.
int MnemonicCommand(HWND bar, wchar_t letter);
