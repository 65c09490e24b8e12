// Windows and messages across threads: a message sent from another thread runs on the window's
// thread and its result comes back; threads sending to each other do not deadlock; a sender
// whose window goes away, or whose window's thread ends, gets 0 instead of waiting for ever.
#include <gtest/gtest.h>

#include <barrier>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/window.h"
#include "tests/platform/window_test_support.h"

namespace sltest {
namespace {

using WindowThreadTest = WindowTest;

HWND CreateOnThisThread() {
  return CreateWindowExW(0, WindowTest::kClass, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

// Runs the calling thread's message loop until PostQuitMessage.
void RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
}

TEST_F(WindowThreadTest, AMessageSentFromAWorkerRunsOnTheWindowThread) {
  Handle([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kAsk) return static_cast<LRESULT>(wParam * 2);
    if (message == kDone) PostQuitMessage(5);
    return std::nullopt;
  });
  const HWND hwnd = Create(0, nullptr, 0, L"Update");
  LRESULT answer = 0;
  BOOL textSet = FALSE;
  BOOL destroyedElsewhere = TRUE;
  std::thread worker([&] {
    textSet = SetWindowTextW(hwnd, L"Connecting");
    answer = SendMessageW(hwnd, kAsk, 21, 0);
    destroyedElsewhere = DestroyWindow(hwnd);  // only the window's own thread may
    PostMessageW(hwnd, kDone, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  worker.join();

  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(textSet);
  EXPECT_FALSE(destroyedElsewhere);
  EXPECT_TRUE(IsWindow(hwnd));
  wchar_t text[32];
  GetWindowTextW(hwnd, text, 32);
  EXPECT_EQ(std::wstring(text), L"Connecting");
  for (UINT message : {WM_SETTEXT, kAsk, kDone}) {
    const auto logged = Logged(message);
    ASSERT_EQ(logged.size(), 1u) << message;
    EXPECT_EQ(logged[0].thread, std::this_thread::get_id()) << message;
  }
}

TEST_F(WindowThreadTest, AWaitingSenderRunsMessagesSentBackButNotPostedOnes) {
  HWND mine = nullptr;
  Handle([&mine](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    switch (message) {
      case kAsk:  // on the other thread, to its window
        PostMessageW(mine, kLater, 0, 0);
        return SendMessageW(mine, kBack, wParam, 0) + 1;
      case kBack:  // on this thread, which is waiting for kAsk's answer
        return static_cast<LRESULT>(wParam * 10);
      case kDone:
        PostQuitMessage(0);
        return 0;
      default:
        return std::nullopt;
    }
  });
  mine = Create(0);
  std::promise<HWND> made;
  std::thread other([&made] {
    const HWND hwnd = CreateOnThisThread();
    made.set_value(hwnd);
    RunLoop();
    DestroyWindow(hwnd);
  });
  const HWND otherWindow = made.get_future().get();
  ASSERT_NE(otherWindow, nullptr);

  EXPECT_EQ(SendMessageW(otherWindow, kAsk, 4, 0), 41);
  const auto back = Logged(kBack);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(Logged(kLater).empty()) << "a posted message waits for the loop";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kLater);

  PostMessageW(otherWindow, kDone, 0, 0);
  other.join();
  EXPECT_FALSE(IsWindow(otherWindow));
}

TEST_F(WindowThreadTest, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock) {
  Handle([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kAsk) return static_cast<LRESULT>(wParam + 100);
    if (message == kDone) PostQuitMessage(0);
    return std::nullopt;
  });
  constexpr int kRounds = 50;
  std::barrier start(2);
  // Each round both send at once, then tell the other they are done and serve it until it is.
  const auto play = [&start](HWND peer, WPARAM id, std::vector<LRESULT>& answers) {
    for (int round = 0; round < kRounds; ++round) {
      start.arrive_and_wait();
      answers.push_back(SendMessageW(peer, kAsk, id, 0));
      PostMessageW(peer, kDone, 0, 0);
      RunLoop();
    }
  };
  const HWND mine = Create(0);
  std::promise<HWND> made;
  std::future<HWND> theirs = made.get_future();
  std::vector<LRESULT> theirAnswers;
  std::thread other([&] {
    const HWND hwnd = CreateOnThisThread();
    made.set_value(hwnd);
    play(mine, 2, theirAnswers);
    DestroyWindow(hwnd);
  });
  std::vector<LRESULT> myAnswers;
  play(theirs.get(), 1, myAnswers);
  other.join();

  EXPECT_EQ(myAnswers, std::vector<LRESULT>(kRounds, 101));
  EXPECT_EQ(theirAnswers, std::vector<LRESULT>(kRounds, 102));
  for (const LoggedMessage& m : Logged(kAsk)) {
    // Each window answered on its own thread: 2 was asked of mine, on this thread.
    EXPECT_EQ(m.wParam == 2, m.thread == std::this_thread::get_id());
  }
}

TEST_F(WindowThreadTest, ASenderGetsZeroWhenTheWindowIsDestroyedBeforeAnswering) {
  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == kAsk ? std::optional<LRESULT>(1) : std::nullopt;
  });
  const HWND hwnd = Create(0);  // hidden, so that nothing else waits in the queue
  LRESULT answer = -1;
  std::thread sender([&] { answer = SendMessageW(hwnd, kAsk, 0, 0); });
  platform::WaitForQueuedMessage();  // the call is queued, and not run
  ASSERT_TRUE(DestroyWindow(hwnd));
  sender.join();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(Logged(kAsk).empty());
}

TEST_F(WindowThreadTest, ASenderGetsZeroWhenTheWindowThreadEnds) {
  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == kAsk ? std::optional<LRESULT>(1) : std::nullopt;
  });
  std::promise<HWND> made;
  std::thread owner([&made] {
    made.set_value(CreateOnThisThread());
    platform::WaitForQueuedMessage();  // ends with the call queued, not run
  });
  const HWND hwnd = made.get_future().get();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, kAsk, 0, 0), 0);
  owner.join();

  EXPECT_TRUE(Logged(kAsk).empty());
  EXPECT_TRUE(Logged(WM_DESTROY).empty()) << "an ended thread's procedures cannot run";
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(platform::headless::StateOf(hwnd).has_value());
  EXPECT_FALSE(PostMessageW(hwnd, kAsk, 0, 0));
  EXPECT_EQ(SendMessageW(hwnd, kAsk, 0, 0), 0);
}

}  // namespace
}  // namespace sltest
