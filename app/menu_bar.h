// The main window's menu bar: five buttons across the foot of the screen, three of them opening
// popups ("File", "Leagues", "Statistics") and two plain commands ("My Team" and "<"). It is
// built once, while the main window is created, from the near-empty template 108 and the league
// list of the database; every label but "<" and the league names is translated then, so the bar
// keeps the language that was active at start-up. The popups are made once and live as long as
// the bar.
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
constexpr int IDM_BACK = 400;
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
