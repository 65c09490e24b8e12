// The desktop program's window on a virtual X screen: sized and maximised the way a window
// manager does it, zoomed with its keys, remembered over a restart, laid out on the small
// screen in more than one language, and shrinking a document wider than its view.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "data/database.h"
#include "platform/registry.h"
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

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr wchar_t kProgramKey[] = L"Software\\Ordwyn\\Scorelane";
// The banner's title line at its top.
constexpr int kTitleHeight = 24;

// The height of the overview table's heading row, in pixels, down one column of the client area.
int HeaderRowHeight(const sltest::Screenshot& shot, int x, int top, int bottom) {
  int height = 0;
  for (int y = top; y < bottom && y < shot.height; ++y) {
    if (shot.At(x, y) == sltest::kHeaderRowColour) ++height;
  }
  return height;
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.Running()) << "Xvfb did not start";
    screen_ = std::make_unique<sltest::XScreen>(xvfb_.Display());
    ASSERT_TRUE(screen_->Connected());
    program_ = std::make_unique<sltest::DesktopProgram>(folder_.Path(), kBuildFolder,
                                                        kBuildFolder / "maindb.sdf");
    ASSERT_TRUE(program_->Prepared()) << "no program or sample database in " << kBuildFolder;
    // The registry calls of this process read and write the program's own store.
    config_ = std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", program_->ConfigHome());
    home_ = std::make_unique<ScopedEnvironment>("HOME", folder_.Path().string());
  }

  bool WaitForScreen(const std::function<bool(const sltest::Screenshot&)>& check,
                     std::chrono::milliseconds limit = 30s) {
    return screen_->WaitForShot(check, limit, last_);
  }

  // Waits until the window is mapped and, when given, has that width.
  bool WaitForWindow(std::optional<int> width = std::nullopt) {
    const std::optional<sltest::ScreenRect> found =
        screen_->WaitForWindowTitled("Scorelane", width, 30s);
    if (found) window_ = *found;
    return found.has_value();
  }

  bool ShowsOverview(const sltest::Screenshot& shot) const {
    return sltest::ShowsOverview(shot, window_, general_);
  }

  // The client area's bottom, the top of the menu bar.
  int ClientBottom() const { return window_.y + window_.height - sltest::kMenuBarHeight; }

  std::optional<int> Quit(pid_t pid) {
    screen_->MovePointer(window_.x + window_.width / 2, window_.y + window_.height / 3);
    screen_->PressKey("q", true);
    return program_->WaitForExit(pid, 30s);
  }

  void KeepScreenshot(const std::string& name) {
    std::error_code error;
    fs::create_directories(kArtefacts, error);
    last_.SavePng(kArtefacts / name);
  }

  static std::optional<DWORD> ReadDword(const wchar_t* path, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 0, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return value;
  }

  static bool WriteDword(const wchar_t* path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }

  bool ChangeDatabase(const wchar_t* statement) {
    CDatabase db;
    if (!db.Open((program_->ProgramFolder() / "maindb.sdf").wstring())) return false;
    CRowset rows(db);
    return rows.Execute(statement);
  }

  // The banner's band right of the picture continues the picture's last column, row by row
  // (below the title, which is centred over the whole width).
  bool BandContinuesBanner(const sltest::Screenshot& shot) const {
    const int last = general_.width - 1;
    for (int y = kTitleHeight; y < general_.height; y += 7) {
      const std::uint32_t edge = shot.At(window_.x + last, window_.y + y);
      for (int x = general_.width; x < window_.width; x += 37) {
        if (shot.At(window_.x + x, window_.y + y) != edge) return false;
      }
    }
    return true;
  }

  // The whole client area is the program's: the document's white and colours reach its right
  // and bottom edges (no part left to the toolkit's grey), the heading row spans the width,
  // and the menu bar's labels are spread over the whole foot.
  bool FillsTheWindow(const sltest::Screenshot& shot) const {
    if (!ShowsOverview(shot) || !BandContinuesBanner(shot)) return false;
    const int right = window_.x + window_.width - 1;
    const int bottom = ClientBottom() - 1;
    if (shot.Count(right - 30, bottom - 10, right - 20, bottom, kWhite) != 100) return false;
    const int headingRow = window_.y + general_.height + 1;
    int heading = 0;
    for (int y = headingRow; y < bottom && heading == 0; ++y) {
      heading = shot.At(window_.x + window_.width - 30, y) == sltest::kHeaderRowColour ? 1 : 0;
    }
    if (heading == 0) return false;
    std::set<std::uint32_t> colours;
    for (int y = ClientBottom(); y < window_.y + window_.height; ++y) {
      for (int x = right - window_.width / 5; x <= right; ++x)
        colours.insert(shot.At(x, y));
    }
    return colours.size() > 4;
  }

  TempFolder folder_;
  sltest::XvfbServer xvfb_{kScreenWidth, kScreenHeight};
  std::unique_ptr<sltest::XScreen> screen_;
  std::unique_ptr<sltest::DesktopProgram> program_;
  std::unique_ptr<ScopedEnvironment> config_;
  std::unique_ptr<ScopedEnvironment> home_;
  sltest::ScreenRect window_;
  sltest::Screenshot last_;
  const sltest::Picture general_ = sltest::LoadPicture(kBuildFolder / "images" / "head_hi.gif");
};

TEST_F(DesktopWindowTest, ResizedAndMaximisedTheWindowIsFilledEdgeToEdge) {
  ASSERT_GT(general_.height, 0);
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  EXPECT_TRUE(screen_->Resizable(window_));

  struct Size {
    const char* name;
    int x, y, width, height;
  };
  const Size sizes[] = {
      {"resized", 10, 10, 760, 600},
      {"maximised", 0, 0, kScreenWidth, kScreenHeight},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    screen_->MoveResize(window_, size.x, size.y, size.width, size.height);
    ASSERT_TRUE(WaitForWindow(size.width));
    const bool filled = WaitForScreen([this](const auto& shot) { return FillsTheWindow(shot); });
    KeepScreenshot(std::string("desktop_window_") + size.name + ".png");
    EXPECT_TRUE(filled) << "see desktop_window_" << size.name << ".png";
  }
  EXPECT_EQ(Quit(pid), 0);
}

TEST_F(DesktopWindowTest, ZoomKeysScaleThePagesAndZoomAndSizeSurviveARestart) {
  pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitForScreen([this](const auto& shot) { return ShowsOverview(shot); }));
  const int column = window_.x + 40;
  const auto heading = [&](const sltest::Screenshot& shot) {
    return HeaderRowHeight(shot, column, window_.y + general_.height, ClientBottom());
  };
  const int atDefault = heading(last_);
  ASSERT_GT(atDefault, 0);
  screen_->MovePointer(window_.x + window_.width / 2, window_.y + window_.height / 2);

  // Each key through the accelerators, each answered on the page shown.
  struct Key {
    const char* keysym;
    bool shifted;
    int zoom;
  };
  const Key keys[] = {
      {"equal", false, 150}, {"KP_Add", false, 175},      {"equal", true, 200},
      {"minus", false, 175}, {"KP_Subtract", false, 150}, {"0", false, 125},
      {"minus", false, 110}, {"plus", false, 125},        {"minus", false, 110},
  };
  int height = atDefault;
  for (const Key& key : keys) {
    SCOPED_TRACE(key.keysym);
    if (key.shifted) {
      screen_->PressShiftedKey(key.keysym, true);
    } else {
      screen_->PressKey(key.keysym, true);
    }
    const int before = height;
    ASSERT_TRUE(WaitForScreen([&](const auto& shot) {
      const int now = heading(shot);
      return ReadDword(kProgramKey, L"zoom") == static_cast<DWORD>(key.zoom) && now > 0 &&
             now != before;
    })) << "zoom "
        << key.zoom << " not shown: stored " << ReadDword(kProgramKey, L"zoom").value_or(0)
        << " heading " << heading(last_) << " before " << before;
    height = heading(last_);
  }
  EXPECT_LT(height, atDefault);
  const int zoomedOut = height;

  screen_->MoveResize(window_, 0, 0, 640, 700);
  ASSERT_TRUE(WaitForWindow(640));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Quit(pid), 0);
  EXPECT_EQ(ReadDword(kProgramKey, L"windowwidth"), 640u);
  EXPECT_EQ(ReadDword(kProgramKey, L"windowheight"), 700u - sltest::kMenuBarHeight);

  pid = program_->Start();
  ASSERT_TRUE(WaitForWindow(640));
  EXPECT_EQ(window_.height, 700);
  const bool restored = WaitForScreen(
      [&](const auto& shot) { return ShowsOverview(shot) && heading(shot) == zoomedOut; });
  KeepScreenshot("desktop_window_restarted.png");
  EXPECT_TRUE(restored) << "zoom or size not kept; see desktop_window_restarted.png";
  EXPECT_EQ(Quit(pid), 0);
}

class SmallScreenTest : public DesktopWindowTest,
                        public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(SmallScreenTest, TheWholeWindowIs240PixelsWide) {
  ASSERT_TRUE(WriteDword(L"Platform\\Display", L"ScreenWidth", 240));
  const std::wstring language =
      std::wstring(L"UPDATE settings SET value='") + GetParam() + L"' WHERE name='language'";
  ASSERT_TRUE(ChangeDatabase(language.c_str()));
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  const sltest::Picture small = sltest::LoadPicture(kBuildFolder / "images" / "head_lo.gif");
  const bool shown = WaitForScreen(
      [&](const auto& shot) { return sltest::BannerMatch(shot, window_, small) > 0.9; });
  // Settled: a window that widens itself for its bar does so by now.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(WaitForWindow());
  last_ = screen_->Capture();
  KeepScreenshot("desktop_window_small_" +
                 std::string(GetParam() == std::wstring(L"german") ? "german" : "english") +
                 ".png");
  EXPECT_TRUE(shown);
  EXPECT_EQ(window_.width, 240);
  // The last button ("<") is there, at the right end of the bar.
  std::set<std::uint32_t> colours;
  for (int y = window_.y + window_.height - 26; y < window_.y + window_.height; ++y) {
    for (int x = window_.x + 200; x < window_.x + 240; ++x)
      colours.insert(last_.At(x, y));
  }
  EXPECT_GT(colours.size(), 3u);
  EXPECT_EQ(Quit(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallScreenTest, ::testing::Values(L"english", L"german"));

// On both screens: the big one zooms the documents up, the small one is narrow to begin with.
class LongNameTest : public DesktopWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongNameTest, ALongNameIsShrunkIntoTheView) {
  const int width = GetParam();
  if (width == 240) {
    ASSERT_TRUE(WriteDword(L"Platform\\Display", L"ScreenWidth", 240));
  }
  // One word, so the name cannot wrap: the standings table is wider than the view.
  ASSERT_TRUE(ChangeDatabase(
      L"UPDATE teams SET name='FussballclubBorussiaRasensportvereinNiederrheinGladbach' "
      L"WHERE id IN (SELECT team FROM tables WHERE league=1)"));
  const sltest::Picture banner =
      sltest::LoadPicture(kBuildFolder / "images" / (width == 240 ? "head_lo.gif" : "head_hi.gif"));
  const pid_t pid = program_->Start();
  ASSERT_TRUE(WaitForWindow());
  const int barHeight = width == 240 ? 26 : sltest::kMenuBarHeight;
  const auto headingEndsInside = [&](const sltest::Screenshot& shot) {
    if (sltest::BannerMatch(shot, window_, banner) < 0.9) return false;
    const int right = window_.x + window_.width;
    for (int y = window_.y + banner.height; y < window_.y + window_.height - barHeight; ++y) {
      if (shot.At(window_.x + 20, y) != sltest::kHeaderRowColour) continue;
      // The heading row, the points heading with it, ends before the view's edge, with the
      // document's white beyond it: a row cut off would run on under the edge.
      int end = right - 1;
      while (end > window_.x && shot.At(end, y) != sltest::kHeaderRowColour)
        --end;
      return end > window_.x + window_.width / 2 && end < right - 2 &&
             shot.Count(end + 1, y, right, y + 1, kWhite) > 0;
    }
    return false;
  };
  const bool fits = WaitForScreen(headingEndsInside, 20s);
  const std::string shot = "desktop_window_long_name_" + std::to_string(width) + ".png";
  KeepScreenshot(shot);
  EXPECT_TRUE(fits) << "the table is cut off; see " << shot;
  EXPECT_EQ(Quit(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, LongNameTest, ::testing::Values(480, 240));

}  // namespace
