#include "update/update_page.h"

#include "app/page_manager.h"
#include "data/settings.h"
#include "platform/common_controls.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/window.h"
#include "update/update_run.h"

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_CENTER;
constexpr DWORD kProgressStyle = WS_CHILD | WS_VISIBLE;
constexpr int kMargin = 10;

// Whitens the whole client area, (0, 0) to (right, bottom), through a device context of the
// main window that is released at once; the release is what the display counts as a paint.
void PaintClientWhite(HWND mainWindow, const RECT& client) {
  const platform::WindowDrawing drawing(mainWindow, false);
  if (drawing.dc() == nullptr) return;
  PatBlt(drawing.dc(), 0, 0, client.right, client.bottom, WHITENESS);
}

HWND CreateControl(HWND mainWindow, const wchar_t* className, const wchar_t* text, DWORD style,
                   int x, int y, int width, int height) {
  return CreateWindowExW(0, className, text, style, x, y, width, height, mainWindow, nullptr,
                         PageManager().Instance(), nullptr);
}

}  // namespace

LRESULT CUpdatePage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow);
      return 0;
    case WM_PAGECLOSE:
      Close();
      return 0;
    default:
      return DefWindowProcW(mainWindow, message, wParam, lParam);
  }
}

void CUpdatePage::Open(HWND mainWindow) {
  RECT client;
  GetClientRect(mainWindow, &client);
  PaintClientWhite(mainWindow, client);

  const std::wstring caption = Translate(kUpdateStatusStart);
  const int x = client.left + kMargin;
  const int width = client.right - 2 * kMargin;
  const int b = client.bottom;
  title_ = CreateControl(mainWindow, kStaticClassName, caption.c_str(), kLabelStyle, x,
                         client.top + kMargin, width, b / 10);
  status_ = CreateControl(mainWindow, kStaticClassName, caption.c_str(), kLabelStyle, x, 3 * b / 10,
                          width, 2 * b / 10);
  progress_ = CreateControl(mainWindow, kProgressClassName, nullptr, kProgressStyle, x, 2 * b / 10,
                            width, b / 20);

  AttachUpdateControls(status_, progress_);
  StartUpdateThread(host_ ? *host_ : UpdateServerHost());
}

void CUpdatePage::Close() {
  DetachUpdateControls(status_);
  DestroyWindow(title_);
  DestroyWindow(status_);
  DestroyWindow(progress_);
  title_ = nullptr;
  status_ = nullptr;
  progress_ = nullptr;
}
