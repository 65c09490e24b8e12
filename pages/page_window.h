// What every page does with its viewer: create it below its banner (or over the whole client
// area), focus it, destroy it when the page closes; and how a WM_NOTIFY is read.
#pragma once

#include <optional>
#include <string>

#include "platform/win_types.h"

class BannerImage;

// Creates the viewer child (control id 10) at y = top, spanning the client width and the rest of
// the client height, and gives it the focus. Returns the handle, nullptr when creation failed.
HWND CreatePageViewer(HWND mainWindow, int top);

// Keeps the viewer at its top edge and stretches it over the rest of the client area, after
// the main window has changed its size. A missing viewer is left alone.
void FitPageViewer(HWND mainWindow, HWND viewer);

// Destroys the viewer when there is one and forgets its handle.
void DestroyPageViewer(HWND& viewer);

// The common part of the protocol of a page with a viewer, for every message the page does not
// treat itself: WM_PAGECLOSE destroys the viewer, WM_SIZE fits it to the client area, a followed
// link (NM_HOTSPOT) is navigated to, any other notification does nothing, and everything else goes
// to DefWindowProcW.
LRESULT ViewerPageMessage(HWND mainWindow, HWND& viewer, UINT message, WPARAM wParam,
                          LPARAM lParam);

// The same for a page with a banner above its viewer: a paint request repaints the banner and
// gives 1.
LRESULT BannerPageMessage(HWND mainWindow, HWND& viewer, const BannerImage& banner,
                          const std::wstring& bannerText, UINT message, WPARAM wParam,
                          LPARAM lParam);

// The target of an NM_HOTSPOT notification (lParam of WM_NOTIFY), or std::nullopt for any other
// notification.
std::optional<std::wstring> HotspotTarget(LPARAM lParam);
