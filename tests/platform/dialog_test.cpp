/*
 * Runs modal dialogs on a headless display and checks how they are laid out, how they end and what
 * result the caller gets. A test stores a lambda in Script, and Run blocks in
 * DialogBoxIndirectParamW while ScriptedDialogProc forwards the dialog's messages to that lambda.
 * Work that has to wait for the dialog's own loop is posted as kLater during WM_INITDIALOG and
 * done when the loop delivers it. A script has to bring about EndDialog, a quit or the owner's
 * destruction, or Run does not return.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/common_controls.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/message_pump.h"
#include "platform/keyboard.h"

namespace {

constexpr UINT kLater = WM_USER + 50;
constexpr int kTextId = 7;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the test's dialog procedure does; it answers FALSE to what the script leaves alone.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Script() {
  // The dialog procedure is a plain function and cannot capture, so a test's lambda reaches it
  // through this shared slot.
  static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> script;
  return script;
}

INT_PTR ScriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calling an empty std::function throws, so with no script set the answer is FALSE.
  return Script() ? Script()(dialog, message, wParam, lParam) : FALSE;
}

// Messages the owner got, and whether a dialog was up when each came.
struct OwnerMessage {
  UINT message = 0;
  bool duringDialog = false;
};

std::vector<OwnerMessage>& OwnerLog() {
  static std::vector<OwnerMessage> log;
  return log;
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLater) {
    // The lookup by class name finds a window while a dialog is up, which tells whether the
    // message came before the dialog ended.
    OwnerLog().push_back({message, FindWindowW(kDialogClassName, nullptr) != nullptr});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An owner at the screen's origin and a small dialog template: 100 x 40 units at 10, 20, with
// one text control at 5, 6, 30 x 8 units.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = L"dialog_test_owner";
    RegisterClassW(&windowClass);
    owner_ = CreateWindowExW(0, L"dialog_test_owner", L"", WS_VISIBLE, 0, 0, 480, 588, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    // A visible window starts with its client area due for painting; validating it keeps that
    // paint request out of the loops under test.
    ValidateRect(owner_, nullptr);
    OwnerLog().clear();
    dialog_.caption = L"Test dialog";
    dialog_.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    dialog_.exStyle = WS_EX_CAPTIONOKBTN;
    dialog_.x = 10;
    dialog_.y = 20;
    dialog_.cx = 100;
    dialog_.cy = 40;
    dialog_.items = {{kStaticClassName, L"Hello", WS_VISIBLE | SS_LEFT, kTextId, 5, 6, 30, 8}};
  }

  void TearDown() override {
    // Cleared before the window goes, since the lambda refers to locals of a test body that has
    // already returned.
    Script() = nullptr;
    DestroyWindow(owner_);
    // The queue outlives the fixture, so what is left in it is run here rather than in the next
    // test.
    platform::headless::RunQueuedMessages(platform::headless::AtQuit::kContinue);
  }

  // Blocks until the dialog is gone. The result is the value given to EndDialog, or 0 when a quit
  // or the owner's destruction ended the dialog.
  INT_PTR Run(LPARAM initParam = 0) {
    return DialogBoxIndirectParamW(nullptr, &dialog_, owner_, ScriptedDialogProc, initParam);
  }

  HWND owner_ = nullptr;
  platform::DialogTemplate dialog_;
};

TEST_F(DialogTest, DialogIsBuiltInPixelsOfTheScreenAndEndsWithItsResult) {
  HWND seen = nullptr;
  LPARAM initParam = 0;
  bool shownAtInit = true;
  RECT dialogRect{};
  RECT textRect{};
  std::optional<platform::headless::WindowState> text;
  Script() = [&](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      seen = dialog;
      initParam = lParam;
      shownAtInit = IsWindowVisible(dialog) != FALSE;
      // The owner keeps getting its messages while the dialog runs its own loop.
      PostMessageW(owner_, kLater, 0, 0);
      PostMessageW(dialog, kLater, 0, 0);
      return TRUE;
    }
    if (message == kLater) {
      GetWindowRect(dialog, &dialogRect);
      const HWND control = platform::headless::FindChild(dialog, kStaticClassName);
      GetWindowRect(control, &textRect);
      // Taken while the control exists; it goes with the dialog, before the checks after Run.
      text = platform::headless::StateOf(control);
      EXPECT_TRUE(IsWindowVisible(dialog));
      EndDialog(dialog, 42);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(Run(1234), 42);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(initParam, 1234);
  EXPECT_FALSE(shownAtInit);
  EXPECT_FALSE(IsWindow(seen));

  // 480 pixels wide: a unit is 3 pixels across and 3.25 down.
  EXPECT_TRUE(SameRect(dialogRect, RECT{30, 65, 330, 195}));
  // Inside the dialog, 5 x 3 = 15 and 6 x 3.25 = 19.5, which is cut to 19. The far edges are 35 x
  // 3 = 105 and 14 x 3.25 = 45.5, cut to 45.
  EXPECT_TRUE(SameRect(textRect, RECT{30 + 15, 65 + 19, 30 + 105, 65 + 45}));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, L"Hello");
  EXPECT_EQ(text->controlId, kTextId);

  ASSERT_EQ(OwnerLog().size(), 1u);
  EXPECT_TRUE(OwnerLog()[0].duringDialog);
}

TEST_F(DialogTest, FullScreenDialogCoversTheScreenBetweenTopAndMenuBar) {
  RECT r{};
  Script() = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    SHINITDLGINFO info;
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    EXPECT_TRUE(SHInitDialog(&info));
    // Read before the procedure returns, so the new size must be in force as soon as SHInitDialog
    // is done.
    GetWindowRect(dialog, &r);
    EndDialog(dialog, 1);
    return TRUE;
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(SameRect(r, RECT{0, 52, 480, 640 - 52}));

  // The owner is a live window but not a dialog, so the call must refuse it, as it must a null
  // pointer.
  SHINITDLGINFO notADialog;
  notADialog.dwMask = SHIDIM_FLAGS;
  notADialog.hDlg = owner_;
  notADialog.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
  EXPECT_FALSE(SHInitDialog(&notADialog));
  EXPECT_FALSE(SHInitDialog(nullptr));
}

TEST_F(DialogTest, AnUnhandledCloseLeavesTheDialogUp) {
  bool aliveAfterClose = false;
  Script() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      PostMessageW(dialog, WM_CLOSE, 0, 0);
      // Queued behind WM_CLOSE, so by the time it arrives the close has been dealt with and the
      // window can be checked.
      PostMessageW(dialog, kLater, 0, 0);
      return TRUE;
    }
    if (message == kLater) {
      aliveAfterClose = IsWindow(dialog) != FALSE;
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      EndDialog(dialog, 1);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(aliveAfterClose);
}

TEST_F(DialogTest, QuitMessageEndsTheDialogAndStillReachesTheMainLoop) {
  HWND seen = nullptr;
  Script() = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    seen = dialog;
    PostQuitMessage(5);
    return TRUE;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(IsWindow(seen));
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT. The quit has already ended the dialog's loop, yet it must
  // still be found here with its exit code of 5.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DialogTest, DestroyingTheOwnerEndsTheDialog) {
  HWND seen = nullptr;
  Script() = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      seen = dialog;
      PostMessageW(dialog, kLater, 0, 0);
      return TRUE;
    }
    if (message == kLater) {
      // The dialog is owned by this window and goes with it, without an EndDialog, so Run gives 0.
      DestroyWindow(owner_);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_FALSE(IsWindow(owner_));
}

TEST_F(DialogTest, EndDialogFromInitialisationSkipsTheLoop) {
  Script() = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 9);
    return FALSE;
  };
  // Nothing is queued: a loop that ran would wait for ever.
  EXPECT_EQ(Run(), 9);
  EXPECT_EQ(FindWindowW(kDialogClassName, nullptr), nullptr);
  // A null template gives -1, which differs from the 0 of a dialog that was ended from outside.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner_, ScriptedDialogProc, 0), -1);
  EXPECT_FALSE(EndDialog(owner_, 1));
}

struct DialogKeyCase {
  const char* name;
  int key;
  bool toControl;  // the key went to the dialog's text control rather than to the dialog
  // Empty when the key gives no command; the test then expects 99, the result kLater ends the
  // dialog with.
  std::vector<WPARAM> commands;  // what the procedure was told
};

TEST_F(DialogTest, ReturnIsTheDialogsOkAndEscapeItsCancel) {
  const std::vector<DialogKeyCase> cases = {
      {"return", VK_RETURN, false, {IDOK}},
      {"escape", VK_ESCAPE, false, {IDCANCEL}},
      {"escape_in_a_control", VK_ESCAPE, true, {IDCANCEL}},
      {"another_key", 'A', false, {}},
  };
  for (const DialogKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WPARAM> commands;
    Script() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) {
        const HWND target =
            c.toControl ? platform::headless::FindChild(dialog, kStaticClassName) : dialog;
        PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(c.key), 1);
        // Behind the key: ends the dialog when the key did not.
        PostMessageW(dialog, kLater, 0, 0);
        return TRUE;
      }
      if (message == WM_COMMAND) {
        commands.push_back(wParam);
        // The command becomes the result, so Run and the recorded list must agree on what the key
        // meant.
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
      }
      if (message == kLater) {
        EndDialog(dialog, 99);
        return TRUE;
      }
      return FALSE;
    };
    const INT_PTR expected = c.commands.empty() ? 99 : static_cast<INT_PTR>(c.commands.front());
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(commands, c.commands);
  }
}

}  // namespace
