// What every page does with its viewer: create it below its banner (or over the whole client
// area), focus it, destroy it when the page closes; and how a WM_NOTIFY is read.
#pragma once

#include <optional>
#include <string>

#include "platform/win_types.h"

// Creates the viewer child (control id 10) at y = top, spanning the client width and the rest of
// the client height, and gives it the focus. Returns the handle, nullptr when creation failed.
HWND CreatePageViewer(HWND mainWindow, int top);

// Destroys the viewer when there is one and forgets its handle.
void DestroyPageViewer(HWND& viewer);

// The target of an NM_HOTSPOT notification (lParam of WM_NOTIFY), or std::nullopt for any other
// notification.
std::optional<std::wstring> HotspotTarget(LPARAM lParam);
