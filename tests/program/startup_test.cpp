#include "program/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "app/main_window.h"
#include "app/page_manager.h"
#include "app/vo_registry.h"
#include "data/database.h"
#include "platform/dialog.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/shown_document.h"
#include "platform/html_view.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The whole program on the in-memory display, run on a thread of its own as its window thread,
// from a program folder, a registry store and a data folder of the test's own. The test reaches the
// program only across threads: through sent and posted messages and what the display shows.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
  }

  void TearDown() override {
    if (program_.joinable()) {
      platform::SetKeyDown(VK_CONTROL, false);
      PostMessageW(main_, WM_CLOSE, 0, 0);
      program_.join();
    }
    ProcessDatabase().Close();
    PageManager().Reset();
    platform::SetExecutablePathForTesting(std::nullopt);
  }

  static void MakeDatabase(const std::wstring& path) {
    ASSERT_TRUE(CDatabase::Create(path));
    CDatabase database;
    ASSERT_TRUE(database.Open(path));
    for (const wchar_t* sql :
         {program_tables::kLeagues,
          L"INSERT INTO leagues (id, name) VALUES (1, 'Beta'), (2, 'Alpha')"}) {
      CRowset rowset(database);
      ASSERT_TRUE(rowset.Execute(sql)) << platform::ToUtf8(sql);
    }
  }

  // Starts the program and returns once its loop runs; false when start-up said not to run.
  // whileStarting runs on the test's thread while start-up may still be at work.
  bool Start(const std::function<void()>& whileStarting = {}) {
    std::promise<bool> started;
    std::future<bool> startedFuture = started.get_future();
    std::promise<void> ended;
    ended_ = ended.get_future();
    program_ =
        std::thread([this, started = std::move(started), ended = std::move(ended)]() mutable {
          const bool run = StartScorelane(GetModuleHandleW(nullptr), SW_SHOW);
          if (run) {
            main_ = PageManager().MainWindow();
            bar_ = MainMenuBar();
          }
          started.set_value(run);
          exitCode_ = run ? RunScorelane() : -1;
          ended.set_value();
        });
    if (whileStarting) whileStarting();
    if (!startedFuture.get()) {
      program_.join();
      return false;
    }
    // A sent message is run by the loop; the second one comes after the paint the first left.
    SendMessageW(main_, WM_NULL, 0, 0);
    SendMessageW(main_, WM_NULL, 0, 0);
    return true;
  }

  HWND Viewer() const { return platform::headless::CurrentViewer(main_); }

  // Ctrl+Q where the user types: into the viewer, which has the focus. A program that does not
  // end is closed after a while, so that the test fails rather than hangs.
  int EndWithCtrlQ() {
    platform::SetKeyDown(VK_CONTROL, true);
    PostMessageW(Viewer(), WM_KEYDOWN, 'Q', 0);
    if (ended_.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "Ctrl+Q did not end the program";
      PostMessageW(main_, WM_CLOSE, 0, 0);
    }
    program_.join();
    platform::SetKeyDown(VK_CONTROL, false);
    return exitCode_;
  }

  static std::optional<DWORD> StoredFavourite(const wchar_t* name) {
    CVORegistry key(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Scorelane", false);
    const DWORD value = key.ReadDword(name, CVORegistry::kNoDefault);
    if (value == CVORegistry::kNoDefault) return std::nullopt;
    return value;
  }

  // As when the user follows a link or submits a form in the current page.
  void Hotspot(const std::wstring& target) {
    const HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    NM_HTMLVIEW notice;
    notice.hdr.hwndFrom = viewer;
    notice.hdr.code = NM_HOTSPOT;
    notice.szTarget = target.c_str();
    SendMessageW(platform::headless::StateOf(viewer)->parent, WM_NOTIFY, 0,
                 reinterpret_cast<LPARAM>(&notice));
  }

  std::filesystem::path UserDatabase() const {
    return dataHome_.Path() / "scorelane" / "maindb.sdf";
  }

  TempFolder folder_;
  TempFolder configHome_;
  TempFolder dataHome_;
  ScopedEnvironment configHomeVariable_{"XDG_CONFIG_HOME", configHome_.Path().string()};
  ScopedEnvironment dataHomeVariable_{"XDG_DATA_HOME", dataHome_.Path().string()};
  std::thread program_;
  std::future<void> ended_;
  HWND main_ = nullptr;
  HWND bar_ = nullptr;
  int exitCode_ = -1;
};

TEST_F(StartupTest, ProgramComesUpOnTheOverviewAndCtrlQEndsItWithTheFavouritesSaved) {
  MakeDatabase(folder_.Wide("maindb.sdf"));
  ASSERT_TRUE(Start());

  // The window ends where the bar begins: the display's default rectangle less twice the bar.
  RECT window;
  ASSERT_TRUE(GetWindowRect(main_, &window));
  EXPECT_TRUE(SameRect(window, RECT{0, 0, 480, 640 - 2 * 52}));
  RECT bar;
  ASSERT_TRUE(GetWindowRect(bar_, &bar));
  EXPECT_TRUE(SameRect(bar, RECT{0, 640 - 52, 480, 640}));
  const auto mainState = platform::headless::StateOf(main_);
  ASSERT_TRUE(mainState.has_value());
  EXPECT_EQ(mainState->className, L"SCORELANE");
  EXPECT_EQ(mainState->text, L"Scorelane");
  EXPECT_TRUE(mainState->visible);
  // The first paint reached the overview, which drew its banner.
  EXPECT_GE(mainState->paints, 1);

  // The bar was built from the program's database.
  const auto buttons = platform::MenuBarButtons(bar_);
  ASSERT_EQ(buttons.size(), 6u);
  const auto leagues = platform::MenuItems(buttons[2].popup);
  ASSERT_EQ(leagues.size(), 4u);
  EXPECT_EQ(leagues[0].text, L"Alpha");
  EXPECT_EQ(leagues[1].text, L"Beta");

  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(platform::headless::StateOf(viewer)->document.empty());
  // Start-up stored the missing favourites as 0.
  EXPECT_EQ(StoredFavourite(L"favleague"), 0u);

  EXPECT_EQ(EndWithCtrlQ(), 0);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_FALSE(IsWindow(bar_));
  EXPECT_EQ(PageManager().History().size(), 1u);
  EXPECT_EQ(PageManager().CurrentPage(), L"main");
  // Written back after the loop: a league of 0 reads as league 1.
  EXPECT_EQ(StoredFavourite(L"favleague"), 1u);
  EXPECT_EQ(StoredFavourite(L"favteam"), 0u);
}

TEST_F(StartupTest, ASecondStartBringsTheRunningWindowForwardAndDoesNotRun) {
  MakeDatabase(folder_.Wide("maindb.sdf"));
  ASSERT_TRUE(Start());
  const HWND other = CreateWindowExW(0, L"static", L"other", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
  SetForegroundWindow(other);

  EXPECT_FALSE(StartScorelane(GetModuleHandleW(nullptr), SW_SHOW));
  EXPECT_EQ(GetForegroundWindow(), main_);
  DestroyWindow(other);
  EXPECT_EQ(EndWithCtrlQ(), 0);
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the message dialog said while it was up: its caption and its controls' texts. Closes it
// with its Done button, as the user does.
struct MessageSeen {
  std::wstring caption;
  std::wstring text;
};

MessageSeen CloseMessageDialog() {
  MessageSeen seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  HWND dialog = nullptr;
  while (dialog == nullptr && std::chrono::steady_clock::now() < deadline) {
    dialog = FindWindowW(kDialogClassName, L"Scorelane");
    if (dialog == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (dialog == nullptr) return seen;
  seen.caption = platform::headless::StateOf(dialog)->text;
  for (HWND control : platform::headless::ChildrenOf(dialog))
    seen.text += platform::headless::StateOf(control)->text;
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return seen;
}

TEST_F(StartupTest, TheFirstStartCopiesTheTemplateForTheUserAndLaterStartsUseTheCopy) {
  MakeDatabase(folder_.Wide("maindb.sdf"));
  const std::string templateBytes = Bytes(folder_ / "maindb.sdf");
  ASSERT_TRUE(Start());
  EXPECT_EQ(EndWithCtrlQ(), 0);
  ASSERT_TRUE(std::filesystem::exists(UserDatabase()));

  // The user's copy is the one in use: a league renamed in it shows, the template's does not.
  {
    CDatabase user;
    ASSERT_TRUE(user.Open(UserDatabase().wstring()));
    CRowset rename(user);
    ASSERT_TRUE(rename.Execute(L"UPDATE leagues SET name='Gamma' WHERE id=2"));
  }
  ProcessDatabase().Close();
  PageManager().Reset();
  ASSERT_TRUE(Start());
  const auto leagues = platform::MenuItems(platform::MenuBarButtons(bar_)[2].popup);
  ASSERT_GE(leagues.size(), 2u);
  EXPECT_EQ(leagues[0].text, L"Beta");
  EXPECT_EQ(leagues[1].text, L"Gamma");
  EXPECT_EQ(EndWithCtrlQ(), 0);
  EXPECT_EQ(Bytes(folder_ / "maindb.sdf"), templateBytes);
}

// The program folder as an installed one is for everybody but its owner: read-only. The program
// shows the sample data from the user's copy, and a result entered goes there alone.
TEST_F(StartupTest, AReadOnlyProgramFolderKeepsItsTemplateUnchangedWhenAResultIsEntered) {
  namespace fs = std::filesystem;
  fs::copy_file(SCORELANE_BUILD_FOLDER "/maindb.sdf", folder_ / "maindb.sdf");
  const std::string templateBytes = Bytes(folder_ / "maindb.sdf");
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(folder_ / "maindb.sdf", readOnly);
  fs::permissions(folder_.Path(), readOnly | fs::perms::owner_exec | fs::perms::group_exec |
                                      fs::perms::others_exec);

  ASSERT_TRUE(Start());
  // The overview's standings, of the sample data.
  EXPECT_NE(platform::headless::ShownDocument(main_).find(L"<a href=\"team?id="),
            std::wstring::npos);
  int game = 0;
  {
    CDatabase user;
    ASSERT_TRUE(user.Open(UserDatabase().wstring()));
    CRowset games(user);
    ASSERT_TRUE(games.Execute(L"SELECT id FROM games WHERE league=1 ORDER BY id"));
    ASSERT_EQ(games.FirstRow(), S_OK);
    games.IntOf(L"id", game);
  }
  Hotspot(L"game?id=" + std::to_wstring(game) + L".");
  Hotspot(L"saveresult?teamhgoals=9&teamggoals=8");
  EXPECT_EQ(EndWithCtrlQ(), 0);

  CDatabase user;
  ASSERT_TRUE(user.Open(UserDatabase().wstring()));
  CRowset saved(user);
  ASSERT_TRUE(saved.Execute(L"SELECT result FROM games WHERE id=" + std::to_wstring(game)));
  ASSERT_EQ(saved.FirstRow(), S_OK);
  EXPECT_STREQ(saved.TextOf(L"result"), L"9:8");
  EXPECT_EQ(Bytes(folder_ / "maindb.sdf"), templateBytes);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"maindb.sdf"}) << "nothing is written beside it";
  fs::permissions(folder_.Path(), fs::perms::owner_all);
}

struct FailedStartCase {
  const char* what;
  bool withTemplate;
  std::function<void(const TempFolder& program, const TempFolder& data)> arrange;
  const wchar_t* says;
};

TEST_F(StartupTest, WhenTheUsersDatabaseCannotBeMadeTheUserIsToldAndTheProgramEnds) {
  const FailedStartCase cases[] = {
      {"no template", false, [](const TempFolder&, const TempFolder&) {}, L"is missing."},
      {"a file in the data folder's place", true,
       [](const TempFolder&, const TempFolder& data) {
         std::ofstream(data / "scorelane") << "the user's own file";
       },
       L"/scorelane cannot be made (Not a directory)"},
  };
  for (const FailedStartCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder program;
    TempFolder data;
    platform::SetExecutablePathForTesting(program.Wide("scorelane"));
    dataHomeVariable_.Set(data.Path().string());
    if (c.withTemplate) MakeDatabase(program.Wide("maindb.sdf"));
    c.arrange(program, data);

    MessageSeen seen;
    EXPECT_FALSE(Start([&seen] { seen = CloseMessageDialog(); }));
    EXPECT_EQ(seen.caption, L"Scorelane");
    EXPECT_NE(seen.text.find(L"Scorelane cannot set up your database."), std::wstring::npos)
        << platform::ToUtf8(seen.text);
    EXPECT_NE(seen.text.find(c.says), std::wstring::npos) << platform::ToUtf8(seen.text);
    EXPECT_EQ(exitCode_, -1) << "the program's loop did not run";
    EXPECT_FALSE(ProcessDatabase().IsOpen());
    EXPECT_EQ(PageManager().MainWindow(), nullptr) << "no window of empty pages";
    if (c.withTemplate) {
      EXPECT_EQ(Bytes(data / "scorelane"), "the user's own file");
    }
  }
}

TEST_F(StartupTest, ScorelaneMainEndsWithOneWhenTheDatabaseCannotBeSetUp) {
  std::promise<int> code;
  std::future<int> codeFuture = code.get_future();
  std::thread run([&code] { code.set_value(ScorelaneMain()); });
  const MessageSeen seen = CloseMessageDialog();
  EXPECT_NE(seen.text.find(L"is missing"), std::wstring::npos) << platform::ToUtf8(seen.text);
  run.join();
  EXPECT_EQ(codeFuture.get(), 1);
}

}  // namespace
