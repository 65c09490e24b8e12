#include "platform/html_view.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/display.h"
#include "platform/mutex.h"

namespace {

constexpr int kSmallestZoom = 25;
constexpr int kLargestZoom = 500;

std::atomic<int>& Zoom() {
  static std::atomic<int> zoom{100};
  return zoom;
}

// The text collected since the last WM_SETTEXT, per viewer.
struct PendingTexts {
  platform::Mutex mutex;
  std::map<HWND, std::wstring> byViewer SL_GUARDED_BY(mutex);
};

PendingTexts& Pending() {
  static PendingTexts* pending = new PendingTexts;
  return *pending;
}

void SetPending(HWND hwnd, std::wstring text) {
  PendingTexts& p = Pending();
  platform::MutexLock lock(p.mutex);
  p.byViewer[hwnd] = std::move(text);
}

void AppendPending(HWND hwnd, const wchar_t* text) {
  if (text == nullptr) return;
  PendingTexts& p = Pending();
  platform::MutexLock lock(p.mutex);
  p.byViewer[hwnd] += text;
}

std::wstring TakePending(HWND hwnd) {
  PendingTexts& p = Pending();
  platform::MutexLock lock(p.mutex);
  const auto it = p.byViewer.find(hwnd);
  if (it == p.byViewer.end()) return {};
  std::wstring text = std::move(it->second);
  it->second.clear();
  return text;
}

void ForgetPending(HWND hwnd) {
  PendingTexts& p = Pending();
  platform::MutexLock lock(p.mutex);
  p.byViewer.erase(hwnd);
}

LRESULT HtmlViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  platform::Display& display = platform::GetDisplay();
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      SetPending(hwnd, text != nullptr ? text : L"");
      display.HtmlDocumentShown(hwnd, std::wstring());
      return TRUE;
    }
    case DTM_ADDTEXTW:
      AppendPending(hwnd, reinterpret_cast<const wchar_t*>(lParam));
      return 0;
    case DTM_ENDOFSOURCE:
      display.HtmlDocumentShown(hwnd, TakePending(hwnd));
      return 0;
    case DTM_ENABLESHRINK:
      display.HtmlShrinkChanged(hwnd, lParam != 0);
      return 0;
    case WM_DESTROY:
      ForgetPending(hwnd);
      return 0;
    case WM_COMMAND:
      // A keyboard shortcut is translated for the window with the focus, which is mostly the
      // viewer; its commands belong to the window the viewer sits in.
      if (HIWORD(wParam) == 1) return SendMessageW(GetParent(hwnd), message, wParam, lParam);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

BOOL InitHTMLControl(HINSTANCE instance) {
  static std::once_flag once;
  static BOOL registered = FALSE;
  std::call_once(once, [instance] {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = HtmlViewProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHtmlViewClassName;
    registered = RegisterClassW(&windowClass) != 0 ? TRUE : FALSE;
  });
  return registered;
}

namespace platform {

LRESULT FollowHtmlTarget(HWND viewer, const std::wstring& target) {
  const HWND parent = GetParent(viewer);
  if (parent == nullptr) return 0;
  NM_HTMLVIEW record;
  record.hdr.hwndFrom = viewer;
  record.hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID(viewer));
  record.hdr.code = NM_HOTSPOT;
  record.szTarget = target.c_str();
  return SendMessageW(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void SetHtmlViewZoom(int percent) {
  const int zoom = std::clamp(percent, kSmallestZoom, kLargestZoom);
  Zoom().store(zoom);
  GetDisplay().HtmlZoomChanged(zoom);
}

int HtmlViewZoom() {
  return Zoom().load();
}

}  // namespace platform
