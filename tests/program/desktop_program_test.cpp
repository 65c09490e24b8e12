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

#include "app/favourites.h"
#include "app/update_server_setting.h"
#include "data/database.h"
#include "testing/http_test_server.h"
#include "testing/scoped_environment.h"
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

  bool WaitForScreen(const std::function<bool(const sltest::Screenshot&)>& check,
                     std::chrono::milliseconds limit = 30s) {
    return screen_->WaitForShot(check, limit, last_);
  }

  bool WaitForWindow() {
    const std::optional<sltest::ScreenRect> found =
        screen_->WaitForWindowTitled("Scorelane", std::nullopt, 30s);
    if (found) window_ = *found;
    return found.has_value();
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

  // The pointer over the client area, so that the keys reach the window.
  void PointAtClientArea() {
    screen_->MovePointer(window_.x + kClientWidth / 2, window_.y + kClientHeight / 2);
  }

  // Pixels of a band of the window (rows top to bottom, client coordinates) in the last shot.
  std::vector<std::uint32_t> Band(const sltest::Screenshot& shot, int top, int bottom) const {
    std::vector<std::uint32_t> pixels;
    for (int y = window_.y + top; y < window_.y + bottom; ++y) {
      for (int x = window_.x; x < window_.x + kClientWidth; ++x)
        pixels.push_back(shot.At(x, y));
    }
    return pixels;
  }
  std::vector<std::uint32_t> ClientBand(const sltest::Screenshot& shot) const {
    return Band(shot, 0, kClientHeight);
  }
  std::vector<std::uint32_t> BarBand(const sltest::Screenshot& shot) const {
    return Band(shot, kClientHeight, kClientHeight + kMenuBarHeight);
  }

  // Waits until the screen has stopped changing (a page loaded and painted, the keys typed so
  // far shown) and keeps that picture as the last one; a fixed pause is too short on a busy
  // machine.
  bool WaitForStill() { return screen_->WaitForStill(30s, last_); }

  // Waits for the client area to change from what it showed last.
  bool WaitForClientChange() {
    const std::vector<std::uint32_t> before = ClientBand(last_);
    return WaitForScreen([&](const auto& shot) { return ClientBand(shot) != before; });
  }

  // Presses a key that moves the focus or changes a field, and waits until the page has taken
  // it and stands still again: a busy machine may otherwise deliver the next key before the
  // viewer has moved its focus, and a Tab is lost.
  bool PressAndWaitForClientChange(const char* key) {
    screen_->PressKey(key);
    return WaitForClientChange() && WaitForStill();
  }

  // The settings pages fill their client area with their own colour.
  bool SettingsShown(const sltest::Screenshot& shot) const {
    return shot.Count(window_.x, window_.y, window_.x + kClientWidth, window_.y + kClientHeight,
                      0x188C8D) > kClientWidth * kClientHeight / 4;
  }

  // Moves the focus on with Tab, as the page's client area shows it.
  bool TabToNextField() {
    return screen_->TabToNextField(
        [this](const auto& before, const auto& now) {
          return ClientBand(before) != ClientBand(now);
        },
        last_);
  }

  // Follows the overview's first link from the keyboard and waits for its page.
  bool FollowFirstLink() {
    PointAtClientArea();
    screen_->PressKey("Tab");
    screen_->PressKey("Return");
    return WaitForScreen([this](const auto& shot) { return !ShowsOverview(shot); });
  }

  bool AboutShown() { return !screen_->WindowsTitled("About Scorelane").empty(); }

  bool WaitFor(const std::function<bool()>& check, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (check()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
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

// File > Exit while the update waits on a server that accepts the request and never answers:
// the window goes and the process with it, at once rather than after the download's stall limit,
// with nothing of the run applied.
TEST_F(DesktopProgramTest, ExitDuringAnUpdateOnASilentServerEndsTheProcessAtOnce) {
  HttpTestServer silent;
  ASSERT_TRUE(silent.Listening());
  HttpTestResponse never;
  never.held = true;
  never.body = "$update;type,string,20;server,string,100;file,string,200;$lastchange,999,;$";
  silent.Serve("/admin/scorelane/update.php", never);
  {
    ScopedEnvironment configHome("XDG_CONFIG_HOME", program_->ConfigHome().string());
    SetApplicationName(kApplicationName);
    ASSERT_TRUE(StoreUpdateServerSetting(L"127.0.0.1:" + std::to_wstring(silent.Port())));
  }
  ScopedEnvironment noProxy("no_proxy", "*");
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  // File, then its second item, Update.
  ClickMenuButton(0);
  const sltest::Screenshot before = last_;
  ASSERT_TRUE(WaitForScreen([&before](const auto& shot) { return shot.pixels != before.pixels; }))
      << "the popup did not open";
  screen_->PressKey("Down");
  screen_->PressKey("Return");
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (silent.RequestLines().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(silent.RequestLines().empty()) << "the update did not ask the server";

  // Ctrl+Q. Meant to end within a second; 5 s only tells that from the 60-second stall.
  screen_->MovePointer(window_.x + kClientWidth / 2, window_.y + kClientHeight / 2);
  screen_->PressKey("q", true);
  EXPECT_EQ(program_->WaitForExit(pid, 5s), 0);
  CDatabase db;
  ASSERT_TRUE(db.Open(program_->UserDatabase().wstring()));
  CRowset mark(db);
  ASSERT_TRUE(mark.Execute(L"SELECT value FROM settings WHERE name='lastchange'"));
  if (mark.FirstRow() == 0 && mark.TextOf(L"value") != nullptr) {
    EXPECT_NE(std::wstring(mark.TextOf(L"value")), L"999");
  }
}

// One running copy per display: the same settings folder on two screens gives two copies, and
// a second start on the first screen brings that one forward and ends.
TEST_F(DesktopProgramTest, EachDisplayHasACopyOfItsOwn) {
  sltest::XvfbServer otherXvfb{1024, 768};  // sets DISPLAY to itself
  ASSERT_TRUE(otherXvfb.Running());
  sltest::XScreen other(otherXvfb.Display());
  ASSERT_TRUE(other.Connected());
  ScopedEnvironment display("DISPLAY", xvfb_.Display());

  const pid_t first = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  display.Set(otherXvfb.Display());
  const pid_t second = program_->Start();
  other.WaitForWindowTitled("Scorelane", std::nullopt, 30s);
  ASSERT_EQ(other.WindowsTitled("Scorelane").size(), 1u) << "no window on the other display";
  EXPECT_TRUE(program_->Running(first));
  EXPECT_TRUE(program_->Running(second));

  display.Set(xvfb_.Display());
  const pid_t third = program_->Start();
  EXPECT_EQ(program_->WaitForExit(third, 30s), 0);
  EXPECT_TRUE(program_->Running(first));
  EXPECT_TRUE(program_->Running(second));
  EXPECT_EQ(screen_->WindowsTitled("Scorelane").size(), 1u);
  EXPECT_EQ(other.WindowsTitled("Scorelane").size(), 1u);

  EXPECT_EQ(Quit(first), 0);
  other.AskToClose(other.WindowsTitled("Scorelane").front());
  EXPECT_EQ(program_->WaitForExit(second, 30s), 0);
}

// The update server form on the real window, driven by keys alone: a value that is no address
// is refused in the page and not stored, a host name is stored in the registry store.
TEST_F(DesktopProgramTest, TheUpdateServerFormRefusesABadValueAndStoresAGoodOne) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  // File, then its third item, Settings.
  ClickMenuButton(0);
  const sltest::Screenshot overview = last_;
  ASSERT_TRUE(WaitForScreen([&overview](const auto& shot) {
    return shot.pixels != overview.pixels;
  })) << "the popup did not open";
  ASSERT_TRUE(WaitForStill());
  for (const char* key : {"Down", "Down"})
    ASSERT_TRUE(PressAndWaitForClientChange(key)) << key << " moved no item";
  screen_->PressKey("Return");
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return SettingsShown(shot); }))
      << "no settings page";
  ASSERT_TRUE(WaitForStill());

  // The menu's fourth link, then the form's field.
  screen_->MovePointer(window_.x + kClientWidth / 2, window_.y + kClientHeight - 5);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(TabToNextField()) << "link " << i + 1 << " did not take the focus";
  const sltest::Screenshot menu = screen_->Capture();
  screen_->PressKey("Return");
  ASSERT_TRUE(WaitForScreen([&menu](const auto& shot) { return shot.pixels != menu.pixels; }))
      << "the form did not open";
  ASSERT_TRUE(WaitForStill());
  ASSERT_TRUE(TabToNextField()) << "the field did not take the focus";
  const auto typeValue = [this](const std::vector<std::string>& keys) {
    screen_->PressKey("End");
    for (int i = 0; i < 20; ++i)
      screen_->PressKey("BackSpace");
    for (const std::string& key : keys)
      screen_->PressKey(key);
  };

  typeValue({"a", "period", "period", "b"});
  std::this_thread::sleep_for(300ms);
  const sltest::Screenshot typed = screen_->Capture();
  screen_->PressKey("Return");
  // The message stands in a shaded row that the form has not shown before.
  const auto shadedPixels = [this](const sltest::Screenshot& shot) {
    return shot.Count(window_.x, window_.y, window_.x + kClientWidth, window_.y + kClientHeight,
                      0xF0F0F0);
  };
  EXPECT_LT(shadedPixels(typed), 2000);
  const bool refused =
      WaitForScreen([&shadedPixels](const auto& shot) { return shadedPixels(shot) > 8000; });
  KeepScreenshot("desktop_update_server_refused.png");
  ASSERT_TRUE(refused) << "no message; see desktop_update_server_refused.png";
  EXPECT_EQ(RegistryStore().find("updateserver"), std::string::npos) << RegistryStore();

  ASSERT_TRUE(WaitForStill());
  ASSERT_TRUE(TabToNextField()) << "the field did not take the focus again";
  typeValue({"u", "p", "d", "a", "t", "e", "s", "period", "t", "e", "s", "t"});
  screen_->PressKey("Return");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (RegistryStore().find("updates.test") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(RegistryStore().find("\"updateserver\" sz \"updates.test\""), std::string::npos)
      << RegistryStore();
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, BackspaceAndAltLeftGoBackFromALinkedPage) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  ASSERT_TRUE(FollowFirstLink());
  screen_->PressKey("BackSpace");
  EXPECT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }))
      << "Backspace did not go back";

  ASSERT_TRUE(FollowFirstLink());
  screen_->PressChord({"Alt_L", "Left"});
  EXPECT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }))
      << "Alt+Left did not go back";
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, F5ShowsThePageAnewAsItFirstCame) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  ASSERT_TRUE(WaitForStill());
  const std::vector<std::uint32_t> first = ClientBand(last_);

  // The first link gets the focus, and its ring; the page shown anew has neither.
  PointAtClientArea();
  screen_->PressKey("Tab");
  ASSERT_TRUE(WaitForClientChange()) << "no link took the focus";
  screen_->PressKey("F5");
  const bool anew = WaitForScreen([&](const auto& shot) { return ClientBand(shot) == first; });
  KeepScreenshot("desktop_f5.png");
  EXPECT_TRUE(anew) << "F5 did not show the overview anew; see desktop_f5.png";
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, AltFOpensTheFilePopupAndEscapeOrReturnCloseTheAboutBox) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));

  for (const char* closingKey : {"Escape", "Return"}) {
    SCOPED_TRACE(closingKey);
    PointAtClientArea();
    screen_->PressChord({"Alt_L", "f"});
    ASSERT_TRUE(WaitForClientChange()) << "Alt+F did not open the popup";
    // Its first item, About, is ready.
    screen_->PressKey("Return");
    ASSERT_TRUE(WaitFor([this] { return AboutShown(); })) << "the About box did not open";
    const sltest::ScreenRect about = screen_->WindowsTitled("About Scorelane").front();
    screen_->MovePointer(about.x + about.width / 2, about.y + about.height / 2);
    screen_->PressKey(closingKey);
    EXPECT_TRUE(WaitFor([this] { return !AboutShown(); })) << "the About box stayed";
    ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  }
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopProgramTest, ALanguageSavedInTheSettingsRelabelsTheMenuBarAtOnce) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  const std::vector<std::uint32_t> englishBar = BarBand(last_);

  // File, its third item (Settings); then the settings' second link (Language).
  PointAtClientArea();
  screen_->PressChord({"Alt_L", "f"});
  ASSERT_TRUE(WaitForClientChange());
  ASSERT_TRUE(WaitForStill());
  for (const char* key : {"Down", "Down"})
    ASSERT_TRUE(PressAndWaitForClientChange(key)) << key << " moved no item";
  screen_->PressKey("Return");
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return SettingsShown(shot); }))
      << "no settings page";
  ASSERT_TRUE(WaitForStill());
  ASSERT_TRUE(TabToNextField()) << "no link took the focus";
  ASSERT_TRUE(TabToNextField()) << "the focus stayed on the first link";
  screen_->PressKey("Return");
  ASSERT_TRUE(WaitForClientChange()) << "the language page did not open";
  ASSERT_TRUE(WaitForStill());
  // The first language by name, Deutsch, and Save.
  ASSERT_TRUE(TabToNextField()) << "no language took the focus";
  ASSERT_TRUE(PressAndWaitForClientChange("space")) << "Deutsch was not chosen";
  ASSERT_TRUE(TabToNextField()) << "Save did not take the focus";
  screen_->PressKey("Return");
  const bool relabelled =
      WaitForScreen([&](const auto& shot) { return BarBand(shot) != englishBar; });
  KeepScreenshot("desktop_language.png");
  ASSERT_TRUE(relabelled) << "the menu bar kept its labels; see desktop_language.png";
  EXPECT_TRUE(program_->Running(pid));

  // The German bar answers its own letters: Alt+D opens "Datei".
  ASSERT_TRUE(WaitForStill());
  PointAtClientArea();
  screen_->PressChord({"Alt_L", "d"});
  EXPECT_TRUE(WaitForClientChange()) << "Alt+D did not open the popup";
  KeepScreenshot("desktop_datei.png");
  screen_->PressKey("Escape");
  EXPECT_EQ(Quit(pid), 0);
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
