// A fixture for tests of windows and messages. Its window class's procedure logs every message
// (with the thread it ran on) and offers it to the handler the test installs; what the handler
// leaves goes to DefWindowProcW. Windows made with Create are destroyed after the test, and the
// test thread's queue is drained, so no test sees another's messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/win_types.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace sltest {

constexpr UINT kAsk = WM_USER + 10;
constexpr UINT kBack = WM_USER + 11;
constexpr UINT kLater = WM_USER + 12;
constexpr UINT kDone = WM_USER + 13;

struct LoggedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  std::thread::id thread;
};

class WindowTest : public ::testing::Test {
 public:
  static constexpr const wchar_t* kClass = L"SlTestWindow";
  static constexpr const wchar_t* kOtherClass = L"SlOtherTestWindow";

 protected:
  // nullopt hands the message on to DefWindowProcW.
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Installs the handler for all test windows; only before other threads start.
  static void Handle(Handler handler);

  // A window of kClass made on the calling (test) thread and destroyed after the test.
  HWND Create(DWORD style, HWND parent = nullptr, int controlId = 0, const wchar_t* title = L"",
              RECT rect = RECT{0, 0, 100, 100}, const wchar_t* className = kClass);

  // The logged messages with this number, oldest first.
  static std::vector<LoggedMessage> Logged(UINT message);
  // The numbers of the logged messages to hwnd that are among the given ones, oldest first.
  static std::vector<UINT> LoggedFor(HWND hwnd, std::initializer_list<UINT> messages);

  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static std::mutex logMutex_;
  static std::vector<LoggedMessage> log_;
  static Handler handler_;
  std::vector<HWND> created_;
};

}  // namespace sltest
