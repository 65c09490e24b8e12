// Reading a picture file back the way the program does: decoded into a banner holder and
// painted on a window of the picture's own size, whose pixels are then copied out.
#pragma once

#include <optional>
#include <string>

#include "app/banner_image.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/window_surface.h"

namespace sltest {

inline LRESULT PicturesWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The decoded picture's pixels; std::nullopt when the file does not decode.
inline std::optional<platform::WindowImage> DecodedPicture(const std::wstring& path) {
  static const bool registered = [] {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &PicturesWindowProcedure;
    windowClass.lpszClassName = L"SlPicturesTestWindow";
    return RegisterClassW(&windowClass) != 0;
  }();
  if (!registered) return std::nullopt;
  BannerImage holder;
  if (!holder.Load(path)) return std::nullopt;
  const HWND hwnd =
      CreateWindowExW(0, L"SlPicturesTestWindow", L"", 0, 0, 0, holder.Width(), holder.Height(),
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return std::nullopt;
  const HDC dc = GetDC(hwnd);
  DrawBanner(dc, RECT{0, 0, holder.Width(), holder.Height()}, holder, L"");
  ReleaseDC(hwnd, dc);
  platform::WindowImage image = platform::WindowPixels(hwnd);
  DestroyWindow(hwnd);
  return image;
}

}  // namespace sltest
