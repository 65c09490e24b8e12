// The desktop program against what a user's machine does to it, on a virtual X screen: its
// database damaged or replaced, its template damaged, a file size limit at the first start,
// thousands of leagues in its menu, and the ends a desktop session brings (a kill, a hang-up,
// the screen going away). Each case runs the real program from a program folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/favourites.h"
#include "app/vo_registry.h"
#include "data/database.h"
#include "testing/desktop_program.h"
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

// Start-up stores a missing favourite league as 0; an orderly end saves the one in use, 1.
constexpr const char* kSavedLeague = "\"favleague\" dword 1";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitFor(const std::function<bool()>& check, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return check();
}

// Whether the file is a database that opens and reads.
bool IsSoundDatabase(const fs::path& path) {
  CDatabase db;
  if (!db.Open(path.wstring())) return false;
  CRowset rows(db);
  return rows.Execute(L"PRAGMA quick_check") && rows.FirstRow() == S_OK &&
         std::wstring(rows.TextAt(0)) == L"ok";
}

class DesktopFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_->Running()) << "Xvfb did not start";
    screen_ = std::make_unique<sltest::XScreen>(xvfb_->Display());
    ASSERT_TRUE(screen_->Connected());
    program_ = std::make_unique<sltest::DesktopProgram>(folder_.Path(), kBuildFolder,
                                                        kBuildFolder / "maindb.sdf");
    ASSERT_TRUE(program_->Prepared()) << "no program or sample database in " << kBuildFolder;
    program_->SetErrorFile(errors_);
  }

  fs::path Template() const { return program_->ProgramFolder() / "maindb.sdf"; }
  fs::path UserDatabase() const { return program_->UserDatabase(); }
  std::string Errors() const { return Bytes(errors_); }

  // The main window, the one of the client area's width; false when it did not show.
  bool WaitForMainWindow() {
    const auto found = screen_->WaitForWindowTitled("Scorelane", sltest::kClientWidth, 60s);
    if (found) window_ = *found;
    return found.has_value();
  }

  bool WaitForOverview() {
    return WaitForMainWindow() && screen_->WaitForShot(
                                      [this](const sltest::Screenshot& shot) {
                                        return sltest::ShowsOverview(shot, window_, general_);
                                      },
                                      60s, last_);
  }

  // Waits for the message that standard error also carries, and closes its window.
  bool CloseMessageSaying(const std::string& words) {
    if (!WaitFor([&] { return Errors().find(words) != std::string::npos; }, 60s)) return false;
    const auto message = screen_->WaitForWindowTitled("Scorelane", std::nullopt, 30s);
    if (!message) return false;
    screen_->AskToClose(*message);
    return true;
  }

  std::optional<int> Quit(pid_t pid) {
    screen_->MovePointer(window_.x + sltest::kClientWidth / 2,
                         window_.y + sltest::kClientHeight / 2);
    screen_->PressKey("q", true);
    return program_->WaitForExit(pid, 30s);
  }

  std::string RegistryStore() const {
    return Bytes(program_->ConfigHome() / "scorelane" / "registry");
  }

  // Waits until the screen has stopped changing and keeps that picture as the last one.
  bool WaitForStill() { return screen_->WaitForStill(30s, last_); }

  // Presses the keys, the pointer over the client area so that they reach the page, and waits
  // for the page to change and settle.
  bool PressAndSettle(const std::vector<std::string>& keys) {
    screen_->MovePointer(window_.x + sltest::kClientWidth / 2,
                         window_.y + sltest::kClientHeight / 2);
    const sltest::Screenshot before = last_;
    for (const std::string& key : keys)
      screen_->PressKey(key);
    return screen_->WaitForShot(
               [&before](const auto& shot) { return shot.pixels != before.pixels; }, 30s, last_) &&
           WaitForStill();
  }

  // Moves the focus on with Tab, one field at a time, the pointer over the client area.
  bool TabToNextField() {
    screen_->MovePointer(window_.x + sltest::kClientWidth / 2,
                         window_.y + sltest::kClientHeight / 2);
    return screen_->TabToNextField(
        [](const auto& before, const auto& now) { return before.pixels != now.pixels; }, last_);
  }

  int ShadedPixels(const sltest::Screenshot& shot) const {
    return shot.Count(window_.x, window_.y, window_.x + sltest::kClientWidth,
                      window_.y + sltest::kClientHeight, 0xF0F0F0);
  }

  void KeepScreenshot(const std::string& name) {
    std::error_code error;
    fs::create_directories(kArtefacts, error);
    last_.SavePng(kArtefacts / name);
  }

  TempFolder folder_;
  const fs::path errors_ = folder_ / "errors.txt";
  std::unique_ptr<sltest::XvfbServer> xvfb_ = std::make_unique<sltest::XvfbServer>(1024, 768);
  std::unique_ptr<sltest::XScreen> screen_;
  std::unique_ptr<sltest::DesktopProgram> program_;
  sltest::ScreenRect window_;
  sltest::Screenshot last_;
  const sltest::Picture general_ = sltest::LoadPicture(kBuildFolder / "images" / "head_hi.gif");
};

// What a machine does to a user's database file, made from a sound copy in its place.
struct Damage {
  const char* what;
  void (*make)(const fs::path& file);
  const char* said;  // what the message says of it
};

const Damage kDamages[] = {
    {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
     "is damaged"},
    {"bytes flipped",
     [](const fs::path& f) {
       std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
       for (std::streamoff page = 1; page < 40; page += 3) {
         file.seekp(page * 4096);
         file << std::string(16, '\x5A');
       }
     },
     "is damaged"},
    {"zero length", [](const fs::path& f) { fs::resize_file(f, 0); }, "is not a database"},
    {"a folder in its place",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_directory(f);
     },
     "is not a file"},
    {"a FIFO in its place",
     [](const fs::path& f) {
       fs::remove(f);
       ::mkfifo(f.c_str(), 0600);
     },
     "is not a file"},
    {"a link to /dev/null",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_symlink("/dev/null", f);
     },
     "is not a file"},
    {"mode 000", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, "cannot be read"},
};

// A damaged or unreadable database of the user's is never shown as empty pages: it is moved
// aside as it is, a fresh copy of the template takes its place, the message says so and where
// the old file went, and the program runs on the copy.
TEST_F(DesktopFaultsTest, AnUnsoundUsersDatabaseIsMovedAsideAndCopiedAnew) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    // Root reads a file of mode 000: it is no fault then.
    if (std::string(damage.what) == "mode 000" && geteuid() == 0) continue;
    fs::remove_all(UserDatabase().parent_path());
    fs::create_directories(UserDatabase().parent_path());
    fs::copy_file(Template(), UserDatabase());
    damage.make(UserDatabase());
    const fs::file_type madeType = fs::symlink_status(UserDatabase()).type();
    fs::remove(errors_);

    const pid_t pid = program_->Start();
    ASSERT_TRUE(CloseMessageSaying("was moved aside")) << Errors();
    EXPECT_NE(Errors().find(UserDatabase().string() + " " + damage.said), std::string::npos)
        << Errors();
    const std::string aside = UserDatabase().string() + ".damaged-";
    EXPECT_NE(Errors().find("moved aside to " + aside), std::string::npos) << Errors();
    const bool shown = WaitForOverview();
    KeepScreenshot("desktop_database_replaced.png");
    EXPECT_TRUE(shown) << "see desktop_database_replaced.png";
    EXPECT_EQ(Quit(pid), 0);

    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(UserDatabase().parent_path())) {
      const std::string name = entry.path().string();
      if (name.rfind(aside, 0) != 0 || name.ends_with("-wal")) continue;
      ++setAside;
      EXPECT_EQ(entry.symlink_status().type(), madeType) << "moved as it was";
    }
    EXPECT_EQ(setAside, 1);
    EXPECT_TRUE(IsSoundDatabase(UserDatabase()));
  }
}

// A damaged template, or one that is no database at all, is never copied: the message says why,
// the program ends with 1, and nothing of the user's is changed, a damaged database of theirs
// included.
TEST_F(DesktopFaultsTest, AnUnsoundTemplateIsNeverCopied) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    bool usersThere;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"cut to 4 KB", [](const fs::path& f) { fs::resize_file(f, 4096); }, false, "is damaged"},
      {"no database",
       [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "no database\n"; }, true,
       "is not a database"},
  };
  const std::string sound = Bytes(Template());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserDatabase().parent_path());
    std::ofstream(Template(), std::ios::trunc | std::ios::binary) << sound;
    if (c.usersThere) {
      fs::create_directories(UserDatabase().parent_path());
      std::ofstream(UserDatabase(), std::ios::binary) << sound.substr(0, 8192);
    }
    c.spoil(Template());
    const std::string userBefore = c.usersThere ? Bytes(UserDatabase()) : "";
    fs::remove(errors_);

    const pid_t pid = program_->Start();
    ASSERT_TRUE(CloseMessageSaying("so it is not copied")) << Errors();
    EXPECT_NE(Errors().find(Template().string() + " " + c.said), std::string::npos) << Errors();
    EXPECT_EQ(program_->WaitForExit(pid, 30s), 1);
    if (c.usersThere) {
      EXPECT_TRUE(Bytes(UserDatabase()) == userBefore) << "the user's file changed";
      EXPECT_EQ(std::distance(fs::directory_iterator(UserDatabase().parent_path()),
                              fs::directory_iterator()),
                1);
    } else {
      EXPECT_FALSE(fs::exists(UserDatabase()));
    }
  }
}

// Under "ulimit -f" the first start's copy cannot be written: the message of a failed copy, exit
// code 1, and nothing left behind, rather than the process killed unseen.
TEST_F(DesktopFaultsTest, AFirstStartThatCannotWriteSaysSo) {
  program_->SetFileSizeLimit(64 * 1024);
  const pid_t pid = program_->Start();
  ASSERT_TRUE(CloseMessageSaying("cannot be written to")) << Errors();
  EXPECT_NE(Errors().find("File too large"), std::string::npos) << Errors();
  EXPECT_EQ(program_->WaitForExit(pid, 30s), 1);
  EXPECT_FALSE(fs::exists(UserDatabase()));
  EXPECT_EQ(
      std::distance(fs::directory_iterator(UserDatabase().parent_path()), fs::directory_iterator()),
      0);
}

// A kill and a hang-up end the program as Exit does: exit code 0, favourites saved.
TEST_F(DesktopFaultsTest, TermAndHangUpEndTheProgramAsExitDoes) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(program_->ConfigHome() / "scorelane");
    const pid_t pid = program_->Start();
    ASSERT_TRUE(WaitForOverview());
    ASSERT_EQ(RegistryStore().find(kSavedLeague), std::string::npos) << "saved before the end";
    ::kill(pid, signal);
    EXPECT_EQ(program_->WaitForExit(pid, 30s), 0);
    EXPECT_NE(RegistryStore().find(kSavedLeague), std::string::npos) << RegistryStore();
  }
}

// The end of a desktop session takes the screen away under the program: it saves what Exit
// saves and ends with 0 (the toolkit alone ends it with 1 and nothing saved).
TEST_F(DesktopFaultsTest, TheScreenGoingAwayEndsTheProgramWithTheFavouritesSaved) {
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForOverview());
  ASSERT_EQ(RegistryStore().find(kSavedLeague), std::string::npos);
  screen_.reset();  // this test's own connection goes first
  xvfb_.reset();
  EXPECT_EQ(program_->WaitForExit(pid, 30s), 0);
  EXPECT_NE(RegistryStore().find(kSavedLeague), std::string::npos) << RegistryStore();
}

// Leagues come from the update server, any number of them: the popup holds what fits on the
// screen and scrolls, opens at once, and its first item is ready for Return.
TEST_F(DesktopFaultsTest, TheLeaguesPopupOfThousandsOfLeaguesOpensAndChooses) {
  int firstLeague = 0;
  {
    CDatabase db;
    ASSERT_TRUE(db.Open(Template().wstring()));
    CRowset first(db);
    ASSERT_TRUE(first.Execute(L"SELECT id FROM leagues ORDER BY name ASC"));
    ASSERT_EQ(first.FirstRow(), S_OK);
    first.IntOf(L"id", firstLeague);
  }
  const sltest::Picture leaguePicture = sltest::LoadPicture(
      kBuildFolder / "images" / ("head_league_" + std::to_string(firstLeague) + "_hi.gif"));
  ASSERT_GT(leaguePicture.height, 0);
  int added = 0;
  for (const int leagues : {2000, 20000}) {
    SCOPED_TRACE(leagues);
    {
      // Named to follow the sample's leagues, so the first item stays a league with a page.
      CDatabase db;
      ASSERT_TRUE(db.Open(Template().wstring()));
      CTransaction transaction(db);
      CRowset insert(db);
      for (; added < leagues; ++added) {
        ASSERT_TRUE(insert.Execute(L"INSERT INTO leagues (id, name) VALUES (" +
                                   std::to_wstring(1000 + added) + L", '~ League " +
                                   std::to_wstring(added) + L"')"));
      }
      ASSERT_TRUE(transaction.Commit());
    }
    fs::remove_all(UserDatabase().parent_path());
    const pid_t pid = program_->Start();
    ASSERT_TRUE(WaitForOverview());

    const int width = sltest::kClientWidth / 5;
    screen_->Click(window_.x + width + width / 2,
                   window_.y + sltest::kClientHeight + sltest::kMenuBarHeight / 2);
    const sltest::Screenshot before = last_;
    ASSERT_TRUE(screen_->WaitForShot(
        [&before](const auto& shot) { return shot.pixels != before.pixels; }, 30s, last_))
        << "the popup did not open";
    KeepScreenshot("desktop_many_leagues_popup.png");
    screen_->PressKey("Return");
    const bool shown = screen_->WaitForShot(
        [&](const auto& shot) {
          return sltest::BannerMatch(shot, window_, leaguePicture) > 0.9 &&
                 sltest::HeaderRowPixels(shot, window_, leaguePicture.height) > 200;
        },
        30s, last_);
    KeepScreenshot("desktop_many_leagues_league.png");
    EXPECT_TRUE(shown) << "league " << firstLeague << " not shown; see the screenshots";
    EXPECT_TRUE(program_->Running(pid));
    EXPECT_EQ(Quit(pid), 0);
  }
}

// All results and standings of the database, to see that a save left them as they were.
std::wstring ResultsAndStandings(const fs::path& database) {
  CDatabase db;
  if (!db.Open(database.wstring())) return L"(no database)";
  std::wstring all;
  for (const wchar_t* sql : {L"SELECT id, result FROM games ORDER BY id",
                             L"SELECT id, position, points, goals FROM tables ORDER BY id"}) {
    CRowset rows(db);
    if (!rows.Execute(sql)) return L"(failed)";
    rows.ForEachRow([&] {
      for (int i = 0; i < rows.ColumnCount(); ++i)
        all += std::wstring(rows.TextAt(i)) + L",";
      all += L";";
    });
  }
  return all;
}

// A result saved on the real window while another program holds the database: nothing of it
// is stored, the game page says why in its own line, and the window answers at once afterwards
// (the save waits about two seconds at most, not the whole time the lock is held).
TEST_F(DesktopFaultsTest, ASaveWhileAnotherProgramHoldsTheDatabaseSaysSoAndStoresNothing) {
  fs::create_directories(UserDatabase().parent_path());
  fs::copy_file(Template(), UserDatabase());
  {
    // A favourite team whose games My Team lists, each linked to its game page.
    ScopedEnvironment configHome("XDG_CONFIG_HOME", program_->ConfigHome().string());
    SetApplicationName(kApplicationName);
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
    ASSERT_TRUE(key.WriteDword(L"favleague", 1));
    ASSERT_TRUE(key.WriteDword(L"favteam", 1));
  }
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForOverview());
  ASSERT_TRUE(WaitForStill());

  // My Team; its summary's link, the team's, then its first game.
  const int width = sltest::kClientWidth / 5;
  screen_->Click(window_.x + 3 * width + width / 2,
                 window_.y + sltest::kClientHeight + sltest::kMenuBarHeight / 2);
  ASSERT_TRUE(screen_->WaitForShot(
      [this](const auto& shot) { return !sltest::ShowsOverview(shot, window_, general_); }, 30s,
      last_));
  ASSERT_TRUE(WaitForStill());
  for (int field = 0; field < 3; ++field)
    ASSERT_TRUE(TabToNextField()) << "field " << field + 1 << " did not take the focus";
  ASSERT_TRUE(PressAndSettle({"Return"})) << "no game page";
  const int shadedBefore = ShadedPixels(last_);
  const std::wstring stored = ResultsAndStandings(UserDatabase());

  CDatabase holder;
  ASSERT_TRUE(holder.Open(UserDatabase().wstring()));
  ASSERT_TRUE(CRowset(holder).Execute(L"BEGIN IMMEDIATE"));
  // The home team's link, the two selects, the guest's link, Save.
  for (int field = 0; field < 5; ++field)
    ASSERT_TRUE(TabToNextField()) << "field " << field + 1 << " did not take the focus";
  screen_->PressKey("Return");
  const bool told = screen_->WaitForShot(
      [&](const auto& shot) { return ShadedPixels(shot) > shadedBefore + 3000; }, 20s, last_);
  KeepScreenshot("desktop_save_refused.png");
  ASSERT_TRUE(told) << "no line says why; see desktop_save_refused.png";
  EXPECT_TRUE(ResultsAndStandings(UserDatabase()) == stored) << "something was stored";

  // Still held: the window answers, Backspace goes back to My Team.
  ASSERT_TRUE(WaitForStill());
  EXPECT_TRUE(PressAndSettle({"BackSpace"})) << "the window does not answer";
  ASSERT_TRUE(CRowset(holder).Execute(L"COMMIT"));
  holder.Close();
  EXPECT_TRUE(ResultsAndStandings(UserDatabase()) == stored) << "stored once the lock went";
  EXPECT_EQ(Quit(pid), 0);
}

}  // namespace
