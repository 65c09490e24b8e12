#include "app/done_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/resources.h"
#include "platform/window.h"
#include "tests/platform/window_test_support.h"

namespace {

class DoneDialogTest : public sltest::WindowTest {};

constexpr UINT kLook = WM_USER + 70;
constexpr UINT kGiveUp = WM_USER + 71;
constexpr INT_PTR kGivenUp = 99;
constexpr wchar_t kCaption[] = L"Done dialog";

struct CloseCase {
  const char* name;
  std::vector<WPARAM> commands;  // sent in this order while the dialog is up
  INT_PTR result;
};

// An owner on the test's thread looks at the dialog when its message comes, which the dialog's
// own loop delivers, and then sends it the case's commands, as the user would.
TEST_F(DoneDialogTest, CoversTheScreenAndEndsWithDoneOrEscapeOnly) {
  constexpr WPARAM kOtherCommand = 1000;
  const std::vector<CloseCase> cases = {
      {"done or return", {IDOK}, 1},
      {"escape", {IDCANCEL}, 2},
      {"another command first", {kOtherCommand, IDOK}, 1},
  };
  // A small dialog at 10, 20: the procedure is what makes it cover the screen.
  platform::DialogTemplate small;
  small.caption = kCaption;
  small.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  small.x = 10;
  small.y = 20;
  small.cx = 100;
  small.cy = 40;
  const HWND owner = Create(WS_VISIBLE, nullptr, 0, L"", RECT{0, 0, 480, 588});
  ValidateRect(owner, nullptr);
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND dialog = nullptr;
    bool up = false;
    RECT rect{};
    Handle([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == kGiveUp) {
        // Behind the commands: ends the dialog they left up, so that a fault fails rather than
        // hangs. Handles are never given out twice, so a later dialog is never this one.
        if (IsWindow(dialog)) EndDialog(dialog, kGivenUp);
        return 0;
      }
      if (message != kLook) return std::nullopt;
      dialog = FindWindowW(kDialogClassName, kCaption);
      up = dialog != nullptr && IsWindowVisible(dialog);
      if (dialog == nullptr) return 0;
      GetWindowRect(dialog, &rect);
      for (WPARAM command : c.commands)
        PostMessageW(dialog, WM_COMMAND, command, 0);
      PostMessageW(hwnd, kGiveUp, 0, 0);
      return 0;
    });
    PostMessageW(owner, kLook, 0, 0);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &small, owner, DoneDialogProc, 0), c.result);
    EXPECT_TRUE(up);
    // Between the top bar and the menu bar of the 480 x 640 screen.
    EXPECT_EQ(rect, (RECT{0, 52, 480, 640 - 52}));
    EXPECT_FALSE(IsWindow(dialog));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
  }
}

}  // namespace
