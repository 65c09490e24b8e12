/*
 * Carries a page's viewer from creation through size changes to its destruction. The message
 * functions form a chain, banner painting first, then viewer handling, then the system's default.
 * They take the viewer handle by reference so that closing clears the page's own copy.
 */
#include "pages/page_window.h"

#include "app/banner_image.h"
#include "app/page_manager.h"
#include "platform/html_view.h"
#include "platform/window.h"

namespace {
constexpr int kViewerControlId = 10;
}  // namespace

HWND CreatePageViewer(HWND mainWindow, int top) {
  RECT client;
  GetClientRect(mainWindow, &client);
  // For a child window the menu argument carries the control id, hence the cast.
  const HWND viewer =
      CreateWindowExW(0, kHtmlViewClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      client.left, top, client.right - client.left, client.bottom - top, mainWindow,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kViewerControlId)),
                      PageManager().Instance(), nullptr);
  SetFocus(viewer);
  return viewer;
}

void FitPageViewer(HWND mainWindow, HWND viewer) {
  RECT client;
  RECT window;
  RECT placed;
  if (!GetClientRect(mainWindow, &client) || !GetWindowRect(mainWindow, &window) ||
      !GetWindowRect(viewer, &placed)) {
    return;
  }
  // Both tops are in screen coordinates: 106 less 26 keeps the viewer at y = 80. This equals a
  // client coordinate only while nothing of the window's frame lies above the client area.
  const int top = placed.top - window.top;
  MoveWindow(viewer, client.left, top, client.right - client.left, client.bottom - top, TRUE);
}

void DestroyPageViewer(HWND& viewer) {
  if (viewer != nullptr) DestroyWindow(viewer);
  viewer = nullptr;
}

std::optional<std::wstring> HotspotTarget(LPARAM lParam) {
  const auto* record = reinterpret_cast<const NM_HTMLVIEW*>(lParam);
  // The code is checked before szTarget is read, since other notifications carry records of other
  // layouts. A null target yields an empty string, which still counts as a followed link.
  if (record == nullptr || record->hdr.code != NM_HOTSPOT) return std::nullopt;
  return std::wstring(record->szTarget != nullptr ? record->szTarget : L"");
}

LRESULT ViewerPageMessage(HWND mainWindow, HWND& viewer, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  switch (message) {
    case WM_PAGECLOSE:
      DestroyPageViewer(viewer);
      return 0;
    case WM_SIZE:
      FitPageViewer(mainWindow, viewer);
      return 0;
    case WM_NOTIFY:
      if (const auto target = HotspotTarget(lParam)) PageManager().Navigate(*target);
      return 0;
    default:
      return DefWindowProcW(mainWindow, message, wParam, lParam);
  }
}

LRESULT BannerPageMessage(HWND mainWindow, HWND& viewer, const BannerImage& banner,
                          const std::wstring& bannerText, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  if (message != WM_PAINT) return ViewerPageMessage(mainWindow, viewer, message, wParam, lParam);
  PaintBanner(mainWindow, banner, bannerText, true);
  return 1;
}
