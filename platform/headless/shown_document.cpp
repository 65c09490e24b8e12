#include "platform/headless/shown_document.h"

#include "platform/headless/headless_display.h"
#include "platform/html_view.h"

namespace platform::headless {

HWND CurrentViewer(HWND mainWindow) {
  return FindChild(mainWindow, kHtmlViewClassName);
}

std::wstring ShownDocument(HWND mainWindow) {
  const HWND viewer = CurrentViewer(mainWindow);
  if (viewer == nullptr) return {};
  const auto state = StateOf(viewer);
  return state ? state->document : std::wstring();
}

}  // namespace platform::headless
