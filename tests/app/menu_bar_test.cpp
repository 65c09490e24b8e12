/*
 * Builds the main window on the headless platform and compares the menu bar it gets with the
 * expected buttons, popup items and height. A test first puts rows into a scratch database, then
 * creates the window, and last reads the bar back as plain Entry values. Button rows come from the
 * state the headless display holds, while popup contents are read through the menu handles of the
 * platform layer. Language and leagues must therefore be stored before the window is created. The
 * last tests cover a bar that cannot be built and one that goes away with its window.
 */
#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "league/settings.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/message_pump.h"
#include "platform/menu_bar.h"
#include "platform/text.h"
#include "resources/program_resources.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

using platform::MenuBarButton;

// A button or a popup item as the user sees it: a label and a command (0 for a separator), and
// for a button, whether it opens a popup.
struct Entry {
  std::wstring label;
  int command = 0;
  bool popup = false;
  bool hidden = false;

  // Compares all four fields, so a button that differs only in being hidden or in having a popup
  // fails the comparison.
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator when an expectation fails and prints readable entries. Labels are
// converted to UTF-8 because the stream is narrow.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{\"" << platform::ToUtf8(e.label) << "\", " << e.command
             << (e.popup ? ", popup" : "") << (e.hidden ? ", hidden" : "") << "}";
}

std::vector<Entry> ItemsOf(HMENU popup) {
  std::vector<Entry> items;
  for (const platform::MenuItem& item : platform::MenuItems(popup)) {
    // A separator becomes "-" with command 0 whatever text or id it carries, so expected lists can
    // be written by hand. The popup and hidden flags stay false for items.
    items.push_back(item.separator ? Entry{L"-", 0} : Entry{item.text, static_cast<int>(item.id)});
  }
  return items;
}

// The program's resources and a scratch database; each test makes the main window, whose
// creation builds the bar, once its data are in place.
class MainMenuBarTest : public ProcessDatabaseTest {
 protected:
  // The base fixture comes first. The resources must be set before a window is created, because
  // without them no bar is made.
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    platform::SetProgramResources(ScorelaneResources());
    ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
  }

  void TearDown() override {
    // GoogleTest runs this even after a failed test, so main_ may be null or still hold a window.
    // A test that destroys the window itself has to reset main_ to null.
    if (main_ != nullptr) DestroyWindow(main_);
    // Destroying the main window leaves WM_QUIT in the queue. Emptying the queue here keeps it
    // from reaching the next test.
    platform::headless::RunQueuedMessages(platform::headless::AtQuit::kContinue);
    ProcessDatabaseTest::TearDown();
  }

  void CreateMainWindow() {
    // Must precede window creation, since the labels are fixed in the language loaded at that
    // point.
    LoadLanguage(ProcessDatabase());
    main_ = CreateWindowExW(0, kMainWindowClassName, kMainWindowTitle, WS_VISIBLE, 0, 52, 480, 588,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_, nullptr);
    bar_ = MainMenuBar();
    ASSERT_NE(bar_, nullptr);
  }

  // The bar's row as the display was told it.
  std::vector<Entry> Buttons() const {
    std::vector<Entry> buttons;
    const auto state = platform::headless::StateOf(bar_);
    // Without a display state the row is empty, so a comparison with expected buttons fails
    // instead of reading a missing state.
    if (!state) return buttons;
    for (const MenuBarButton& b : state->buttons)
      buttons.push_back({b.label, b.command, b.popup != nullptr, b.hidden});
    return buttons;
  }

  // Gives the popup of the first button with this command. Null means either that no button has
  // the command or that the button opens no popup.
  HMENU PopupOf(int command) const {
    for (const MenuBarButton& b : platform::MenuBarButtons(bar_)) {
      if (b.command == command) return b.popup;
    }
    return nullptr;
  }

  HWND main_ = nullptr;
  HWND bar_ = nullptr;
};

// The leagues are inserted against alphabetical order, which separates sorting from numbering.
// Position follows the name, but the command follows the id as 121 + id: Beta with id 1 gets 122
// and Alpha with id 2 gets 123.
TEST_F(MainMenuBarTest, LeaguesAreListedByNameAboveOverviewBehindTheHiddenPlaceholder) {
  Run({program_tables::kLeagues,
       L"INSERT INTO leagues (id, name) VALUES (1, 'Beta'), (2, 'Alpha')"});
  CreateMainWindow();

  const std::vector<Entry> buttons = {{L"1", 40021, false, true},  {L"&File", 0x6901, true},
                                      {L"&Leagues", 0x6902, true}, {L"&Statistics", 0x6903, true},
                                      {L"&My Team", 300},          {L"<", 400}};
  EXPECT_EQ(Buttons(), buttons);
  EXPECT_EQ(MenuBarHeightValue(), 2 * 52);

  const std::vector<Entry> file = {
      {L"About", 110}, {L"Update", 111}, {L"Settings", 112}, {L"-", 0}, {L"Exit", 40008}};
  const std::vector<Entry> leagues = {
      {L"Alpha", 123}, {L"Beta", 122}, {L"-", 0}, {L"Overview", 120}};
  const std::vector<Entry> statistics = {
      {L"Stadiums", 203}, {L"Teams", 202}, {L"-", 0}, {L"Goalgetters", 204}};
  EXPECT_EQ(ItemsOf(PopupOf(0x6901)), file);
  EXPECT_EQ(ItemsOf(PopupOf(0x6902)), leagues);
  EXPECT_EQ(ItemsOf(PopupOf(0x6903)), statistics);
}

// The rows for '<' and 'Liga' are traps: both have a translation that must not be used. The league
// with id 7 keeps its name and gets command 121 + 7 = 128.
TEST_F(MainMenuBarTest, LabelsAreInTheLanguageOfStartUpButLeagueNamesAndBackAreNot) {
  Run({program_tables::kSettings,
       L"INSERT INTO settings (name, value) VALUES ('language', 'german')",
       program_tables::kTranslations,
       L"INSERT INTO translations (english, german) VALUES ('File', 'Datei'), "
       L"('Leagues', 'Ligen'), ('Statistics', 'Statistik'), ('About', 'Info'), "
       L"('Exit', 'Beenden'), ('Overview', 'Übersicht'), ('Teams', 'Mannschaften'), "
       L"('<', 'zurück'), ('Liga', 'League')",
       program_tables::kLeagues, L"INSERT INTO leagues (id, name) VALUES (7, 'Liga')"});
  CreateMainWindow();

  // "My Team", "Update", "Settings", "Stadiums" and "Goalgetters" have no translation; without
  // marked words in the translations each button marks its first letter not taken before it.
  const std::vector<Entry> buttons = {{L"1", 40021, false, true}, {L"&Datei", 0x6901, true},
                                      {L"&Ligen", 0x6902, true},  {L"&Statistik", 0x6903, true},
                                      {L"&My Team", 300},         {L"<", 400}};
  EXPECT_EQ(Buttons(), buttons);
  const std::vector<Entry> file = {
      {L"Info", 110}, {L"Update", 111}, {L"Settings", 112}, {L"-", 0}, {L"Beenden", 40008}};
  const std::vector<Entry> leagues = {{L"Liga", 128}, {L"-", 0}, {L"Übersicht", 120}};
  const std::vector<Entry> statistics = {
      {L"Stadiums", 203}, {L"Mannschaften", 202}, {L"-", 0}, {L"Goalgetters", 204}};
  EXPECT_EQ(ItemsOf(PopupOf(0x6901)), file);
  EXPECT_EQ(ItemsOf(PopupOf(0x6902)), leagues);
  EXPECT_EQ(ItemsOf(PopupOf(0x6903)), statistics);
}

struct MnemonicCase {
  const char* name;
  // Spliced as it stands behind VALUES, so it needs complete SQL rows separated by commas.
  std::wstring translations;         // rows of (english, german)
  std::vector<std::wstring> labels;  // File, Leagues, Statistics, My Team
};

TEST_F(MainMenuBarTest, EachLanguageMarksItsOwnLettersOrElseTheFirstFreeOnes) {
  // In the second case '&Dossier' does not match 'Fichier', so F is marked. For 'Fédérations' F is
  // then taken and é is not ASCII, which leaves d. 'Équipe' likewise marks q. The ampersand in
  // 'Tables & Stats' is doubled so that it shows as a character and marks nothing.
  const std::vector<MnemonicCase> cases = {
      {"marked_words",
       L"('File', 'Fichier'), ('&File', '&Fichier'), ('Leagues', 'Championnats'), "
       L"('&Leagues', '&Championnats'), ('Statistics', 'Statistiques'), "
       L"('&Statistics', 'S&tatistiques'), ('My Team', 'Mon équipe'), ('&My Team', '&Mon équipe')",
       {L"&Fichier", L"&Championnats", L"S&tatistiques", L"&Mon équipe"}},
      // A marked word that is not the plain word's translation, or whose letter a button before
      // it took, is passed over; the first free ASCII letter of the plain word is marked then.
      {"stale_or_clashing_marks",
       L"('File', 'Fichier'), ('&File', '&Dossier'), ('Leagues', 'Fédérations'), "
       L"('&Leagues', '&Fédérations'), ('Statistics', 'Tables & Stats'), "
       L"('My Team', 'Équipe')",
       {L"&Fichier", L"Fé&dérations", L"&Tables && Stats", L"É&quipe"}},
      // Without any translation the English labels keep the marks of the English words.
      {"no_translations",
       L"('Exit', 'Quitter')",
       {L"&File", L"&Leagues", L"&Statistics", L"&My Team"}},
  };
  for (const MnemonicCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so the tables of the case before must go first. IF EXISTS
    // covers the first pass, when there are none.
    Run({L"DROP TABLE IF EXISTS settings", L"DROP TABLE IF EXISTS translations",
         program_tables::kSettings,
         L"INSERT INTO settings (name, value) VALUES ('language', 'german')",
         program_tables::kTranslations,
         L"INSERT INTO translations (english, german) VALUES " + c.translations});
    CreateMainWindow();
    std::vector<std::wstring> labels;
    for (const Entry& button : Buttons()) {
      // Leaves the four buttons that carry a mark, in bar order, by dropping the hidden
      // placeholder and the back button.
      if (!button.hidden && button.label != L"<") labels.push_back(button.label);
    }
    EXPECT_EQ(labels, c.labels);
    // The next case needs a new window to get a bar with its own labels. The null keeps TearDown
    // from destroying this one again.
    DestroyWindow(main_);
    main_ = nullptr;
  }
}

TEST_F(MainMenuBarTest, WithoutALeagueListTheLeaguesPopupHoldsOnlyOverview) {
  CreateMainWindow();
  // The separator stays even with no league above it.
  const std::vector<Entry> leagues = {{L"-", 0}, {L"Overview", 120}};
  EXPECT_EQ(ItemsOf(PopupOf(0x6902)), leagues);
  // The count includes the hidden placeholder, so a missing league list removes no button.
  EXPECT_EQ(Buttons().size(), 6u);
}

TEST_F(MainMenuBarTest, WithoutATemplateThereIsNoBarAndNoHeight) {
  // Replaces the resources installed by SetUp. The window is then created directly, because
  // CreateMainWindow insists on a bar.
  platform::SetProgramResources({});
  main_ = CreateWindowExW(0, kMainWindowClassName, kMainWindowTitle, WS_VISIBLE, 0, 52, 480, 588,
                          nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(main_, nullptr);
  EXPECT_EQ(MainMenuBar(), nullptr);
  EXPECT_EQ(MenuBarHeightValue(), 0);
  EXPECT_EQ(platform::headless::FindChild(main_, kMenuBarClassName), nullptr);
}

TEST_F(MainMenuBarTest, TheBarGoesWithTheMainWindow) {
  CreateMainWindow();
  DestroyWindow(main_);
  main_ = nullptr;
  // bar_ still holds the old handle, which shows that the child window itself is gone and not just
  // the value MainMenuBar returns.
  EXPECT_FALSE(IsWindow(bar_));
  EXPECT_EQ(MainMenuBar(), nullptr);
  EXPECT_EQ(MenuBarHeightValue(), 0);
  MSG msg;
  // WM_QUIT has to be the first message fetched, with exit code 0 in wParam.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
