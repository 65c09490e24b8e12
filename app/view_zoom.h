// How large the pages read on the desktop: the zoom of every viewer, in percent, and the main
// window's size from one run to the next. Both live in the program's registry key (the
// favourites' key): "zoom" (DWORD, percent) is stored at every change, the client area's width
// and height ("windowwidth", "windowheight", with "windowscreen", the width of the screen they
// were made on) when the main window is destroyed.
//
// The zoom steps through a fixed ladder of sizes; a reset gives the default, 125 percent on the
// big screen and 100 on the small one (see DefaultZoom). Used on the window thread only.
#pragma once

#include "platform/win_types.h"

// The zoom a desktop starts with: the documents' smallest text (font size 1) then shows at
// 12.5 pixels on the big screen, no smaller than a desktop's small text. The small screen keeps
// the documents' own size, the size its pages were laid out for.
int DefaultZoom();

// Reads the stored zoom (the default when none is stored or it is out of range) and gives it to
// the viewers.
void LoadZoom();
int CurrentZoom();
// One step up or down the ladder, and back to the default; each change is stored at once.
void ZoomIn();
void ZoomOut();
void ResetZoom();

// Gives the main window the client size stored by the last run on a screen of the same width;
// without one (or with one too small or too large to be a window) the window stays as it is.
void RestoreWindowSize(HWND mainWindow);
// Stores the main window's client size.
void SaveWindowSize(HWND mainWindow);
