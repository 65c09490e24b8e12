#include "app/done_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/headless/message_pump.h"
#include "platform/window.h"

namespace {

constexpr UINT kLook = WM_USER + 70;
constexpr UINT kGiveUp = WM_USER + 71;
constexpr INT_PTR kGivenUp = 99;
constexpr wchar_t kCaption[] = L"Done dialog";

// What the owner saw of the dialog when its message came, which the dialog's own loop delivers,
// and the commands it then sent the dialog, as the user would.
struct Look {
  HWND dialog = nullptr;
  bool up = false;
  RECT rect{};
  std::vector<WPARAM> commands;
};

Look& TheLook() {
  static Look look;
  return look;
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Look& look = TheLook();
  if (message == kGiveUp) {
    // Behind the commands: ends the dialog they left up, so that a fault fails rather than hangs.
    // Handles are never given out twice, so a later dialog is never this one.
    if (IsWindow(look.dialog)) EndDialog(look.dialog, kGivenUp);
    return 0;
  }
  if (message != kLook) return DefWindowProcW(hwnd, message, wParam, lParam);
  look.dialog = FindWindowW(kDialogClassName, kCaption);
  look.up = look.dialog != nullptr && IsWindowVisible(look.dialog);
  if (look.dialog == nullptr) return 0;
  GetWindowRect(look.dialog, &look.rect);
  for (WPARAM command : look.commands)
    PostMessageW(look.dialog, WM_COMMAND, command, 0);
  PostMessageW(hwnd, kGiveUp, 0, 0);
  return 0;
}

class DoneDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = L"done_dialog_owner";
    RegisterClassW(&windowClass);
    owner_ = CreateWindowExW(0, L"done_dialog_owner", L"", WS_VISIBLE, 0, 0, 480, 588, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    // A small dialog at 10, 20: the procedure is what makes it cover the screen.
    dialog_.caption = kCaption;
    dialog_.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    dialog_.x = 10;
    dialog_.y = 20;
    dialog_.cx = 100;
    dialog_.cy = 40;
  }

  void TearDown() override {
    DestroyWindow(owner_);
    platform::headless::RunQueuedMessages(platform::headless::AtQuit::kContinue);
  }

  HWND owner_ = nullptr;
  platform::DialogTemplate dialog_;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct CloseCase {
  const char* name;
  std::vector<WPARAM> commands;  // sent in this order while the dialog is up
  INT_PTR result;
};

TEST_F(DoneDialogTest, CoversTheScreenAndEndsWithDoneOrEscapeOnly) {
  constexpr WPARAM kOtherCommand = 1000;
  const std::vector<CloseCase> cases = {
      {"done or return", {IDOK}, 1},
      {"escape", {IDCANCEL}, 2},
      {"another command first", {kOtherCommand, IDOK}, 1},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TheLook() = Look{};
    TheLook().commands = c.commands;
    PostMessageW(owner_, kLook, 0, 0);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &dialog_, owner_, DoneDialogProc, 0), c.result);
    EXPECT_TRUE(TheLook().up);
    // Between the top bar and the menu bar of the 480 x 640 screen.
    EXPECT_TRUE(SameRect(TheLook().rect, RECT{0, 52, 480, 640 - 52}));
    EXPECT_EQ(FindWindowW(kDialogClassName, kCaption), nullptr);
  }
}

}  // namespace
