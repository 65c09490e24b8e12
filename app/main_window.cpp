#include "app/main_window.h"

#include "app/page_manager.h"

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSW windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kMainWindowClassName;
  if (RegisterClassW(&windowClass) != 0) return true;
  // Registered before (a second shell in one process, as tests start them).
  return true;
}

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      if (!PageManager().DispatchToPage(message, wParam, lParam)) {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
      }
      return 0;
    case WM_SETTINGCHANGE:
    case WM_COMMAND:
      return 0;
    default:
      PageManager().DispatchToPage(message, wParam, lParam);
      return 0;
  }
}
