// The shell's one start-up on the in-memory display: where the favourites come from for each
// choice of registry, what it binds and opens, and what its end gives back.
#include "program/shell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/favourites.h"
#include "app/page_manager.h"
#include "app/vo_registry.h"
#include "platform/clock.h"
#include "platform/headless/message_pump.h"
#include "platform/window.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Runs the program's shell from start to end and checks the process-wide state it touches: the
// page manager, the favourites and the clock. The fixture first fills a scratch database with
// three leagues and a registry store under a temporary config folder with known favourites. Each
// test then adjusts the base options, starts a Shell on them and compares what the globals report.
// As that state outlives a Shell object, the first test lets each one go out of scope before the
// next starts.
class ShellTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    Run({program_tables::kLeagues,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Alpha'), (2, 'Beta'), (3, 'Gamma')"});
    SetApplicationName(kApplicationName);
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
    // League 3 and team 9 differ from the 1 and 0 expected of an empty memory store, so the
    // favourites a run reports tell which store it read.
    ASSERT_TRUE(key.WriteDword(L"favleague", 3));
    ASSERT_TRUE(key.WriteDword(L"favteam", 9));
  }

  static ShellOptions Options() {
    ShellOptions options;
    options.width = 480;
    options.height = 588;
    SYSTEMTIME today{};
    today.wYear = 2007;
    today.wMonth = 5;
    today.wDay = 1;
    options.today = today;
    return options;
  }

  // A missing value would come back as kNoDefault, not 3, so a lost entry also fails the
  // comparison.
  static DWORD StoredFavouriteLeague() {
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
    return key.ReadDword(L"favleague", CVORegistry::kNoDefault);
  }

  static WORD Year() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wYear;
  }

  // Must stay declared before configHome_, whose initializer reads this folder's path.
  TempFolder config_;
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
};

TEST_F(ShellTest, StartsOnTheOverviewAndItsEndGivesBackWhatItChose) {
  struct Case {
    const char* name;
    platform::RegistryStore registry;
    std::optional<ShellFavourites> given;
    int league;  // the favourites while the shell runs
    int team;
    std::wstring banner;  // the overview's, of the favourite league
  };
  // Each row's league id matches its banner through the seeded names. The last row pairs given
  // favourites with an empty store, so 2 and 5 can only come from the options.
  const std::vector<Case> cases = {
      {"the user's store", platform::RegistryStore::User(), std::nullopt, 3, 9, L"Gamma"},
      {"a store in memory", platform::RegistryStore::Memory(), std::nullopt, 1, 0, L"Alpha"},
      {"favourites given", platform::RegistryStore::Memory(), ShellFavourites{2, 5}, 2, 5, L"Beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the block so that the handle can still be tested once the shell is
    // destroyed.
    HWND mainWindow = nullptr;
    {
      ShellOptions options = Options();
      options.registry = c.registry;
      options.favourites = c.given;
      Shell shell;
      ASSERT_EQ(shell.Start(options), ShellStart::kStarted);
      platform::headless::RunQueuedMessages();
      mainWindow = shell.MainWindow();
      EXPECT_TRUE(IsWindow(mainWindow));
      EXPECT_EQ(PageManager().MainWindow(), mainWindow);
      EXPECT_EQ(PageManager().CurrentPage(), L"main");
      EXPECT_EQ(shell.Pages().CurrentBanner().text, c.banner);
      EXPECT_EQ(FavouriteLeague(), c.league);
      EXPECT_EQ(FavouriteTeam(), c.team);
      EXPECT_EQ(Year(), 2007);
      // What the run stores goes to the store it chose.
      SaveFavourites();
    }
    platform::headless::RunQueuedMessages();
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_EQ(PageManager().MainWindow(), nullptr);
    EXPECT_TRUE(PageManager().History().empty());
    EXPECT_NE(Year(), 2007) << "the system clock again";
    // The memory runs save leagues 1 and 2, so a write that reached the user's store would show
    // here as 1 or 2 instead of 3.
    EXPECT_EQ(StoredFavouriteLeague(), 3u) << "the user's store, as it was";
  }
}

TEST_F(ShellTest, ADatabaseThatCannotBeOpenedStopsTheStart) {
  ShellOptions options = Options();
  options.registry = platform::RegistryStore::Memory();
  // The folder "missing" is never made, so the path cannot be opened.
  options.database = folder_.Wide("missing/maindb.sdf");
  Shell shell;
  EXPECT_EQ(shell.Start(options), ShellStart::kNoDatabase);
  EXPECT_EQ(shell.MainWindow(), nullptr);
}

TEST_F(ShellTest, WithoutPagesNothingOpensAndAReplacedWindowKeepsTheHistory) {
  ShellOptions options = Options();
  options.registry = platform::RegistryStore::Memory();
  options.pages = false;
  // With no first page the current page stays empty until the test registers the pages and
  // navigates itself.
  options.firstPage.clear();
  Shell shell;
  ASSERT_EQ(shell.Start(options), ShellStart::kStarted);
  EXPECT_FALSE(PageManager().IsPageRegistered(L"main"));
  EXPECT_EQ(PageManager().CurrentPage(), L"");

  shell.RegisterPages();
  ASSERT_TRUE(PageManager().Navigate(L"teams"));
  // Kept because MainWindow() returns the new window after the replacement.
  const HWND first = shell.MainWindow();
  ASSERT_TRUE(shell.ReplaceMainWindow(240, 268));
  platform::headless::RunQueuedMessages();
  EXPECT_FALSE(IsWindow(first));
  RECT client;
  GetClientRect(shell.MainWindow(), &client);
  EXPECT_EQ(client.right - client.left, 240);
  EXPECT_EQ(PageManager().MainWindow(), shell.MainWindow());
  EXPECT_EQ(PageManager().CurrentPage(), L"teams");
}

}  // namespace
