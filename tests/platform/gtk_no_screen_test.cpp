// The desktop display in a session without a screen: it must neither crash nor hang. Windows
// still exist in the window core, and a thread's message loop still runs on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/gtk/gtk_display.h"
#include "platform/window.h"

namespace {

// No screen to open, whatever the session around the test has.
class NoScreenEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);
  }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new NoScreenEnvironment);

constexpr UINT kFromWorker = WM_USER + 1;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFromWorker) return static_cast<LRESULT>(wParam) + 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(GtkNoScreenTest, WindowsAndMessageLoopsWorkWithNothingOnScreen) {
  EXPECT_FALSE(platform::gtk::ScreenAvailable());
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = CountingProc;
  windowClass.lpszClassName = L"GtkNoScreenWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND hwnd = CreateWindowExW(0, L"GtkNoScreenWindow", L"Scorelane", WS_VISIBLE,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 480);

  // A send from another thread reaches the window while its thread waits in GetMessageW.
  LRESULT answer = 0;
  std::thread worker([&] {
    answer = SendMessageW(hwnd, kFromWorker, 41, 0);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  });
  MSG msg;
  while (IsWindow(hwnd) != FALSE && GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
