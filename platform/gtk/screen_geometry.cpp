#include "platform/gtk/screen_geometry.h"

#include "platform/registry.h"

namespace platform::gtk {
namespace {

constexpr int kLargeWidth = 480;
constexpr int kSmallWidth = 240;

DWORD ConfiguredWidth() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Platform\\Display", 0, 0, &key) != ERROR_SUCCESS) {
    return kLargeWidth;
  }
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegQueryValueExW(key, L"ScreenWidth", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return kLargeWidth;
  return value;
}

}  // namespace

ScreenGeometry ReadScreenGeometry() {
  const bool small = ConfiguredWidth() == kSmallWidth;
  // The screen keeps the handheld's 3:4 portrait shape at both widths.
  const int width = small ? kSmallWidth : kLargeWidth;
  const int height = width * 4 / 3;
  ScreenGeometry geometry;
  geometry.screen = RECT{0, 0, width, height};
  geometry.menuBarHeight = small ? 26 : 52;
  geometry.defaultWindow = RECT{0, geometry.menuBarHeight, width, height};
  return geometry;
}

}  // namespace platform::gtk
