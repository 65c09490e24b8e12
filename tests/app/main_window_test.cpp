#include "app/main_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/about_dialog.h"
#include "app/favourites.h"
#include "app/menu_bar.h"
#include "app/view_zoom.h"
#include "app/vo_registry.h"
#include "platform/dialog.h"
#include "platform/html_view.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"
#include "program/page_set.h"
#include "program/startup.h"
#include "resources/program_resources.h"
#include "testing/scoped_environment.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"
#include "tests/update/update_test_support.h"
#include "update/update_worker.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

// The program's main window with its menu bar and pages on a small database: two leagues,
// 'Beta' (1) and 'Alpha' (2), with a game of Alpha's matchday 5 three days before today.
class MainWindowTest : public PageTest {
 protected:
  void SetUp() override {
    platform::SetProgramResources(ScorelaneResources());
    PageTest::SetUp();
    Run({program_tables::kLeagues,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Beta'), (2, 'Alpha')", program_tables::kGames,
         L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
         L"(1, 2, 2007, 5, 1, 2, '2007-04-28 15:30:00')"});
    // Made again now that the league list exists: the bar reads it while the window is created.
    CreateMainWindow(480, 588);
    bar_ = MainMenuBar();
    ASSERT_NE(bar_, nullptr);
    // The update page asks a port where nobody listens.
    Pages().update.SetHost(L"127.0.0.1:9");
    shell_->RegisterPages();
    ASSERT_TRUE(Open(L"main"));
  }

  void TearDown() override {
    WaitForUpdateRun();
    PageTest::TearDown();
  }

  // The program's pages, as the shell makes them.
  CPageSet& Pages() { return shell_->Pages(); }

  // As when the user picks a button or a popup item of the bar.
  // The bar of the moment: a finished update makes it anew.
  void Choose(int command) {
    ASSERT_TRUE(platform::ChooseMenuCommand(MainMenuBar(), command));
    Pump();
  }

  // A key that went to the target (the viewer, which has the focus), as the message loop
  // translates it with the program's shortcuts.
  void Press(HWND target, int key, bool alt = false) {
    const HACCEL shortcuts = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    MSG msg;
    msg.hwnd = target;
    msg.message = WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(key);
    msg.lParam = 1 | platform::KeyMessageModifiers(false, false, alt);
    if (TranslateAcceleratorW(target, shortcuts, &msg) == 0) DispatchMessageW(&msg);
    Pump();
  }

  std::vector<std::wstring> ButtonLabels() const {
    std::vector<std::wstring> labels;
    for (const platform::MenuBarButton& button : platform::MenuBarButtons(MainMenuBar())) {
      if (!button.hidden) labels.push_back(button.label);
    }
    return labels;
  }

  std::vector<std::wstring> LeagueItems() const {
    std::vector<std::wstring> items;
    for (const platform::MenuBarButton& button : platform::MenuBarButtons(MainMenuBar())) {
      if (button.command != IDM_LEAGUES_BUTTON) continue;
      for (const platform::MenuItem& item : platform::MenuItems(button.popup))
        items.push_back(item.separator ? L"-" : item.text + L" " + std::to_wstring(item.id));
    }
    return items;
  }

  std::vector<std::wstring> Addresses() const {
    std::vector<std::wstring> addresses;
    for (const HistoryEntry& entry : PageManager().History())
      addresses.push_back(entry.address);
    return addresses;
  }

  TempFolder configHome_;
  ScopedEnvironment configHomeVariable_{"XDG_CONFIG_HOME", configHome_.Path().string()};
  HWND bar_ = nullptr;
};

struct CommandCase {
  int command;
  std::optional<std::wstring> opens;  // the address opened, nothing when nothing is
};

TEST_F(MainWindowTest, CommandsOpenTheirPages) {
  const std::vector<CommandCase> cases = {
      {IDM_UPDATE, L"update"},
      {IDM_SETTINGS, L"settings"},
      {IDM_OVERVIEW, L"main"},
      {IDM_TEAMS, L"teams"},
      {IDM_STADIUMS, L"stadiums"},
      {IDM_GOALGETTERS, L"goalgetters"},
      {IDM_MYTEAM, L"myteam"},
      {122, L"league?league=1"},
      {123, L"league?league=2"},
      {149, L"league?league=28"},
      // League 0, leagues above 28, the shortcut without a handler and the popup buttons.
      {121, std::nullopt},
      {150, std::nullopt},
      {IDM_SELECT_ALL, std::nullopt},
      {IDM_FILE_BUTTON, std::nullopt},
      {IDM_LEAGUES_BUTTON, std::nullopt},
      {IDM_STATISTICS_BUTTON, std::nullopt},
  };
  // With no favourite team the my-team page would pass on to the settings.
  SetFavouriteTeam(1);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<std::wstring> expected = Addresses();
    if (c.opens) expected.push_back(*c.opens);
    Choose(c.command);
    EXPECT_EQ(Addresses(), expected);
    EXPECT_TRUE(IsWindow(main_));
    WaitForUpdateRun();
  }
}

TEST_F(MainWindowTest, ALeagueItemShowsThatLeaguesCurrentMatchday) {
  Choose(123);
  EXPECT_EQ(PageManager().CurrentPage(), L"league");
  EXPECT_EQ(Pages().CurrentBanner().text, L"Alpha");
  EXPECT_NE(Document().find(L"games?league=2&season=2007&day=5"), std::wstring::npos);
}

TEST_F(MainWindowTest, BackRightAfterStartChangesNothing) {
  const HWND viewer = Viewer();
  const auto before = platform::headless::StateOf(viewer);
  ASSERT_TRUE(before.has_value());
  Choose(IDM_BACK);
  EXPECT_EQ(Addresses(), std::vector<std::wstring>{L"main"});
  // The page was not reopened: the same viewer shows the same single document.
  EXPECT_EQ(Viewer(), viewer);
  EXPECT_EQ(platform::headless::StateOf(viewer)->documents, before->documents);

  Choose(IDM_TEAMS);
  Choose(IDM_BACK);
  EXPECT_EQ(Addresses(), std::vector<std::wstring>{L"main"});
}

struct BackKeyCase {
  const char* name;
  int key;
  bool alt;
  bool back;
};

TEST_F(MainWindowTest, BackspaceAndAltLeftGoBackAsTheBackButtonDoes) {
  const std::vector<BackKeyCase> cases = {
      {"backspace", VK_BACK, false, true},
      {"alt_left", VK_LEFT, true, true},
      {"left_alone", VK_LEFT, false, false},
      {"alt_backspace", VK_BACK, true, false},
  };
  for (const BackKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(IDM_TEAMS);
    ASSERT_EQ(Addresses(), (std::vector<std::wstring>{L"main", L"teams"}));
    Press(Viewer(), c.key, c.alt);
    const std::vector<std::wstring> expected =
        c.back ? std::vector<std::wstring>{L"main"} : std::vector<std::wstring>{L"main", L"teams"};
    EXPECT_EQ(Addresses(), expected);
    if (!c.back) Choose(IDM_BACK);
  }
  // The main window itself, without a viewer focused, goes back too.
  Choose(IDM_TEAMS);
  Press(main_, VK_BACK);
  EXPECT_EQ(Addresses(), std::vector<std::wstring>{L"main"});
}

TEST_F(MainWindowTest, F5ShowsTheCurrentPageAnewFromTheDatabase) {
  Choose(123);
  ASSERT_EQ(Document().find(L"Rovers"), std::wstring::npos);
  const std::vector<std::wstring> history = Addresses();
  Run({program_tables::kTeams, L"INSERT INTO teams (id, name) VALUES (1, 'Rovers')"});
  Press(Viewer(), VK_F5);
  EXPECT_NE(Document().find(L"Rovers"), std::wstring::npos) << platform::ToUtf8(Document());
  EXPECT_EQ(Addresses(), history);
}

struct MnemonicKeyCase {
  const char* name;
  int key;
  bool alt;
  int popup;                          // the popup opened, 0 for none
  std::optional<std::wstring> opens;  // the page opened
};

TEST_F(MainWindowTest, AltWithAButtonsMarkedLetterOpensItsPopupOrRunsIt) {
  SetFavouriteTeam(1);
  const std::vector<MnemonicKeyCase> cases = {
      {"alt_f", 'F', true, IDM_FILE_BUTTON, std::nullopt},
      {"alt_l", 'L', true, IDM_LEAGUES_BUTTON, std::nullopt},
      {"alt_s", 'S', true, IDM_STATISTICS_BUTTON, std::nullopt},
      {"alt_m", 'M', true, 0, L"myteam"},
      {"alt_q_marks_nothing", 'Q', true, 0, std::nullopt},
      {"f_without_alt", 'F', false, 0, std::nullopt},
  };
  for (const MnemonicKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew, so that no popup was opened on it before.
    SendMessageW(main_, WM_MENUBARANEW, 0, 0);
    std::vector<std::wstring> expected = Addresses();
    if (c.opens) expected.push_back(*c.opens);
    Press(Viewer(), c.key, c.alt);
    EXPECT_EQ(platform::LastOpenedPopup(MainMenuBar()), c.popup);
    EXPECT_EQ(Addresses(), expected);
  }
}

TEST_F(MainWindowTest, TheLanguageSavedInTheSettingsRelabelsTheMenuBarAtOnce) {
  Run({program_tables::kSettings, program_tables::kTranslations,
       L"INSERT INTO translations (english, german) VALUES ('File', 'Datei'), "
       L"('&File', '&Datei'), ('Leagues', 'Ligen'), ('Statistics', 'Statistik'), "
       L"('&Statistics', 'Stat&istik'), ('My Team', 'Mein Verein'), ('About', 'Info')"});
  LoadLanguage(ProcessDatabase());
  const HWND oldBar = MainMenuBar();
  ASSERT_EQ(ButtonLabels(),
            (std::vector<std::wstring>{L"&File", L"&Leagues", L"&Statistics", L"&My Team", L"<"}));
  RECT before;
  GetWindowRect(main_, &before);

  Choose(IDM_SETTINGS);
  Hotspot(L"saveselectlanguage?language=german");
  Pump();
  EXPECT_EQ(ButtonLabels(), (std::vector<std::wstring>{L"&Datei", L"&Ligen", L"Stat&istik",
                                                       L"&Mein Verein", L"<"}));
  EXPECT_FALSE(IsWindow(oldBar));
  EXPECT_EQ(MenuBarHeightValue(), 2 * 52);
  RECT after;
  GetWindowRect(main_, &after);
  EXPECT_TRUE(SameRect(after, before)) << Text(after);
  // The new bar's letters answer the keys, and its popups are in the new language.
  Press(Viewer(), 'I', true);
  EXPECT_EQ(platform::LastOpenedPopup(MainMenuBar()), IDM_STATISTICS_BUTTON);
  for (const platform::MenuBarButton& button : platform::MenuBarButtons(MainMenuBar())) {
    if (button.command == IDM_FILE_BUTTON) {
      EXPECT_EQ(platform::MenuItems(button.popup).front().text, L"Info");
    }
  }
}

TEST_F(MainWindowTest, AnUpdateThatBringsALeagueListsItInTheLeaguesPopupAtOnce) {
  UpdateServers servers;
  ASSERT_TRUE(servers.Listening());
  Run({program_tables::kSelectedLeagues,
       L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
  servers.ServeIndex({{"data", "files.test", "/leagues.txt"}, {"lastchange", "7", ""}});
  servers.files.Serve("/leagues.txt", 200,
                      "$leagues;id,integer,0;name,string,40;$1,Beta;2,Alpha;3,Aardvark;$");
  ASSERT_EQ(LeagueItems(),
            (std::vector<std::wstring>{L"Alpha 123", L"Beta 122", L"-", L"Overview 120"}));
  Pages().update.SetHost(L"updates.test");
  Choose(IDM_UPDATE);
  WaitForUpdateRun();
  Pump();
  EXPECT_EQ(LeagueItems(), (std::vector<std::wstring>{L"Aardvark 124", L"Alpha 123", L"Beta 122",
                                                      L"-", L"Overview 120"}));
}

// Looks at the program between two queued messages: whether the main window is still there.
std::optional<bool>& MainWindowAlive() {
  static std::optional<bool> alive;
  return alive;
}

constexpr UINT kCheck = WM_USER + 61;

// lParam non-zero: a main window still there is destroyed, so that the loop ends either way.
LRESULT AliveProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kCheck) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto mainWindow = reinterpret_cast<HWND>(wParam);
  MainWindowAlive() = IsWindow(mainWindow) != FALSE;
  if (lParam != 0) DestroyWindow(mainWindow);
  return 0;
}

HWND CreateAliveProbe() {
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = AliveProbeProc;
  windowClass.lpszClassName = L"alive_probe";
  RegisterClassW(&windowClass);
  MainWindowAlive().reset();
  return CreateWindowExW(0, L"alive_probe", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// How the program can be ended from the keyboard or the menu.
struct EndCase {
  const char* name;
  void (*act)(HWND mainWindow, HWND viewer, HWND bar);
};

TEST_F(MainWindowTest, EndingTheProgramEndsTheLoopWithCodeZeroAndSavesTheFavourites) {
  const std::vector<EndCase> cases = {
      // The viewer has the focus: the shortcut reaches it first.
      {"ctrl_q_in_the_viewer",
       [](HWND, HWND viewer, HWND) { PostMessageW(viewer, WM_KEYDOWN, 'Q', 0); }},
      {"ctrl_q_in_the_main_window",
       [](HWND mainWindow, HWND, HWND) { PostMessageW(mainWindow, WM_KEYDOWN, 'Q', 0); }},
      {"exit_item", [](HWND, HWND, HWND bar) { platform::ChooseMenuCommand(bar, IDM_EXIT); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!IsWindow(main_)) {
      CreateMainWindow(480, 588);
      bar_ = MainMenuBar();
      ASSERT_TRUE(Open(L"main"));
    }
    SetFavouriteLeague(2);
    SetFavouriteTeam(7);
    const HWND probe = CreateAliveProbe();
    platform::SetKeyDown(VK_CONTROL, true);
    c.act(main_, Viewer(), bar_);
    // Right behind the action: the window must be gone by then.
    PostMessageW(probe, kCheck, reinterpret_cast<WPARAM>(main_), 1);
    const int exitCode = RunScorelane();
    platform::SetKeyDown(VK_CONTROL, false);
    DestroyWindow(probe);

    EXPECT_EQ(MainWindowAlive(), std::optional<bool>(false));
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_FALSE(IsWindow(bar_));
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
    EXPECT_EQ(key.ReadDword(L"favleague", CVORegistry::kNoDefault), 2u);
    EXPECT_EQ(key.ReadDword(L"favteam", CVORegistry::kNoDefault), 7u);
    key.DeleteValue(L"favleague");
    key.DeleteValue(L"favteam");
  }
}

TEST_F(MainWindowTest, AShortcutWithoutAHandlerLeavesTheProgramRunning) {
  const HWND probe = CreateAliveProbe();
  ASSERT_NE(probe, nullptr);

  platform::SetKeyDown(VK_CONTROL, true);
  PostMessageW(Viewer(), WM_KEYDOWN, 'A', 0);
  PostMessageW(probe, kCheck, reinterpret_cast<WPARAM>(main_), 0);
  platform::ChooseMenuCommand(bar_, IDM_EXIT);
  EXPECT_EQ(RunScorelane(), 0);
  platform::SetKeyDown(VK_CONTROL, false);
  DestroyWindow(probe);

  EXPECT_EQ(MainWindowAlive(), std::optional<bool>(true));
  EXPECT_EQ(Addresses(), std::vector<std::wstring>{L"main"});
}

// A zoom shortcut as the message loop meets it: a key down for the viewer, which has the focus,
// with the modifiers held.
void PressInViewer(HWND viewer, int key, bool shift) {
  platform::SetKeyDown(VK_CONTROL, true);
  platform::SetKeyDown(VK_SHIFT, shift);
  MSG msg;
  msg.hwnd = viewer;
  msg.message = WM_KEYDOWN;
  msg.wParam = static_cast<WPARAM>(key);
  TranslateAcceleratorW(viewer, LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_ACCELERATORS)),
                        &msg);
  platform::SetKeyDown(VK_SHIFT, false);
  platform::SetKeyDown(VK_CONTROL, false);
}

TEST_F(MainWindowTest, ZoomShortcutsStepTheViewersZoomAndStoreEachStep) {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  key.DeleteValue(L"zoom");
  LoadZoom();
  // The headless screen is the big one.
  ASSERT_EQ(platform::HtmlViewZoom(), 125);
  struct Step {
    const char* name;
    int key;
    bool shift;
    int zoom;
  };
  const Step steps[] = {
      {"plus", VK_OEM_PLUS, false, 150},         {"shift_plus", VK_OEM_PLUS, true, 175},
      {"keypad_plus", VK_ADD, false, 200},       {"minus", VK_OEM_MINUS, false, 175},
      {"keypad_minus", VK_SUBTRACT, false, 150}, {"zero", '0', false, 125},
      {"keypad_zero", VK_NUMPAD0, false, 125},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    PressInViewer(Viewer(), step.key, step.shift);
    EXPECT_EQ(platform::HtmlViewZoom(), step.zoom);
    EXPECT_EQ(key.ReadDword(L"zoom", CVORegistry::kNoDefault), static_cast<DWORD>(step.zoom));
  }
  // The ladder ends at both sides; a start takes the stored step, and a value no step could
  // have made gives the default.
  for (int i = 0; i < 20; ++i)
    PressInViewer(Viewer(), VK_OEM_MINUS, false);
  EXPECT_EQ(platform::HtmlViewZoom(), 50);
  LoadZoom();
  EXPECT_EQ(CurrentZoom(), 50);
  key.WriteDword(L"zoom", 5000);
  LoadZoom();
  EXPECT_EQ(CurrentZoom(), 125);
  key.DeleteValue(L"zoom");
}

TEST_F(MainWindowTest, PagesFollowTheClientAreaWhenTheWindowIsResized) {
  const auto childRect = [this](HWND child) {
    RECT window;
    RECT placed;
    GetWindowRect(main_, &window);
    GetWindowRect(child, &placed);
    return RECT{placed.left - window.left, placed.top - window.top, placed.right - window.left,
                placed.bottom - window.top};
  };
  const HWND banner = Viewer();
  const LONG bannerTop = childRect(banner).top;
  MoveWindow(main_, 0, 0, 800, 600, TRUE);
  Pump();
  EXPECT_TRUE(SameRect(childRect(banner), RECT{0, bannerTop, 800, 600})) << Text(childRect(banner));

  ASSERT_TRUE(Open(L"teams"));
  MoveWindow(main_, 0, 0, 300, 400, TRUE);
  Pump();
  EXPECT_TRUE(SameRect(childRect(Viewer()), RECT{0, 0, 300, 400})) << Text(childRect(Viewer()));

  ASSERT_TRUE(Open(L"update"));
  MoveWindow(main_, 0, 0, 600, 1000, TRUE);
  Pump();
  EXPECT_TRUE(SameRect(childRect(Pages().update.ProgressBar()), RECT{10, 200, 590, 250}))
      << Text(childRect(Pages().update.ProgressBar()));
  EXPECT_TRUE(SameRect(childRect(Pages().update.StatusLabel()), RECT{10, 300, 590, 500}))
      << Text(childRect(Pages().update.StatusLabel()));
}

TEST_F(MainWindowTest, TheWindowSizeIsStoredAtTheEndAndGivenBackAtTheNextStart) {
  MoveWindow(main_, 0, 0, 700, 500, TRUE);
  DestroyMainWindow();
  CreateMainWindow(480, 536);
  RestoreWindowSize(main_);
  RECT client;
  GetClientRect(main_, &client);
  EXPECT_TRUE(SameRect(client, RECT{0, 0, 700, 500})) << Text(client);

  // A size from a screen of another width, or none a window could have, is not used.
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  for (const auto& [name, value] : {std::pair{L"windowscreen", 240u}, {L"windowwidth", 3u}}) {
    MoveWindow(main_, 0, 0, 700, 500, TRUE);
    DestroyMainWindow();
    key.WriteDword(name, value);
    CreateMainWindow(480, 536);
    RestoreWindowSize(main_);
    GetClientRect(main_, &client);
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 480, 536})) << Text(client);
  }
}

// What the About dialog looked like while it was up; a window of this thread looks when its
// message comes, which the dialog's own loop delivers.
struct AboutSeen {
  bool up = false;
  HWND owner = nullptr;
  std::wstring caption;
  RECT rect;
  std::vector<std::wstring> texts;
  std::vector<RECT> rects;
};

AboutSeen& Seen() {
  static AboutSeen seen;
  return seen;
}

constexpr UINT kLook = WM_USER + 60;

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kLook) return DefWindowProcW(hwnd, message, wParam, lParam);
  const HWND dialog = FindWindowW(kDialogClassName, L"About Scorelane");
  AboutSeen& seen = Seen();
  seen.up = dialog != nullptr && IsWindowVisible(dialog);
  if (dialog == nullptr) return 0;
  const auto state = platform::headless::StateOf(dialog);
  seen.owner = state ? state->parent : nullptr;
  seen.caption = state ? state->text : L"";
  GetWindowRect(dialog, &seen.rect);
  for (HWND control : platform::headless::ChildrenOf(dialog)) {
    seen.texts.push_back(platform::headless::StateOf(control)->text);
    RECT r;
    GetWindowRect(control, &r);
    seen.rects.push_back(r);
  }
  // As when the user presses the Done button in the caption.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return 0;
}

class AboutDialogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Seen() = AboutSeen{};
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.lpszClassName = L"about_probe";
    RegisterClassW(&windowClass);
    probe_ =
        CreateWindowExW(0, L"about_probe", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe_, nullptr);
  }

  void TearDown() override {
    DestroyWindow(probe_);
    MainWindowTest::TearDown();
  }

  void CheckSeen() const {
    const AboutSeen& seen = Seen();
    EXPECT_TRUE(seen.up);
    EXPECT_EQ(seen.owner, main_);
    EXPECT_EQ(seen.caption, L"About Scorelane");
    // Full screen below the top bar and above the menu bar.
    EXPECT_TRUE(SameRect(seen.rect, RECT{0, 52, 480, 588})) << Text(seen.rect);
    // The icon at 11, 17 (20 x 20 units) and the text at 40, 10 (70 x 8 units), 3 pixels a unit
    // across and 3.25 down on the 480-pixel screen.
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"#101", L"Scorelane Version 1.0"}));
    ASSERT_EQ(seen.rects.size(), 2u);
    EXPECT_TRUE(SameRect(seen.rects[0], RECT{33, 52 + 55, 93, 52 + 120})) << Text(seen.rects[0]);
    EXPECT_TRUE(SameRect(seen.rects[1], RECT{120, 52 + 32, 330, 52 + 58})) << Text(seen.rects[1]);
    EXPECT_EQ(FindWindowW(kDialogClassName, nullptr), nullptr);
  }

  HWND probe_ = nullptr;
};

TEST_F(AboutDialogTest, DoneEndsTheDialogWithOne) {
  PostMessageW(probe_, kLook, 0, 0);
  EXPECT_EQ(ShowAboutDialog(main_, GetModuleHandleW(nullptr)), 1);
  CheckSeen();
}

TEST_F(AboutDialogTest, TheAboutItemShowsTheDialogOverTheCurrentPage) {
  ASSERT_TRUE(platform::ChooseMenuCommand(bar_, IDM_ABOUT));
  PostMessageW(probe_, kLook, 0, 0);
  Pump();
  CheckSeen();
  EXPECT_TRUE(IsWindow(main_));
  EXPECT_EQ(Addresses(), std::vector<std::wstring>{L"main"});
}

}  // namespace
