// The program's resources: its window title and class name, the icon, the keyboard shortcuts,
// the menu-bar template and the About dialog, and the high-resolution marker. Start-up hands
// them to the platform (platform::SetProgramResources) before its first resource call.
#pragma once

#include "platform/resources.h"

// Resource numbers.
constexpr UINT IDS_APP_TITLE = 1;
constexpr UINT IDS_WINDOW_CLASS = 3;
constexpr UINT IDI_SCORELANE = 101;
constexpr UINT IDD_ABOUTBOX = 103;
constexpr UINT IDR_ACCELERATORS = 3;
constexpr UINT IDR_MENUBAR = 108;
constexpr UINT IDS_MENUBAR_PLACEHOLDER = 40020;

// The placeholder button of the menu-bar template, and the shortcut commands.
constexpr int IDM_PLACEHOLDER = 40021;
constexpr WORD IDM_SELECT_ALL = 40003;
constexpr WORD IDM_QUIT = 1;
// The viewers' zoom: larger, smaller, back to the default.
constexpr WORD IDM_ZOOM_IN = 40031;
constexpr WORD IDM_ZOOM_OUT = 40032;
constexpr WORD IDM_ZOOM_RESET = 40033;

platform::ResourceTable ScorelaneResources();
