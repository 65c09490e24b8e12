#include "app/view_zoom.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "app/favourites.h"
#include "app/vo_registry.h"
#include "platform/display.h"
#include "platform/html_view.h"
#include "platform/window.h"

namespace {

constexpr int kBigScreenWidth = 480;
constexpr int kBigScreenZoom = 125;
constexpr int kSmallScreenZoom = 100;
constexpr std::array<int, 13> kLadder = {50,  67,  75,  80,  90,  100, 110,
                                         125, 150, 175, 200, 250, 300};

// Sizes a window could not sensibly have: narrower than the desktop lets it be, or larger than
// any screen.
constexpr int kSmallestWindow = 120;
constexpr int kLargestWindow = 16384;

constexpr wchar_t kZoomValue[] = L"zoom";
constexpr wchar_t kWidthValue[] = L"windowwidth";
constexpr wchar_t kHeightValue[] = L"windowheight";
constexpr wchar_t kScreenValue[] = L"windowscreen";

int& Zoom() {
  static int zoom = 100;
  return zoom;
}

int ScreenWidth() {
  const RECT screen = platform::GetDisplay().ScreenRect();
  return static_cast<int>(screen.right - screen.left);
}

void Apply(int zoom) {
  Zoom() = zoom;
  platform::SetHtmlViewZoom(zoom);
}

void Store(int zoom) {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  key.WriteDword(kZoomValue, static_cast<DWORD>(zoom));
}

void Change(int zoom) {
  if (zoom == Zoom()) return;
  Apply(zoom);
  Store(zoom);
}

bool Plausible(DWORD size) {
  return size >= kSmallestWindow && size <= kLargestWindow;
}

}  // namespace

int DefaultZoom() {
  return ScreenWidth() >= kBigScreenWidth ? kBigScreenZoom : kSmallScreenZoom;
}

void LoadZoom() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
  const DWORD stored = key.ReadDword(kZoomValue, CVORegistry::kNoDefault);
  const bool usable = stored != CVORegistry::kNoDefault &&
                      stored >= static_cast<DWORD>(kLadder.front()) &&
                      stored <= static_cast<DWORD>(kLadder.back());
  Apply(usable ? static_cast<int>(stored) : DefaultZoom());
}

int CurrentZoom() {
  return Zoom();
}

void ZoomIn() {
  // The next step above; a stored zoom between two steps goes to the upper one.
  const auto next = std::upper_bound(kLadder.begin(), kLadder.end(), Zoom());
  if (next != kLadder.end()) Change(*next);
}

void ZoomOut() {
  const auto below = std::lower_bound(kLadder.begin(), kLadder.end(), Zoom());
  if (below != kLadder.begin()) Change(*std::prev(below));
}

void ResetZoom() {
  Change(DefaultZoom());
}

void RestoreWindowSize(HWND mainWindow) {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
  const DWORD screen = key.ReadDword(kScreenValue, CVORegistry::kNoDefault);
  const DWORD width = key.ReadDword(kWidthValue, CVORegistry::kNoDefault);
  const DWORD height = key.ReadDword(kHeightValue, CVORegistry::kNoDefault);
  if (screen != static_cast<DWORD>(ScreenWidth()) || !Plausible(width) || !Plausible(height)) {
    return;
  }
  RECT window;
  if (!GetWindowRect(mainWindow, &window)) return;
  MoveWindow(mainWindow, window.left, window.top, static_cast<int>(width), static_cast<int>(height),
             TRUE);
}

void SaveWindowSize(HWND mainWindow) {
  RECT client;
  if (!GetClientRect(mainWindow, &client)) return;
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  key.WriteDword(kScreenValue, static_cast<DWORD>(ScreenWidth()));
  key.WriteDword(kWidthValue, static_cast<DWORD>(client.right - client.left));
  key.WriteDword(kHeightValue, static_cast<DWORD>(client.bottom - client.top));
}
