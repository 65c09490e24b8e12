#include "pages/page_window.h"

#include "app/page_manager.h"
#include "platform/html_view.h"
#include "platform/window.h"

namespace {
constexpr int kViewerControlId = 10;
}  // namespace

HWND CreatePageViewer(HWND mainWindow, int top) {
  RECT client;
  GetClientRect(mainWindow, &client);
  const HWND viewer =
      CreateWindowExW(0, kHtmlViewClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      client.left, top, client.right - client.left, client.bottom - top, mainWindow,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kViewerControlId)),
                      PageManager().Instance(), nullptr);
  SetFocus(viewer);
  return viewer;
}

void DestroyPageViewer(HWND& viewer) {
  if (viewer != nullptr) DestroyWindow(viewer);
  viewer = nullptr;
}

std::optional<std::wstring> HotspotTarget(LPARAM lParam) {
  const auto* record = reinterpret_cast<const NM_HTMLVIEW*>(lParam);
  if (record == nullptr || record->hdr.code != NM_HOTSPOT) return std::nullopt;
  return std::wstring(record->szTarget != nullptr ? record->szTarget : L"");
}
