#include "program/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "app/favourites.h"
#include "app/main_window.h"
#include "app/page_manager.h"
#include "app/vo_registry.h"
#include "data/database.h"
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
// from a program folder and a registry store of the test's own. The test reaches the program
// only across threads: through sent and posted messages and what the display shows.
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
  bool Start() {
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

  TempFolder folder_;
  TempFolder configHome_;
  ScopedEnvironment configHomeVariable_{"XDG_CONFIG_HOME", configHome_.Path().string()};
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

TEST_F(StartupTest, WithoutADatabaseTheProgramRunsWithEmptyPages) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ProcessDatabase().IsOpen());
  const auto buttons = platform::MenuBarButtons(bar_);
  ASSERT_EQ(buttons.size(), 6u);
  const auto leagues = platform::MenuItems(buttons[2].popup);
  ASSERT_EQ(leagues.size(), 2u);
  EXPECT_TRUE(leagues[0].separator);
  EXPECT_EQ(leagues[1].text, L"Overview");
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_EQ(EndWithCtrlQ(), 0);
}

}  // namespace
