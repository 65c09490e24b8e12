#include "tests/platform/window_test_support.h"

#include <algorithm>

#include "platform/window.h"

namespace sltest {

std::mutex WindowTest::logMutex_;
std::vector<LoggedMessage> WindowTest::log_;
WindowTest::Handler WindowTest::handler_;

void WindowTest::SetUpTestSuite() {
  static const bool registered = [] {
    for (const wchar_t* name : {kClass, kOtherClass}) {
      WNDCLASSW windowClass;
      windowClass.lpfnWndProc = &WindowTest::Procedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = name;
      if (RegisterClassW(&windowClass) == 0) return false;
    }
    return true;
  }();
  ASSERT_TRUE(registered);
}

void WindowTest::SetUp() {
  std::lock_guard<std::mutex> lock(logMutex_);
  log_.clear();
}

void WindowTest::TearDown() {
  // The handler may capture the finished test's locals.
  handler_ = nullptr;
  for (HWND hwnd : created_)
    DestroyWindow(hwnd);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A window made around Create and left invalid would come back for ever.
    ASSERT_NE(msg.message, WM_PAINT) << "a test left a window needing paint";
  }
}

void WindowTest::Handle(Handler handler) {
  handler_ = std::move(handler);
}

HWND WindowTest::Create(DWORD style, HWND parent, int controlId, const wchar_t* title, RECT rect,
                        const wchar_t* className) {
  const HWND hwnd = CreateWindowExW(0, className, title, style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(controlId)),
                                    GetModuleHandleW(nullptr), nullptr);
  if (hwnd != nullptr) created_.push_back(hwnd);
  return hwnd;
}

std::vector<LoggedMessage> WindowTest::Logged(UINT message) {
  std::lock_guard<std::mutex> lock(logMutex_);
  std::vector<LoggedMessage> found;
  std::ranges::copy_if(log_, std::back_inserter(found),
                       [message](const LoggedMessage& m) { return m.message == message; });
  return found;
}

std::vector<UINT> WindowTest::LoggedFor(HWND hwnd, std::initializer_list<UINT> messages) {
  std::lock_guard<std::mutex> lock(logMutex_);
  std::vector<UINT> found;
  for (const LoggedMessage& m : log_) {
    if (m.hwnd == hwnd && std::ranges::find(messages, m.message) != messages.end()) {
      found.push_back(m.message);
    }
  }
  return found;
}

LRESULT WindowTest::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.push_back(LoggedMessage{hwnd, message, wParam, std::this_thread::get_id()});
  }
  if (handler_) {
    if (const std::optional<LRESULT> result = handler_(hwnd, message, wParam, lParam)) {
      return *result;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace sltest
