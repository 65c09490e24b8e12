// Windows and messages on one thread: classes, creation, destruction, geometry, text, the order
// in which the queue hands out messages, painting, focus and foreground, device contexts.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "tests/platform/window_test_support.h"

namespace sltest {
namespace {

using platform::headless::StateOf;

constexpr UINT kA = WM_USER + 1;
constexpr UINT kB = WM_USER + 2;
constexpr UINT kC = WM_USER + 3;
constexpr UINT kD = WM_USER + 4;

HMENU ControlId(int id) {
  return reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id));
}

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[64];
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

// Takes messages off the queue with PeekMessageW and dispatches them until it is empty; a
// bound stops a window that is never validated from looping for ever.
std::vector<MSG> DrainAndDispatch(int bound = 10) {
  std::vector<MSG> taken;
  MSG msg;
  while (static_cast<int>(taken.size()) < bound && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(msg);
    DispatchMessageW(&msg);
  }
  return taken;
}

std::vector<UINT> Numbers(const std::vector<MSG>& messages) {
  std::vector<UINT> numbers;
  for (const MSG& m : messages)
    numbers.push_back(m.message);
  return numbers;
}

LRESULT CountingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(WindowClassTest, RegistrationRejectsIncompleteAndDuplicateClasses) {
  WNDCLASSW valid;
  valid.lpfnWndProc = &CountingProcedure;
  valid.lpszClassName = L"SlClassCase";
  ASSERT_NE(RegisterClassW(&valid), 0);

  struct Case {
    const char* what;
    std::function<void(WNDCLASSW&)> change;
  };
  const std::vector<Case> cases = {
      {"no procedure", [](WNDCLASSW& c) { c.lpfnWndProc = nullptr; }},
      {"no name", [](WNDCLASSW& c) { c.lpszClassName = nullptr; }},
      {"empty name", [](WNDCLASSW& c) { c.lpszClassName = L""; }},
      {"same name", [](WNDCLASSW&) {}},
      {"same name in other case", [](WNDCLASSW& c) { c.lpszClassName = L"SLCLASSCASE"; }},
  };
  for (const Case& c : cases) {
    WNDCLASSW candidate = valid;
    c.change(candidate);
    EXPECT_EQ(RegisterClassW(&candidate), 0) << c.what;
  }
  EXPECT_EQ(RegisterClassW(nullptr), 0);

  // Class names are found without regard to case; a class in use cannot go.
  const HWND hwnd =
      CreateWindowExW(0, L"slclasscase", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(platform::headless::StateOf(hwnd)->className, L"SlClassCase");
  EXPECT_FALSE(UnregisterClassW(L"SlClassCase", nullptr));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(L"SlClassCase", nullptr));
  EXPECT_FALSE(UnregisterClassW(L"SlClassCase", nullptr));
  EXPECT_EQ(
      CreateWindowExW(0, L"SlClassCase", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_NE(RegisterClassW(&valid), 0);
  EXPECT_TRUE(UnregisterClassW(L"SlClassCase", nullptr));
}

TEST_F(WindowTest, CreationHandsItsArgumentsToWmCreate) {
  CREATESTRUCTW seen;
  HWND seenHwnd = nullptr;
  bool aliveInside = false;
  std::wstring textInside;
  Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    seen = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
    seenHwnd = hwnd;
    aliveInside = IsWindow(hwnd);
    textInside = TextOf(hwnd);
    return 0;
  });
  const HWND parent = Create(WS_VISIBLE, nullptr, 0, L"Parent", RECT{5, 6, 305, 406});
  ASSERT_NE(parent, nullptr);
  int param = 0;
  const HWND child = CreateWindowExW(0, kClass, L"Child", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50,
                                     parent, ControlId(10), GetModuleHandleW(nullptr), &param);
  ASSERT_NE(child, nullptr);

  EXPECT_EQ(seenHwnd, child);
  EXPECT_TRUE(aliveInside);
  EXPECT_EQ(textInside, L"Child");
  EXPECT_EQ(seen.lpCreateParams, &param);
  EXPECT_EQ(seen.hInstance, GetModuleHandleW(nullptr));
  EXPECT_EQ(seen.hwndParent, parent);
  EXPECT_EQ(seen.hMenu, ControlId(10));
  EXPECT_EQ(seen.x, 10);
  EXPECT_EQ(seen.y, 20);
  EXPECT_EQ(seen.cx, 100);
  EXPECT_EQ(seen.cy, 50);
  EXPECT_EQ(static_cast<DWORD>(seen.style), WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(std::wstring(seen.lpszName), L"Child");
  EXPECT_EQ(std::wstring(seen.lpszClass), kClass);

  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(parent), nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 10);
  EXPECT_EQ(GetDlgCtrlID(parent), 0);
  RECT rect;
  ASSERT_TRUE(GetClientRect(child, &rect));
  EXPECT_EQ(rect, (RECT{0, 0, 100, 50}));
  ASSERT_TRUE(GetWindowRect(child, &rect));
  EXPECT_EQ(rect, (RECT{15, 26, 115, 76}));
  ASSERT_TRUE(GetWindowRect(parent, &rect));
  EXPECT_EQ(rect, (RECT{5, 6, 305, 406}));

  const auto state = StateOf(child);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->className, kClass);
  EXPECT_EQ(state->text, L"Child");
  EXPECT_EQ(state->parent, parent);
  EXPECT_EQ(state->controlId, 10);
  EXPECT_EQ(state->rect, (RECT{10, 20, 110, 70}));
  EXPECT_TRUE(state->visible);
}

TEST_F(WindowTest, CreationFailsWithoutMessagesForBadArguments) {
  const HWND gone = Create(0);
  DestroyWindow(gone);
  struct Case {
    const char* what;
    const wchar_t* className;
    DWORD style;
    HWND parent;
  };
  const std::vector<Case> cases = {
      {"unknown class", L"SlNoSuchClass", 0, nullptr},
      {"no class", nullptr, 0, nullptr},
      {"child without parent", kClass, WS_CHILD, nullptr},
      {"destroyed parent", kClass, WS_CHILD, gone},
      {"destroyed owner", kClass, 0, gone},
  };
  for (const Case& c : cases) {
    const size_t created = Logged(WM_CREATE).size();
    EXPECT_EQ(Create(c.style, c.parent, 0, L"", RECT{0, 0, 10, 10}, c.className), nullptr)
        << c.what;
    EXPECT_EQ(Logged(WM_CREATE).size(), created) << c.what;
  }
}

TEST_F(WindowTest, CreationFailsWhenWmCreateRefuses) {
  HWND refused = nullptr;
  Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    refused = hwnd;
    return -1;
  });
  EXPECT_EQ(Create(WS_VISIBLE), nullptr);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(LoggedFor(refused, {WM_CREATE, WM_DESTROY}),
            (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(refused));
  EXPECT_FALSE(StateOf(refused).has_value());
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // no paint for it either
}

TEST_F(WindowTest, DefaultPositionAndSize) {
  const HWND parent = Create(0, nullptr, 0, L"", RECT{0, 0, 300, 300});
  struct Case {
    const char* what;
    DWORD style;
    HWND parent;
    int x, y, width, height;
    RECT expected;  // window rectangle on the screen
  };
  const std::vector<Case> cases = {
      {"top-level, all default", 0, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
       CW_USEDEFAULT, RECT{0, 0, 480, 640}},
      {"top-level, default position", 0, nullptr, CW_USEDEFAULT, 7, 200, 100, RECT{0, 0, 200, 100}},
      {"top-level, default size", 0, nullptr, 30, 40, CW_USEDEFAULT, 5, RECT{30, 40, 510, 680}},
      {"child, all default", WS_CHILD, parent, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
       CW_USEDEFAULT, RECT{0, 0, 0, 0}},
      {"negative size", 0, nullptr, 1, 2, -5, -5, RECT{1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    const HWND hwnd = CreateWindowExW(0, kClass, L"", c.style, c.x, c.y, c.width, c.height,
                                      c.parent, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr) << c.what;
    RECT rect;
    EXPECT_TRUE(GetWindowRect(hwnd, &rect));
    EXPECT_EQ(rect, c.expected) << c.what;
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowTest, MoveWindowReportsWhatChanged) {
  struct Case {
    const char* what;
    int x, y, width, height;
    BOOL repaint;
    std::vector<UINT> expected;
  };
  const std::vector<Case> cases = {
      {"nothing", 10, 20, 100, 50, FALSE, {}},
      {"position", 11, 22, 100, 50, FALSE, {WM_MOVE}},
      {"size", 10, 20, 120, 60, FALSE, {WM_SIZE}},
      {"both, repainted", 0, 0, 240, 268, TRUE, {WM_MOVE, WM_SIZE, WM_PAINT}},
  };
  for (const Case& c : cases) {
    const HWND hwnd = Create(WS_VISIBLE, nullptr, 0, L"", RECT{10, 20, 110, 70});
    ValidateRect(hwnd, nullptr);
    ASSERT_TRUE(MoveWindow(hwnd, c.x, c.y, c.width, c.height, c.repaint));
    DrainAndDispatch();
    EXPECT_EQ(LoggedFor(hwnd, {WM_MOVE, WM_SIZE, WM_PAINT}), c.expected) << c.what;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    const RECT expected{c.x, c.y, c.x + c.width, c.y + c.height};
    EXPECT_EQ(rect, expected) << c.what;
    EXPECT_EQ(StateOf(hwnd)->rect, expected) << c.what;
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowTest, MoveAndSizeCarryTheNewGeometry) {
  LPARAM moveParam = 0;
  LPARAM sizeParam = 0;
  Handle([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_MOVE) moveParam = lParam;
    if (message == WM_SIZE) sizeParam = lParam;
    return std::nullopt;
  });
  const HWND hwnd = Create(0);
  MoveWindow(hwnd, 3, 26, 240, 268, FALSE);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(moveParam)), 3);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(moveParam)), 26);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sizeParam)), 240);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sizeParam)), 268);
}

TEST_F(WindowTest, DestroyWindowDestroysTheWindowThenItsChildrenAndOwnedWindows) {
  std::vector<HWND> destroyed;
  bool childAliveDuringParentDestroy = false;
  BOOL secondDestroy = TRUE;
  HWND parent = nullptr;
  HWND child1 = nullptr;
  Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_DESTROY) return std::nullopt;
    destroyed.push_back(hwnd);
    if (hwnd == parent) {
      childAliveDuringParentDestroy = IsWindow(child1);
      secondDestroy = DestroyWindow(hwnd);
    }
    return 0;
  });
  parent = Create(0);
  child1 = Create(WS_CHILD, parent);
  const HWND grandchild = Create(WS_CHILD, child1);
  const HWND child2 = Create(WS_CHILD, parent);
  const HWND owned = Create(0, parent);  // a top-level window owned by parent
  PostMessageW(parent, kA, 0, 0);
  PostMessageW(child2, kA, 0, 0);

  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(destroyed, (std::vector<HWND>{parent, child1, grandchild, child2, owned}));
  EXPECT_TRUE(childAliveDuringParentDestroy);
  EXPECT_FALSE(secondDestroy);
  for (HWND hwnd : {parent, child1, grandchild, child2, owned}) {
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(StateOf(hwnd).has_value());
  }
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "posted messages of the windows go";
}

TEST_F(WindowTest, CloseDestroysUnlessTheProcedureKeepsIt) {
  const HWND closing = Create(0);
  SendMessageW(closing, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(closing));

  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
  });
  const HWND kept = Create(0);
  SendMessageW(kept, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(kept));
}

TEST_F(WindowTest, StaleAndNullHandlesFailQuietly) {
  const HWND destroyed = Create(WS_VISIBLE);
  ASSERT_TRUE(DestroyWindow(destroyed));
  const HWND alive = Create(0);
  SetFocus(alive);

  struct Call {
    const char* what;
    std::function<std::intptr_t(HWND)> call;
  };
  RECT rect;
  PAINTSTRUCT paint;
  wchar_t buffer[8] = L"x";
  const std::vector<Call> calls = {
      {"DestroyWindow", [](HWND h) { return DestroyWindow(h); }},
      {"IsWindow", [](HWND h) { return IsWindow(h); }},
      {"GetParent", [](HWND h) { return reinterpret_cast<std::intptr_t>(GetParent(h)); }},
      {"GetDlgCtrlID", [](HWND h) { return GetDlgCtrlID(h); }},
      {"GetClientRect", [&](HWND h) { return GetClientRect(h, &rect); }},
      {"GetWindowRect", [&](HWND h) { return GetWindowRect(h, &rect); }},
      {"MoveWindow", [](HWND h) { return MoveWindow(h, 0, 0, 5, 5, TRUE); }},
      {"ShowWindow", [](HWND h) { return ShowWindow(h, SW_SHOW); }},
      {"IsWindowVisible", [](HWND h) { return IsWindowVisible(h); }},
      {"SetWindowTextW", [](HWND h) { return SetWindowTextW(h, L"text"); }},
      {"GetWindowTextW",
       [&](HWND h) { return GetWindowTextW(h, buffer, 8) + (buffer[0] == L'\0' ? 0 : 100); }},
      {"GetWindowTextLengthW", [](HWND h) { return GetWindowTextLengthW(h); }},
      {"SetForegroundWindow", [](HWND h) { return SetForegroundWindow(h); }},
      {"InvalidateRect", [](HWND h) { return InvalidateRect(h, nullptr, TRUE); }},
      {"ValidateRect", [](HWND h) { return ValidateRect(h, nullptr); }},
      {"UpdateWindow", [](HWND h) { return UpdateWindow(h); }},
      {"BeginPaint",
       [&](HWND h) { return reinterpret_cast<std::intptr_t>(BeginPaint(h, &paint)); }},
      {"SendMessageW", [](HWND h) { return SendMessageW(h, WM_GETTEXTLENGTH, 0, 0); }},
      {"DefWindowProcW",
       [](HWND h) { return DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")); }},
      {"DispatchMessageW",
       [](HWND h) {
         MSG msg{h, kA, 0, 0, 0, {}};
         return DispatchMessageW(&msg);
       }},
  };
  for (HWND hwnd : {destroyed, static_cast<HWND>(nullptr)}) {
    for (const Call& c : calls) {
      EXPECT_EQ(c.call(hwnd), 0) << c.what << (hwnd == nullptr ? " (null)" : " (destroyed)");
    }
  }
  // A null handle is meaningful to these: the thread's own queue, the screen, no focus.
  EXPECT_FALSE(PostMessageW(destroyed, kA, 0, 0));
  EXPECT_EQ(GetDC(destroyed), nullptr);
  EXPECT_EQ(SetFocus(destroyed), nullptr);
  EXPECT_EQ(GetFocus(), alive) << "a failed SetFocus leaves the focus where it was";
  EXPECT_TRUE(LoggedFor(destroyed, {kA, WM_SETTEXT, WM_GETTEXT, WM_PAINT}).empty());
}

TEST_F(WindowTest, TextGoesThroughMessagesToTheDefaultProcedure) {
  const HWND hwnd = Create(0, nullptr, 0, L"Initial");
  EXPECT_EQ(TextOf(hwnd), L"Initial");
  EXPECT_TRUE(SetWindowTextW(hwnd, L"Scorelane"));
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 9);
  EXPECT_EQ(StateOf(hwnd)->text, L"Scorelane");
  EXPECT_EQ(LoggedFor(hwnd, {WM_SETTEXT, WM_GETTEXTLENGTH}),
            (std::vector<UINT>{WM_SETTEXT, WM_GETTEXTLENGTH}));

  struct Case {
    int capacity;
    int copied;
    std::wstring text;
  };
  const std::vector<Case> cases = {{1, 0, L""},
                                   {4, 3, L"Sco"},
                                   {9, 8, L"Scorelan"},
                                   {10, 9, L"Scorelane"},
                                   {64, 9, L"Scorelane"}};
  for (const Case& c : cases) {
    std::vector<wchar_t> buffer(static_cast<size_t>(c.capacity) + 1, L'#');
    EXPECT_EQ(GetWindowTextW(hwnd, buffer.data(), c.capacity), c.copied) << c.capacity;
    EXPECT_EQ(std::wstring(buffer.data()), c.text) << c.capacity;
    EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], L'#') << "wrote past " << c.capacity;
  }
  EXPECT_EQ(GetWindowTextW(hwnd, nullptr, 10), 0);

  EXPECT_TRUE(SetWindowTextW(hwnd, nullptr));
  EXPECT_EQ(TextOf(hwnd), L"");
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);
}

TEST_F(WindowTest, AProcedureAnsweringTextMessagesItselfKeepsTheStoredText) {
  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == WM_SETTEXT ? std::optional<LRESULT>(TRUE) : std::nullopt;
  });
  const HWND hwnd = Create(0, nullptr, 0, L"Kept");
  EXPECT_TRUE(SetWindowTextW(hwnd, L"Ignored"));
  EXPECT_EQ(TextOf(hwnd), L"Kept");
  EXPECT_EQ(StateOf(hwnd)->text, L"Kept");
}

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesWaitInOrder) {
  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == kB ? std::optional<LRESULT>(42) : std::nullopt;
  });
  const HWND first = Create(0);
  const HWND second = Create(0);
  ASSERT_TRUE(PostMessageW(first, kA, 1, 2));
  EXPECT_EQ(SendMessageW(first, kB, 0, 0), 42);
  ASSERT_TRUE(PostMessageW(second, kC, 0, 0));
  ASSERT_TRUE(PostMessageW(nullptr, kD, 0, 0));  // for the thread, not a window
  ASSERT_TRUE(PostMessageW(first, kA, 3, 4));
  EXPECT_EQ(LoggedFor(first, {kA, kB}), (std::vector<UINT>{kB}));

  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, kA);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, kA) << "PM_NOREMOVE leaves the message";
  ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, second);
  EXPECT_EQ(msg.message, kC);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, kD, kD, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, kD);
  EXPECT_EQ(DispatchMessageW(&msg), 0);

  const std::vector<MSG> rest = DrainAndDispatch();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].wParam, 1u);
  EXPECT_EQ(rest[0].lParam, 2);
  EXPECT_EQ(rest[1].wParam, 3u);
  EXPECT_EQ(LoggedFor(first, {kA, kB}), (std::vector<UINT>{kB, kA, kA}));
}

TEST_F(WindowTest, PaintComesWhenNoPostedMessageWaitsAndCarriesTheInvalidArea) {
  std::vector<PAINTSTRUCT> paints;
  Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    paints.push_back(paint);
    EndPaint(hwnd, &paint);
    return 0;
  });
  const HWND hwnd = Create(WS_VISIBLE, nullptr, 0, L"", RECT{0, 0, 240, 268});
  PostMessageW(hwnd, kA, 0, 0);
  PostMessageW(hwnd, kB, 0, 0);
  EXPECT_EQ(Numbers(DrainAndDispatch()), (std::vector<UINT>{kA, kB, WM_PAINT}));
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].rcPaint, (RECT{0, 0, 240, 268})) << "a new visible window is all invalid";
  EXPECT_TRUE(paints[0].fErase);
  EXPECT_EQ(StateOf(hwnd)->paints, 1);

  // Invalid areas add up to their bounds, clipped to the client area.
  const RECT a{10, 10, 20, 20};
  const RECT b{30, 5, 400, 15};
  InvalidateRect(hwnd, &a, TRUE);
  InvalidateRect(hwnd, &b, FALSE);
  PostMessageW(hwnd, kC, 0, 0);
  EXPECT_EQ(Numbers(DrainAndDispatch()), (std::vector<UINT>{kC, WM_PAINT}));
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[1].rcPaint, (RECT{10, 5, 240, 20}));
  EXPECT_TRUE(paints[1].fErase) << "one request to erase is enough";

  InvalidateRect(hwnd, &a, FALSE);
  EXPECT_EQ(Numbers(DrainAndDispatch()), (std::vector<UINT>{WM_PAINT}));
  ASSERT_EQ(paints.size(), 3u);
  EXPECT_EQ(paints[2].rcPaint, a);
  EXPECT_FALSE(paints[2].fErase);
}

TEST_F(WindowTest, PaintStaysPendingUntilTheWindowIsValidated) {
  struct Case {
    const char* what;
    std::function<void(HWND)> validate;
  };
  const std::vector<Case> cases = {
      {"BeginPaint and EndPaint",
       [](HWND h) {
         PAINTSTRUCT paint;
         ASSERT_NE(BeginPaint(h, &paint), nullptr);
         EXPECT_TRUE(EndPaint(h, &paint));
       }},
      {"ValidateRect of all", [](HWND h) { ValidateRect(h, nullptr); }},
      {"ValidateRect covering the invalid area",
       [](HWND h) {
         const RECT cover{0, 0, 50, 50};
         ValidateRect(h, &cover);
       }},
      {"DefWindowProcW", [](HWND h) { DefWindowProcW(h, WM_PAINT, 0, 0); }},
  };
  // The test procedure leaves WM_PAINT unanswered, as a window with nothing to paint yet does.
  Handle([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == WM_PAINT ? std::optional<LRESULT>(0) : std::nullopt;
  });
  for (const Case& c : cases) {
    const HWND hwnd = Create(WS_VISIBLE, nullptr, 0, L"", RECT{0, 0, 50, 50});
    const RECT part{0, 0, 10, 10};
    ValidateRect(hwnd, &part);  // covers only part of what is invalid
    MSG msg;
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << c.what;
      EXPECT_EQ(msg.message, WM_PAINT) << c.what;
      EXPECT_EQ(msg.hwnd, hwnd) << c.what;
      DispatchMessageW(&msg);
    }
    c.validate(hwnd);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << c.what;
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowTest, HiddenWindowsAreNotPaintedUntilShown) {
  const HWND parent = Create(0);
  const HWND child = Create(WS_CHILD | WS_VISIBLE, parent, 1, L"", RECT{0, 0, 20, 20});
  InvalidateRect(parent, nullptr, TRUE);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_FALSE(StateOf(parent)->visible);

  EXPECT_FALSE(ShowWindow(parent, SW_SHOWNORMAL)) << "was hidden";
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(StateOf(parent)->visible);
  const std::vector<MSG> painted = DrainAndDispatch();
  ASSERT_EQ(Numbers(painted), (std::vector<UINT>{WM_PAINT, WM_PAINT}));
  EXPECT_EQ(painted[0].hwnd, parent);
  EXPECT_EQ(painted[1].hwnd, child);

  EXPECT_TRUE(ShowWindow(parent, SW_HIDE)) << "was visible";
  EXPECT_FALSE(IsWindowVisible(parent));
  EXPECT_FALSE(StateOf(parent)->visible);
  EXPECT_TRUE(StateOf(child)->visible) << "the child keeps its own style";
}

TEST_F(WindowTest, UpdateWindowPaintsAtOnceOnlyAnInvalidWindow) {
  bool validate = false;
  Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    if (validate) ValidateRect(hwnd, nullptr);
    return 0;
  });
  const HWND hwnd = Create(WS_VISIBLE);
  // A procedure with nothing to paint yet leaves the window invalid for the loop.
  ASSERT_TRUE(UpdateWindow(hwnd));
  EXPECT_EQ(LoggedFor(hwnd, {WM_PAINT}).size(), 1u);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);

  validate = true;
  UpdateWindow(hwnd);
  UpdateWindow(hwnd);
  EXPECT_EQ(LoggedFor(hwnd, {WM_PAINT}).size(), 2u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowTest, QuitEndsTheLoopAfterThePostedMessages) {
  const HWND hwnd = Create(0);
  PostMessageW(hwnd, kA, 0, 0);
  PostQuitMessage(7);
  PostMessageW(hwnd, kB, 0, 0);
  std::vector<UINT> received;
  MSG msg;
  BOOL result;
  while ((result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    received.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(received, (std::vector<UINT>{kA, kB}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "the quit message was taken";
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST_F(WindowTest, FindWindowLooksAtTopLevelWindowsOnly) {
  const HWND first = Create(0, nullptr, 0, L"Scorelane");
  const HWND other = Create(0, nullptr, 0, L"Other", RECT{0, 0, 10, 10}, kOtherClass);
  Create(WS_CHILD, other, 1, L"Child");
  const HWND later = Create(0, nullptr, 0, L"Scorelane");
  struct Case {
    const wchar_t* className;
    const wchar_t* title;
    HWND expected;
  };
  const std::vector<Case> cases = {
      {kClass, L"Scorelane", first},        {nullptr, L"SCORELANE", first},
      {L"sltestwindow", nullptr, first},    {kOtherClass, nullptr, other},
      {nullptr, L"Child", nullptr},         {kClass, L"Other", nullptr},
      {L"SlNoSuchClass", nullptr, nullptr}, {nullptr, L"Scorelan", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindWindowW(c.className, c.title), c.expected)
        << (c.className ? c.className : L"-") << " / " << (c.title ? c.title : L"-");
  }
  DestroyWindow(first);
  EXPECT_EQ(FindWindowW(kClass, L"Scorelane"), later);
}

TEST_F(WindowTest, FocusMovesWithKillFocusAndSetFocus) {
  const HWND a = Create(0);
  const HWND b = Create(0);
  ASSERT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(SetFocus(b), b) << "no change, no messages";
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(platform::headless::FocusWindow(), b);

  const auto kills = Logged(WM_KILLFOCUS);
  const auto sets = Logged(WM_SETFOCUS);
  ASSERT_EQ(kills.size(), 1u);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(kills[0].hwnd, a);
  EXPECT_EQ(kills[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(sets[0].hwnd, a);
  EXPECT_EQ(sets[0].wParam, 0u);
  EXPECT_EQ(sets[1].hwnd, b);
  EXPECT_EQ(sets[1].wParam, reinterpret_cast<WPARAM>(a));

  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(platform::headless::FocusWindow(), nullptr);
}

TEST_F(WindowTest, ForegroundIsTheTopLevelWindowOfTheGivenOne) {
  const HWND top = Create(0);
  const HWND child = Create(WS_CHILD, top, 1);
  // The lowest bit asks for owned windows to come forward too; it names the same window.
  const HWND flagged = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(child) | 1);
  ASSERT_TRUE(SetForegroundWindow(flagged));
  EXPECT_EQ(GetForegroundWindow(), top);
  EXPECT_EQ(platform::headless::ForegroundWindow(), top);
  DestroyWindow(top);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(platform::headless::ForegroundWindow(), nullptr);
}

TEST_F(WindowTest, DeviceContextsNameTheirWindowAndAreReleasedOnce) {
  const HWND hwnd = Create(0);
  const HWND other = Create(0);
  const HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  EXPECT_EQ(ReleaseDC(other, dc), 0) << "not other's";
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(ReleaseDC(hwnd, dc), 0) << "already released";
  EXPECT_EQ(StateOf(hwnd)->paints, 1);

  const HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(WindowFromDC(screen), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

  PAINTSTRUCT paint;
  const HDC painting = BeginPaint(hwnd, &paint);
  EXPECT_EQ(WindowFromDC(painting), hwnd);
  EXPECT_TRUE(EndPaint(hwnd, &paint));
  EXPECT_EQ(WindowFromDC(painting), nullptr);
}

}  // namespace
}  // namespace sltest
