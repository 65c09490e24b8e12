/*
 * Checks menu bars end to end on the headless display: bars are made from a resource template,
 * changed through toolbar messages, and read back from both the bar and the display. The fixture
 * installs the template first, then creates an owner window and asks for a bar belonging to it, so
 * window tests start from the same two buttons. Commands travel through the message queue to the
 * owner's procedure, which records them in a list shared by the tests; nothing shows up there
 * until the queue is pumped. The label tests work on plain strings and need no window.
 */
#include "platform/menu_bar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/headless/message_pump.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform {

// Lives in the platform namespace, as does PrintTo, so that argument-dependent lookup finds it
// when vectors of buttons are compared inside GoogleTest.
bool operator==(const MenuBarButton& a, const MenuBarButton& b) {
  return a.command == b.command && a.label == b.label && a.popup == b.popup &&
         a.enabled == b.enabled && a.hidden == b.hidden;
}

void PrintTo(const MenuBarButton& b, std::ostream* out) {
  *out << "{" << b.command << ", \"" << platform::ToUtf8(b.label) << "\", " << b.popup << ", "
       << (b.enabled ? "enabled" : "disabled") << (b.hidden ? ", hidden" : "") << "}";
}

}  // namespace platform

namespace {

using platform::MenuBarButton;

constexpr UINT kBarTemplate = 7;

// Static because a window procedure has no access to the fixture. The list therefore outlives each
// test, and SetUp must empty it.
std::vector<MSG>& OwnerMessages() {
  static std::vector<MSG> messages;
  return messages;
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) OwnerMessages().push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An owner window and a bar made from a template of one hidden and one plain button.
class MenuBarTest : public ::testing::Test {
 protected:
  // The order matters: the template must be in the program's resources, and the owner must exist,
  // before the bar is requested.
  void SetUp() override {
    platform::ResourceTable table;
    table.strings = {{50, L"1"}, {51, L"Go"}};
    platform::MenuBarTemplate bar;
    bar.menuItems = {L"1"};
    // The second field picks the label from the string table: 50 gives "1" and 51 gives "Go".
    // State 0 lacks TBSTATE_ENABLED, so "Go" starts out disabled but visible.
    bar.buttons = {{40021, 50, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_AUTOSIZE, 0},
                   {77, 51, 0, TBSTYLE_BUTTON, -1}};
    table.menuBars = {{kBarTemplate, bar}};
    platform::SetProgramResources(table);

    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = L"menu_bar_test_owner";
    // The result goes unchecked because the class stays registered between tests in one process;
    // the assertion on the owner window catches a real failure.
    RegisterClassW(&windowClass);
    // Top 52 plus height 536 ends at 588, exactly where the 52-high bar begins on a 640-high
    // screen.
    owner_ = CreateWindowExW(0, L"menu_bar_test_owner", L"", WS_VISIBLE, 0, 52, 480, 536, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    ValidateRect(owner_, nullptr);
    OwnerMessages().clear();

    SHMENUBARINFO info;
    info.cbSize = 32;
    info.hwndParent = owner_;
    info.nToolBarId = kBarTemplate;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    bar_ = info.hwndMB;
    ASSERT_NE(bar_, nullptr);
  }

  void TearDown() override {
    DestroyWindow(owner_);
    // Drains what is still queued so that it cannot run during the next test.
    Pump();
  }

  static void Pump() { platform::headless::RunQueuedMessages(); }

  // The row the display was last told, which must be the bar's own.
  std::vector<MenuBarButton> Shown() const {
    const auto state = platform::headless::StateOf(bar_);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a missing state is
    // recorded as a failure and an empty row is returned.
    EXPECT_TRUE(state.has_value());
    if (!state) return {};
    EXPECT_EQ(state->buttons, platform::MenuBarButtons(bar_));
    return state->buttons;
  }

  // Sends the button as a toolbar client would, with the label's address in iString and the
  // popup's handle in dwData. The popup is passed whatever the style, which lets a test show that
  // a plain button ignores it.
  LRESULT Insert(WPARAM index, const wchar_t* label, int command, BYTE style, HMENU popup) {
    TBBUTTON button;
    button.iBitmap = I_IMAGENONE;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = style;
    button.dwData = reinterpret_cast<DWORD_PTR>(popup);
    button.iString = reinterpret_cast<INT_PTR>(label);
    return SendMessageW(bar_, TB_INSERTBUTTON, index, reinterpret_cast<LPARAM>(&button));
  }

  HWND owner_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(MenuBarTest, BarLiesAcrossTheFootOfTheScreenOwnedByItsWindow) {
  const auto state = platform::headless::StateOf(bar_);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->className, kMenuBarClassName);
  EXPECT_EQ(state->parent, owner_);
  EXPECT_TRUE(state->visible);
  RECT r;
  ASSERT_TRUE(GetWindowRect(bar_, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 640 - 52);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.bottom, 640);
  RECT client;
  ASSERT_TRUE(GetClientRect(bar_, &client));
  EXPECT_EQ(client.bottom - client.top, 52);

  const std::vector<MenuBarButton> expected = {{40021, L"1", nullptr, true, true},
                                               {77, L"Go", nullptr, false, false}};
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(SendMessageW(bar_, TB_BUTTONCOUNT, 0, 0), 2);
}

TEST_F(MenuBarTest, BarNeedsAWindowAndATemplate) {
  SHMENUBARINFO noParent;
  noParent.nToolBarId = kBarTemplate;
  EXPECT_FALSE(SHCreateMenuBar(&noParent));
  EXPECT_EQ(noParent.hwndMB, nullptr);

  SHMENUBARINFO noTemplate;
  noTemplate.hwndParent = owner_;
  // The fixture's table holds only template 7, so this lookup finds nothing although the parent is
  // valid.
  noTemplate.nToolBarId = 108;
  EXPECT_FALSE(SHCreateMenuBar(&noTemplate));
  EXPECT_EQ(noTemplate.hwndMB, nullptr);
  EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(MenuBarTest, InsertedButtonsKeepTheirOwnLabelAndGoWhereTheIndexSays) {
  const HMENU popup = CreatePopupMenu();
  std::wstring label = L"File";
  // Index 9 lies past the two existing buttons, so the new one is appended; index 0 below puts its
  // button in front of the others.
  EXPECT_TRUE(Insert(9, label.c_str(), 26881, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, popup));
  label = L"Front";  // the bar copied the text before
  EXPECT_TRUE(Insert(0, label.c_str(), 300, TBSTYLE_AUTOSIZE, popup));
  label = L"XXXXX";

  // A popup belongs only to a drop-down button.
  const std::vector<MenuBarButton> expected = {{300, L"Front", nullptr, true, false},
                                               {40021, L"1", nullptr, true, true},
                                               {77, L"Go", nullptr, false, false},
                                               {26881, L"File", popup, true, false}};
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(SendMessageW(bar_, TB_BUTTONCOUNT, 0, 0), 4);
  EXPECT_FALSE(SendMessageW(bar_, TB_INSERTBUTTON, 0, 0));
}

TEST_F(MenuBarTest, PopupsKeepTheirItemsInOrder) {
  const HMENU popup = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuW(popup, MF_STRING, 110, L"About"));
  EXPECT_TRUE(AppendMenuW(popup, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuW(popup, MF_STRING, 40008, L"Exit"));
  const std::vector<platform::MenuItem> items = platform::MenuItems(popup);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 110u);
  EXPECT_EQ(items[0].text, L"About");
  EXPECT_FALSE(items[0].separator);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].id, 40008u);
  EXPECT_EQ(items[2].text, L"Exit");

  // The handle is deliberately used after destruction: it must read as empty, refuse new items and
  // fail a second destroy.
  EXPECT_TRUE(DestroyMenu(popup));
  EXPECT_TRUE(platform::MenuItems(popup).empty());
  EXPECT_FALSE(AppendMenuW(popup, MF_STRING, 1, L"late"));
  EXPECT_FALSE(DestroyMenu(popup));
}

TEST_F(MenuBarTest, AChoicePostsTheCommandToTheOwner) {
  // No button or popup item here carries 123, so the command is posted without being looked up in
  // the bar.
  EXPECT_TRUE(platform::ChooseMenuCommand(bar_, 123));
  // Posted: it arrives only when the owner's thread gets to it.
  EXPECT_TRUE(OwnerMessages().empty());
  Pump();
  ASSERT_EQ(OwnerMessages().size(), 1u);
  EXPECT_EQ(OwnerMessages()[0].hwnd, owner_);
  EXPECT_EQ(OwnerMessages()[0].wParam, 123u);
  EXPECT_EQ(OwnerMessages()[0].lParam, 0);

  EXPECT_FALSE(platform::ChooseMenuCommand(owner_, 123));
}

TEST_F(MenuBarTest, BarAndItsPopupsGoWithTheOwner) {
  const HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 110, L"About");
  // Attaching the popup to a button ties its life to the bar, which is why its items are gone once
  // the owner is destroyed.
  Insert(2, L"File", 26881, TBSTYLE_DROPDOWN, popup);
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(bar_));
  EXPECT_FALSE(platform::headless::StateOf(bar_).has_value());
  EXPECT_TRUE(platform::MenuBarButtons(bar_).empty());
  EXPECT_TRUE(platform::MenuItems(popup).empty());
  EXPECT_FALSE(platform::ChooseMenuCommand(bar_, 110));
}

}  // namespace

struct MnemonicCase {
  std::wstring label;
  std::wstring shown;
  // Upper case whatever the label's own case, or 0 when the label marks no letter.
  wchar_t mnemonic;
};

// Pairs are consumed from the left: in "&& &x" the first two give a literal "&", then "&x" marks
// X, leaving "& x". A final "&" has nothing to mark and stays visible.
TEST(MenuBarLabelTest, AnAmpersandMarksTheMnemonicAndTwoShowOne) {
  const std::vector<MnemonicCase> cases = {
      {L"&File", L"File", L'F'},
      {L"S&tatistik", L"Statistik", L'T'},
      {L"Tables && Stats", L"Tables & Stats", 0},
      {L"&& &x", L"& x", L'X'},
      {L"<", L"<", 0},
      {L"End&", L"End&", 0},
      {L"", L"", 0},
  };
  for (const MnemonicCase& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.label));
    EXPECT_EQ(platform::LabelText(c.label), c.shown);
    EXPECT_EQ(platform::LabelMnemonic(c.label), c.mnemonic);
  }
}

TEST(MenuBarLabelTest, MarkingTakesTheFirstFreeAsciiLetter) {
  // Carried from call to call. "File" takes F; "Fédérations" then skips F and the non-ASCII é and
  // takes D; "R & D" takes R and has its "&" doubled; "12" has no letter and adds nothing.
  std::wstring taken;
  EXPECT_EQ(platform::MarkMnemonic(L"File", taken), L"&File");
  EXPECT_EQ(platform::MarkMnemonic(L"Fédérations", taken), L"Fé&dérations");
  EXPECT_EQ(platform::MarkMnemonic(L"R & D", taken), L"&R && D");
  EXPECT_EQ(platform::MarkMnemonic(L"12", taken), L"12");
  EXPECT_EQ(taken, L"FDR");
}

TEST_F(MenuBarTest, OnlyAPopupButtonOpensItsPopupForTheProgram) {
  const HMENU popup = CreatePopupMenu();
  Insert(2, L"&File", 26881, TBSTYLE_DROPDOWN, popup);
  EXPECT_EQ(platform::LastOpenedPopup(bar_), 0);
  EXPECT_TRUE(platform::OpenMenuBarPopup(bar_, 26881));
  EXPECT_EQ(platform::LastOpenedPopup(bar_), 26881);
  // The plain button, the hidden placeholder, a command of no button, a window that is no bar.
  EXPECT_FALSE(platform::OpenMenuBarPopup(bar_, 77));
  EXPECT_FALSE(platform::OpenMenuBarPopup(bar_, 40021));
  EXPECT_FALSE(platform::OpenMenuBarPopup(bar_, 5));
  EXPECT_FALSE(platform::OpenMenuBarPopup(owner_, 26881));
  // The refused calls above leave the last opened popup as it was.
  EXPECT_EQ(platform::LastOpenedPopup(bar_), 26881);
}
