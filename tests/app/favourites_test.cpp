/*
 * Checks how the favourite league and team travel between memory and the registry-like store under
 * XDG_CONFIG_HOME. Loading fills the values in memory and writes 0 for a missing one, while a
 * league of 0 counts as league 1 in memory only. Setters change memory alone, and saving writes it
 * back. Each test therefore compares the values in memory with a separate read of the store.
 */
#include "app/favourites.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/vo_registry.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for each test, with the application name set as
// start-up sets it and the favourites in memory away from their defaults.
class FavouritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    SetApplicationName(kApplicationName);
    // No load gives -1, so a value that LoadFavourites failed to set shows up.
    SetFavouriteLeague(-1);
    SetFavouriteTeam(-1);
  }

  // A stored favourite as a fresh read of the store sees it; nothing when it is missing.
  static std::optional<DWORD> Stored(const wchar_t* name) {
    // The path is spelled out instead of taken from FavouritesKeyPath, so a wrong path there
    // cannot hide itself.
    CVORegistry key(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Scorelane", false);
    const DWORD value = key.ReadDword(name, CVORegistry::kNoDefault);
    if (value == CVORegistry::kNoDefault) return std::nullopt;
    return value;
  }

  TempFolder folder_;
  // The order of these members matters: root_ is taken from folder_, and configHome_ from root_.
  fs::path root_ = folder_.Path();
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", root_.string()};
};

TEST_F(FavouritesTest, KeyIsTheMakersKeyWithTheApplicationName) {
  EXPECT_EQ(FavouritesKeyPath(), L"Software\\Ordwyn\\Scorelane");
}

TEST_F(FavouritesTest, FirstStartStoresZeroesAndExitStoresLeagueOne) {
  // Opened without creating it, which shows that the store starts out empty.
  ASSERT_FALSE(CVORegistry(HKEY_CURRENT_USER, FavouritesKeyPath(), false).IsOpen());
  EXPECT_TRUE(LoadFavourites());
  EXPECT_EQ(FavouriteLeague(), 1);
  EXPECT_EQ(FavouriteTeam(), 0);
  EXPECT_EQ(Stored(L"favleague"), 0u);
  EXPECT_EQ(Stored(L"favteam"), 0u);

  EXPECT_TRUE(SaveFavourites());
  EXPECT_EQ(Stored(L"favleague"), 1u);
  EXPECT_EQ(Stored(L"favteam"), 0u);
}

TEST_F(FavouritesTest, LoadReadsWhatIsStored) {
  struct Case {
    const char* what;
    std::optional<DWORD> league;
    std::optional<DWORD> team;
    int expectedLeague;
    int expectedTeam;
  };
  const std::vector<Case> cases = {
      {"league 7, no team", 7, 0, 7, 0},
      {"league 0 means the first", 0, 12, 1, 12},
      {"team alone", std::nullopt, 12, 1, 12},
      {"league alone", 3, std::nullopt, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block closes this key before LoadFavourites opens the store.
      CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
      // The cases share one store, and each load leaves both values in it. Without the deletion
      // "team alone" would find the league of the case before.
      key.DeleteValue(L"favleague");
      key.DeleteValue(L"favteam");
      if (c.league) {
        ASSERT_TRUE(key.WriteDword(L"favleague", *c.league));
      }
      if (c.team) {
        ASSERT_TRUE(key.WriteDword(L"favteam", *c.team));
      }
    }
    SetFavouriteLeague(-1);
    SetFavouriteTeam(-1);
    EXPECT_TRUE(LoadFavourites());
    EXPECT_EQ(FavouriteLeague(), c.expectedLeague);
    EXPECT_EQ(FavouriteTeam(), c.expectedTeam);
    // The store keeps the raw value: for a stored league 0 memory holds 1, but 0 stays stored.
    EXPECT_EQ(Stored(L"favleague"), c.league.value_or(0));
    EXPECT_EQ(Stored(L"favteam"), c.team.value_or(0));
  }
}

TEST_F(FavouritesTest, SaveStoresTheFavouritesOfTheRun) {
  LoadFavourites();
  SetFavouriteLeague(4);
  SetFavouriteTeam(42);
  EXPECT_EQ(Stored(L"favleague"), 0u) << "changes stay in memory until the end";
  EXPECT_TRUE(SaveFavourites());
  EXPECT_EQ(Stored(L"favleague"), 4u);
  EXPECT_EQ(Stored(L"favteam"), 42u);

  // Forgets the values in memory, so that 4 and 42 can only come back from the store.
  SetFavouriteLeague(-1);
  SetFavouriteTeam(-1);
  LoadFavourites();
  EXPECT_EQ(FavouriteLeague(), 4);
  EXPECT_EQ(FavouriteTeam(), 42);
}

TEST_F(FavouritesTest, WithoutAStoreTheDefaultsHold) {
  const fs::path blocker = root_ / "blocker";
  // A plain file where the configuration folder should be, so nothing can be created below it. The
  // temporary stream is closed at the end of the statement, with its one byte written.
  std::ofstream(blocker) << "x";
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  EXPECT_TRUE(LoadFavourites());
  EXPECT_EQ(FavouriteLeague(), 1);
  EXPECT_EQ(FavouriteTeam(), 0);
  SetFavouriteLeague(5);
  EXPECT_TRUE(SaveFavourites()) << "a failed write is not reported";
  // Still the single byte, so the failed save did not write over the file.
  EXPECT_EQ(fs::file_size(blocker), 1u);
}

}  // namespace
