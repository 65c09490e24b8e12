/*
 * Tests the program's shortcuts, strings and icons, which are looked up by number in its resource
 * table. The fixture installs that table and creates a window whose procedure records commands;
 * the shortcut tests set the modifier keys, pass a key message to TranslateAcceleratorW and look
 * at what was recorded. The recorded list and the keyboard state outlast a single test, so the
 * list is cleared in SetUp and the modifiers are released in TearDown.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/program_path.h"
#include "resources/program_resources.h"

namespace {

// Collects the WM_COMMAND messages that reach the window.
std::vector<WPARAM>& Commands() {
  static std::vector<WPARAM> commands;
  return commands;
}

// Recorded commands still go on to the default procedure, like the other messages.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) Commands().push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramResources(ScorelaneResources());
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = L"resources_test";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, L"resources_test", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // Comes last, so that nothing recorded while the window was being created counts for the test.
    Commands().clear();
  }

  // Also runs after a failed assertion, when a test may have left a modifier down that would
  // change the shortcuts of the next one.
  void TearDown() override {
    for (int key : {VK_CONTROL, VK_SHIFT, VK_MENU})
      platform::SetKeyDown(key, false);
    DestroyWindow(window_);
    platform::SetExecutablePathForTesting(std::nullopt);
  }

  HWND window_ = nullptr;
};

struct ShortcutCase {
  const char* name;
  UINT message;
  WPARAM key;
  // The modifiers held down while the message is translated, released again before the result is
  // checked.
  std::vector<int> held;
  int command;  // 0: no command
};

TEST_F(ResourcesTest, ShortcutsMatchTheirKeyAndExactlyTheirModifiers) {
  // Most shortcuts are paired with near misses, such as one modifier too many or too few, or a
  // message that is no key press. Alt with a letter gives the first mnemonic command plus the
  // letter's place counted from A, so F gives 5.
  const std::vector<ShortcutCase> cases = {
      {"ctrl_q", WM_KEYDOWN, 'Q', {VK_CONTROL}, IDM_QUIT},
      {"ctrl_a", WM_KEYDOWN, 'A', {VK_CONTROL}, IDM_SELECT_ALL},
      {"ctrl_q_as_system_key", WM_SYSKEYDOWN, 'Q', {VK_CONTROL}, IDM_QUIT},
      {"plain_q", WM_KEYDOWN, 'Q', {}, 0},
      {"ctrl_shift_q", WM_KEYDOWN, 'Q', {VK_CONTROL, VK_SHIFT}, 0},
      {"ctrl_alt_q", WM_KEYDOWN, 'Q', {VK_CONTROL, VK_MENU}, 0},
      {"ctrl_q_released", WM_KEYUP, 'Q', {VK_CONTROL}, 0},
      {"ctrl_q_as_character", WM_CHAR, 'Q', {VK_CONTROL}, 0},
      // A lower-case letter is not a key code of a letter (0x71 is F2).
      {"ctrl_lower_q", WM_KEYDOWN, 'q', {VK_CONTROL}, 0},
      {"ctrl_w", WM_KEYDOWN, 'W', {VK_CONTROL}, 0},
      {"backspace", WM_KEYDOWN, VK_BACK, {}, IDM_BACK_KEY},
      {"ctrl_backspace", WM_KEYDOWN, VK_BACK, {VK_CONTROL}, 0},
      {"alt_left", WM_KEYDOWN, VK_LEFT, {VK_MENU}, IDM_BACK_KEY},
      {"left", WM_KEYDOWN, VK_LEFT, {}, 0},
      {"f5", WM_KEYDOWN, VK_F5, {}, IDM_SHOW_AGAIN_KEY},
      {"alt_a", WM_KEYDOWN, 'A', {VK_MENU}, IDM_MNEMONIC_KEY_FIRST},
      {"alt_f", WM_SYSKEYDOWN, 'F', {VK_MENU}, IDM_MNEMONIC_KEY_FIRST + 5},
      {"alt_z", WM_KEYDOWN, 'Z', {VK_MENU}, IDM_MNEMONIC_KEY_LAST},
      {"alt_shift_f", WM_KEYDOWN, 'F', {VK_MENU, VK_SHIFT}, 0},
  };
  const HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Commands().clear();
    for (int key : c.held)
      platform::SetKeyDown(key, true);
    MSG msg;
    msg.hwnd = window_;
    msg.message = c.message;
    msg.wParam = c.key;
    const int translated = TranslateAcceleratorW(window_, table, &msg);
    for (int key : c.held)
      platform::SetKeyDown(key, false);
    if (c.command == 0) {
      EXPECT_EQ(translated, 0);
      EXPECT_TRUE(Commands().empty());
    } else {
      EXPECT_NE(translated, 0);
      // The high word 1 marks a command from a shortcut.
      EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(c.command) | (1u << 16)});
    }
  }
}

// A key message that carries its modifiers is matched against them, whatever is held when it is
// read: the key may have waited while the modifier was let go, or pressed.
TEST_F(ResourcesTest, AKeyMessagesOwnModifiersOutweighTheKeyboardOfTheMoment) {
  const HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG msg;
  msg.hwnd = window_;
  msg.message = WM_KEYDOWN;
  msg.wParam = 'Q';
  // The 1 is the repeat count of an ordinary key message; the modifiers are combined with it in
  // the same field. Control is not held on the keyboard here, so the match comes from the message.
  msg.lParam = 1 | platform::KeyMessageModifiers(true, false, false);
  EXPECT_NE(TranslateAcceleratorW(window_, table, &msg), 0);

  platform::SetKeyDown(VK_CONTROL, true);
  // The reverse: Control is down now, but the message says that no modifier was, so there is no
  // match.
  msg.lParam = 1 | platform::KeyMessageModifiers(false, false, false);
  EXPECT_EQ(TranslateAcceleratorW(window_, table, &msg), 0);
  msg.lParam = 1;  // nothing known: the keyboard of the moment
  EXPECT_NE(TranslateAcceleratorW(window_, table, &msg), 0);
  platform::SetKeyDown(VK_CONTROL, false);
  // The first and the third message gave a command, the second did not.
  EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(ResourcesTest, ShortcutsNeedATableAndALiveWindow) {
  const HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS)), table);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(77)), nullptr);
  // With Control held, this message would match the table, so the refusals below come from the
  // missing table, message or window.
  platform::SetKeyDown(VK_CONTROL, true);
  MSG msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = 'Q';
  EXPECT_EQ(TranslateAcceleratorW(window_, nullptr, &msg), 0);
  EXPECT_EQ(TranslateAcceleratorW(window_, table, nullptr), 0);
  DestroyWindow(window_);
  EXPECT_EQ(TranslateAcceleratorW(window_, table, &msg), 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ResourcesTest, StringsAreCopiedWithinTheBuffer) {
  wchar_t buffer[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
  // Six places hold the five letters and the NUL; the result does not count the NUL.
  EXPECT_EQ(LoadStringW(nullptr, IDS_WINDOW_CLASS, buffer, 6), 5);
  EXPECT_EQ(std::wstring(buffer), L"SCORE");
  // A single place has room for the NUL alone, so the text is empty and the count is 0.
  EXPECT_EQ(LoadStringW(nullptr, IDS_APP_TITLE, buffer, 1), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(LoadStringW(nullptr, 12345, buffer, 6), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(LoadStringW(nullptr, IDS_APP_TITLE, nullptr, 6), 0);

  wchar_t title[100];
  EXPECT_EQ(LoadStringW(nullptr, IDS_APP_TITLE, title, 100), 9);
  EXPECT_EQ(std::wstring(title), L"Scorelane");
}

// The buffer's last place is the NUL's: a buffer of the text's length plus one holds it whole,
// one place less cuts the last character, and nothing is written past the buffer.
TEST_F(ResourcesTest, StringsFillTheBufferUpToItsLastPlace) {
  struct Case {
    int room;
    int copied;
    std::wstring text;
  };
  const std::vector<Case> cases = {
      {11, 9, L"Scorelane"}, {10, 9, L"Scorelane"}, {9, 8, L"Scorelan"}, {2, 1, L"S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    // One place more than the call is told about, filled with a mark. With room 9, "Scorelan"
    // takes places 0 to 7 and the NUL place 8, and the mark in place 9 must survive.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(c.room) + 1, L'#');
    EXPECT_EQ(LoadStringW(nullptr, IDS_APP_TITLE, buffer.data(), c.room), c.copied);
    EXPECT_EQ(std::wstring(buffer.data()), c.text);
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.room)], L'#') << "written past the buffer";
  }
}

TEST_F(ResourcesTest, IconsMapBackToTheirNumberAndFileBesideTheProgram) {
  const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_SCORELANE));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(platform::IconNumber(icon), IDI_SCORELANE);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(102)), nullptr);
  EXPECT_EQ(platform::IconNumber(nullptr), 0u);
  // A made-up handle is not taken for an icon, even though it is not null.
  EXPECT_EQ(platform::IconNumber(reinterpret_cast<HICON>(std::uintptr_t{101})), 0u);

  // The image is looked for in the images folder next to the executable, so a fixed program path
  // makes the result predictable. A number without an icon gives an empty path.
  platform::SetExecutablePathForTesting(L"/opt/scorelane/scorelane");
  EXPECT_EQ(platform::IconFilePath(IDI_SCORELANE), L"/opt/scorelane/images/scorelane.png");
  EXPECT_EQ(platform::IconFilePath(102), L"");
}

}  // namespace
