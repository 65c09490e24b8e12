// The Leagues popup of the desktop program on a virtual X screen, with the sample's leagues and
// with 2,000 and 20,000 more (an update server may send any number): for each, the time from the
// click on the Leagues button to the popup standing still on screen, watched from outside through
// screenshots, as a user sees it. The goal is well under a second at every size; the times are
// printed, and the exit status tells only whether every popup opened and the program lived on.
//
//   bench/leagues_popup_bench
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "data/database.h"
#include "testing/desktop_program.h"
#include "testing/private_home.h"
#include "testing/screen_pictures.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const fs::path kBuildFolder = SCORELANE_BUILD_FOLDER;

// Adds leagues named to follow the sample's, ids from 1000 on.
bool AddLeagues(const fs::path& database, int count) {
  CDatabase db;
  if (!db.Open(database.wstring())) return false;
  CTransaction transaction(db);
  CRowset insert(db);
  for (int i = 0; i < count; ++i) {
    if (!insert.Execute(L"INSERT INTO leagues (id, name) VALUES (" + std::to_wstring(1000 + i) +
                        L", '~ League " + std::to_wstring(i) + L"')"))
      return false;
  }
  return transaction.Commit();
}

// The time from the click to the popup standing still; negative when it never showed.
double OpenPopup(sltest::XScreen& screen, const sltest::ScreenRect& window) {
  const sltest::Screenshot before = screen.Capture();
  const int width = sltest::kClientWidth / 5;
  const auto start = Clock::now();
  screen.Click(window.x + width + width / 2,
               window.y + sltest::kClientHeight + sltest::kMenuBarHeight / 2);
  sltest::Screenshot last;
  if (!screen.WaitForShot([&](const auto& shot) { return shot.pixels != before.pixels; }, 60s,
                          last))
    return -1;
  // Standing still: two captures 50 ms apart alike (the popover fades in).
  for (;;) {
    std::this_thread::sleep_for(50ms);
    sltest::Screenshot now = screen.Capture();
    if (now.pixels == last.pixels) break;
    last = std::move(now);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 50;
}

}  // namespace

int main() {
  TempFolder home;
  if (!UsePrivateHome(home.Path())) return 1;
  sltest::XvfbServer xvfb(1024, 768);
  if (!xvfb.Running()) {
    std::fputs("leagues_popup_bench: Xvfb did not start\n", stderr);
    return 1;
  }
  sltest::XScreen screen(xvfb.Display());
  const sltest::Picture banner = sltest::LoadPicture(kBuildFolder / "images" / "head_hi.gif");
  bool ok = screen.Connected();
  int added = 0;
  for (const int more : {0, 2000, 20000}) {
    TempFolder folder;
    sltest::DesktopProgram program(folder.Path(), kBuildFolder, kBuildFolder / "maindb.sdf");
    if (!program.Prepared() || !AddLeagues(program.ProgramFolder() / "maindb.sdf", more)) {
      std::fprintf(stderr, "leagues_popup_bench: no program folder with %d leagues\n", more);
      return 1;
    }
    added = more;
    const pid_t pid = program.Start();
    const auto window = screen.WaitForWindowTitled("Scorelane", sltest::kClientWidth, 60s);
    sltest::Screenshot shot;
    if (!window ||
        !screen.WaitForShot(
            [&](const auto& s) { return sltest::ShowsOverview(s, *window, banner); }, 60s, shot)) {
      std::fprintf(stderr, "leagues_popup_bench: no overview with %d more leagues\n", added);
      ok = false;
      continue;
    }
    const double ms = OpenPopup(screen, *window);
    const bool living = program.Running(pid);
    std::printf("%6d more leagues: popup shown in %7.1f ms%s\n", added, ms,
                living ? "" : " (the program ended)");
    ok = ok && ms >= 0 && living;
  }
  return ok ? 0 : 1;
}
