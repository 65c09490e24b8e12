// The desktop program as a user meets it, on a virtual X screen: started from its own program
// folder on the sample database, watched through screenshots and driven by real pointer and
// key events.
#include "testing/desktop_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "data/database.h"
#include "testing/screen_pictures.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBuildFolder = SCORELANE_BUILD_FOLDER;
const fs::path kArtefacts = kBuildFolder / "tests" / "artefacts";

using sltest::kClientHeight;
using sltest::kClientWidth;
using sltest::kMenuBarHeight;
using sltest::LoadPicture;
using sltest::Picture;

// Start-up stores a missing favourite league as 0; the end of the run saves the one in use.
constexpr const char* kSavedLeague = "\"favleague\" dword 1";

class DesktopProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.Running()) << "Xvfb did not start";
    screen_ = std::make_unique<sltest::XScreen>(xvfb_.Display());
    ASSERT_TRUE(screen_->Connected());
    program_ = std::make_unique<sltest::DesktopProgram>(folder_.Path(), kBuildFolder,
                                                        kBuildFolder / "maindb.sdf");
    ASSERT_TRUE(program_->Prepared())
        << "no program, pictures or sample database in " << kBuildFolder;
  }

  // Polls the screen until check holds (the program is another process: there is nothing to
  // wait on but what it shows).
  bool WaitForScreen(const std::function<bool(const sltest::Screenshot&)>& check,
                     std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      last_ = screen_->Capture();
      if (check(last_)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  bool WaitForWindow() {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto windows = screen_->WindowsTitled("Scorelane");
      if (!windows.empty()) {
        window_ = windows.front();
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  bool ShowsOverview(const sltest::Screenshot& shot) const {
    return sltest::ShowsOverview(shot, window_, general_);
  }

  double BannerMatch(const sltest::Screenshot& shot, const Picture& picture) const {
    return sltest::BannerMatch(shot, window_, picture);
  }

  void ClickMenuButton(int index) {
    const int width = kClientWidth / 5;
    screen_->Click(window_.x + index * width + width / 2,
                   window_.y + kClientHeight + kMenuBarHeight / 2);
  }

  // Ends the program with Ctrl+Q, the pointer over its window so the keys reach it.
  std::optional<int> Quit(pid_t pid) {
    screen_->MovePointer(window_.x + kClientWidth / 2, window_.y + kClientHeight / 2);
    screen_->PressKey("q", true);
    return program_->WaitForExit(pid, 30s);
  }

  std::string RegistryStore() const {
    std::ostringstream text;
    for (const auto& entry : fs::recursive_directory_iterator(program_->ConfigHome())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      text << in.rdbuf();
    }
    return text.str();
  }

  void KeepScreenshot(const std::string& name) {
    std::error_code error;
    fs::create_directories(kArtefacts, error);
    last_.SavePng(kArtefacts / name);
  }

  TempFolder folder_;
  sltest::XvfbServer xvfb_{1024, 768};
  std::unique_ptr<sltest::XScreen> screen_;
  std::unique_ptr<sltest::DesktopProgram> program_;
  sltest::ScreenRect window_;
  sltest::Screenshot last_;
  const Picture general_ = LoadPicture(kBuildFolder / "images" / "head_hi.gif");
};

// The league whose item comes first in the "Leagues" popup (ordered by name).
int FirstLeagueByName(const fs::path& database) {
  CDatabase db;
  if (!db.Open(database.wstring())) return 0;
  CRowset rows(db);
  int id = 0;
  if (rows.Execute(L"SELECT id, name FROM leagues ORDER BY name ASC") && rows.FirstRow() == 0) {
    rows.IntOf(L"id", id);
  }
  return id;
}

TEST_F(DesktopProgramTest, StartsOnTheOverviewAndCtrlQEndsItWithTheFavouritesSaved) {
  ASSERT_GT(general_.height, 0);
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  EXPECT_EQ(window_.width, kClientWidth);
  EXPECT_EQ(window_.height, kClientHeight + kMenuBarHeight);
  const bool shown = WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); });
  KeepScreenshot("desktop_overview.png");
  ASSERT_TRUE(shown) << "no overview with its banner; see desktop_overview.png";

  // The menu bar: its buttons' labels make more than a plain band of one colour.
  std::set<std::uint32_t> colours;
  for (int y = window_.y + kClientHeight; y < window_.y + kClientHeight + kMenuBarHeight; ++y) {
    for (int x = window_.x; x < window_.x + kClientWidth; ++x)
      colours.insert(last_.At(x, y));
  }
  EXPECT_GT(colours.size(), 4u);

  EXPECT_EQ(Quit(pid), 0);
  const std::string store = RegistryStore();
  EXPECT_NE(store.find(kSavedLeague), std::string::npos) << store;
  EXPECT_NE(store.find("\"favteam\" dword 0"), std::string::npos) << store;
}

TEST_F(DesktopProgramTest, ClosingTheWindowFromTheDesktopEndsTheProgramWithTheFavouritesSaved) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  screen_->AskToClose(window_);
  EXPECT_EQ(program_->WaitForExit(pid, 30s), 0);
  EXPECT_NE(RegistryStore().find(kSavedLeague), std::string::npos) << RegistryStore();
}

TEST_F(DesktopProgramTest, ALeagueFromTheLeaguesPopupOpensItsLeaguePage) {
  const int league = FirstLeagueByName(program_->ProgramFolder() / "maindb.sdf");
  ASSERT_GT(league, 0);
  const Picture leaguePicture =
      LoadPicture(kBuildFolder / "images" / ("head_league_" + std::to_string(league) + "_hi.gif"));
  ASSERT_GT(leaguePicture.height, 0);
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  ClickMenuButton(1);
  const sltest::Screenshot before = last_;
  ASSERT_TRUE(WaitForScreen([&before](const auto& shot) { return shot.pixels != before.pixels; }))
      << "the popup did not open";
  // The popup opens with its first item ready: Return chooses it.
  screen_->PressKey("Return");
  const bool shown = WaitForScreen([&](const auto& shot) {
    return BannerMatch(shot, leaguePicture) > 0.9 &&
           sltest::HeaderRowPixels(shot, window_, leaguePicture.height) > 200;
  });
  KeepScreenshot("desktop_league.png");
  EXPECT_TRUE(shown) << "league " << league << " not shown; see desktop_league.png";
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, AFollowedLinkOpensItsPageAndBackReturnsToTheOverview) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  // The viewer has the focus: Tab moves to the first link, Return follows it.
  screen_->MovePointer(window_.x + kClientWidth / 2, window_.y + kClientHeight / 2);
  screen_->PressKey("Tab");
  screen_->PressKey("Return");
  const bool left = WaitForScreen([this](const auto& shot) { return !ShowsOverview(shot); });
  KeepScreenshot("desktop_linked_page.png");
  ASSERT_TRUE(left) << "the link did not open another page; see desktop_linked_page.png";

  ClickMenuButton(4);  // "<"
  EXPECT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, ASecondStartLeavesOneProcess) {
  const pid_t first = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  const fs::path database = program_->UserDatabase();
  const std::string storeBefore = RegistryStore();
  const auto databaseChanged = fs::last_write_time(database);
  const pid_t second = program_->Start();
  EXPECT_EQ(program_->WaitForExit(second, 30s), 0);
  // The second start asked the first to come forward and touched nothing of its own.
  EXPECT_EQ(RegistryStore(), storeBefore);
  EXPECT_EQ(fs::last_write_time(database), databaseChanged);
  EXPECT_TRUE(program_->Running(first));
  EXPECT_EQ(screen_->WindowsTitled("Scorelane").size(), 1u);
  EXPECT_EQ(Quit(first), 0);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// As an installed program folder is to everybody but its owner.
TEST_F(DesktopProgramTest, FromAReadOnlyProgramFolderTheUserGetsACopyOfItsDatabase) {
  const fs::path folder = program_->ProgramFolder();
  const std::string templateBytes = Bytes(folder / "maindb.sdf");
  fs::permissions(folder / "maindb.sdf",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto programFolderChanged = fs::last_write_time(folder);

  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  EXPECT_EQ(Quit(pid), 0);
  EXPECT_EQ(Bytes(program_->UserDatabase()), templateBytes);
  EXPECT_EQ(Bytes(folder / "maindb.sdf"), templateBytes);
  EXPECT_EQ(fs::last_write_time(folder), programFolderChanged)
      << "a file was made or removed there";
  fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(DesktopProgramTest, WithoutADatabaseToCopyAMessageSaysSoAndTheProgramEnds) {
  fs::remove(program_->ProgramFolder() / "maindb.sdf");
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow()) << "no message";
  // Its text drawn: more than a background and a frame.
  const bool drawn = WaitForScreen([this](const auto& shot) {
    std::set<std::uint32_t> colours;
    for (int y = window_.y; y < window_.y + window_.height && y < shot.height; ++y) {
      for (int x = window_.x; x < window_.x + window_.width && x < shot.width; ++x)
        colours.insert(shot.At(x, y));
    }
    return colours.size() > 4;
  });
  KeepScreenshot("desktop_database_message.png");
  EXPECT_TRUE(drawn) << "see desktop_database_message.png";
  // The message is all there is: no main window of empty pages.
  EXPECT_EQ(screen_->WindowsTitled("Scorelane").size(), 1u);
  screen_->AskToClose(window_);
  EXPECT_EQ(program_->WaitForExit(pid, 30s), 1);
  EXPECT_FALSE(fs::exists(program_->UserDatabase()));
}

}  // namespace
