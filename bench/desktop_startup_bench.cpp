// Start-up of the desktop program on a virtual X screen, beside a bare WebKitGTK window
// (bare_viewer_window) on the same screen: for each, the time from starting the process to its
// document shown on screen (the program's overview with its banner and standings; the bare
// window's heading band), and the peak resident memory at that moment of the process and of the
// viewer's helper processes it started. Both are watched the same way, from outside, through
// screenshots. The goal is the program within 1.5 times the bare window's time and memory; the
// ratios are printed, and the exit status is not tied to them.
// Each run starts from a fresh program folder and registry store on the sample database; the
// runs alternate between the two, so that a slower moment of the machine falls on both.
//
//   bench/desktop_startup_bench [RUNS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/desktop_program.h"
#include "testing/private_home.h"
#include "testing/screen_pictures.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBuildFolder = SCORELANE_BUILD_FOLDER;
const fs::path kBareWindow = BARE_VIEWER_WINDOW;
constexpr char kBareTitle[] = "Bare viewer";
// The bare document's heading band, 120 pixels high across the window.
constexpr std::uint32_t kBareBand = 0x1e4fa0;
constexpr int kBareBandPixels = 120 * 400;

// A /proc/PID/status field in kB; 0 when missing.
long StatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

pid_t ParentOf(pid_t pid) {
  return static_cast<pid_t>(StatusField(pid, "PPid"));
}

// The processes started by pid, directly or further down.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> all;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const auto candidate = static_cast<pid_t>(std::atol(name.c_str()));
    for (pid_t up = ParentOf(candidate); up > 1; up = ParentOf(up)) {
      if (up == pid) {
        all.push_back(candidate);
        break;
      }
    }
  }
  return all;
}

struct Run {
  double milliseconds = 0;
  long processPeakKb = 0;
  long helpersPeakKb = 0;
  long TotalKb() const { return processPeakKb + helpersPeakKb; }
};

using ShownCheck = std::function<bool(const sltest::Screenshot&, const sltest::ScreenRect&)>;

// Watches the screen from start until the window of the title shows what shown looks for, and
// takes the figures then. False when it did not within a minute.
bool Watch(sltest::XScreen& screen, pid_t pid, Clock::time_point start, const std::string& title,
           const ShownCheck& shown, Run& run) {
  const auto deadline = start + std::chrono::seconds(60);
  bool seen = false;
  while (!seen && Clock::now() < deadline) {
    const auto windows = screen.WindowsTitled(title);
    if (!windows.empty()) seen = shown(screen.Capture(), windows.front());
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!seen) return false;
  run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.processPeakKb = StatusField(pid, "VmHWM");
  for (pid_t helper : Descendants(pid))
    run.helpersPeakKb += StatusField(helper, "VmHWM");
  return true;
}

bool ProgramRun(sltest::XScreen& screen, const sltest::Picture& banner, Run& run) {
  TempFolder folder;
  sltest::DesktopProgram program(folder.Path(), kBuildFolder, kBuildFolder / "maindb.sdf");
  if (!program.Prepared()) return false;
  const auto start = Clock::now();
  const pid_t pid = program.Start();
  const bool shown = Watch(
      screen, pid, start, "Scorelane",
      [&](const auto& shot, const auto& window) {
        return sltest::ShowsOverview(shot, window, banner);
      },
      run);
  if (!shown) return false;
  const auto windows = screen.WindowsTitled("Scorelane");
  screen.MovePointer(windows.front().x + 10, windows.front().y + 200);
  screen.PressKey("q", true);
  return program.WaitForExit(pid, std::chrono::seconds(30)) == 0;
}

bool BareRun(sltest::XScreen& screen, Run& run) {
  // What is printed so far must not go out a second time from the child.
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // As the program is started (testing/desktop_program.cpp).
    setenv("NO_AT_BRIDGE", "1", 1);
    // Its own report of the frame is for a look by hand only.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execl(kBareWindow.c_str(), kBareWindow.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  const bool shown = Watch(
      screen, pid, start, kBareTitle,
      [](const auto& shot, const auto& window) {
        return shot.Count(window.x, window.y, window.x + window.width, window.y + window.height,
                          kBareBand) >= kBareBandPixels;
      },
      run);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return shown;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::vector<double> times;
  std::vector<double> processPeaks;
  std::vector<double> helperPeaks;
  std::vector<double> totals;

  void Add(const Run& run) {
    times.push_back(run.milliseconds);
    processPeaks.push_back(static_cast<double>(run.processPeakKb));
    helperPeaks.push_back(static_cast<double>(run.helpersPeakKb));
    totals.push_back(static_cast<double>(run.TotalKb()));
  }
};

void PrintRun(const char* what, int number, const Run& run) {
  std::printf("run %d, %s: %.0f ms; peak %ld kB process, %ld kB viewer processes, %ld kB in all\n",
              number, what, run.milliseconds, run.processPeakKb, run.helpersPeakKb, run.TotalKb());
  std::fflush(stdout);
}

void PrintMedians(const char* what, int runs, const Figures& f) {
  std::printf(
      "median of %d, %-11s %6.0f ms; peak %7.0f kB process, %7.0f kB viewer, %7.0f kB all\n", runs,
      what, Median(f.times), Median(f.processPeaks), Median(f.helperPeaks), Median(f.totals));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The bare window's WebKit keeps caches and data in the desktop's folders: never the user's.
  TempFolder home;
  if (!UsePrivateHome(home.Path())) {
    std::fprintf(stderr, "no private home folder\n");
    return 1;
  }
  setenv("XDG_CACHE_HOME", (home.Path() / "cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home.Path() / "state").c_str(), 1);
  sltest::XvfbServer xvfb(1024, 768);
  if (!xvfb.Running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  sltest::XScreen screen(xvfb.Display());
  if (!screen.Connected()) {
    std::fprintf(stderr, "no connection to the virtual screen %s\n", xvfb.Display().c_str());
    return 1;
  }
  const sltest::Picture banner = sltest::LoadPicture(kBuildFolder / "images" / "head_hi.gif");
  Figures program;
  Figures bare;
  for (int i = 1; i <= runs; ++i) {
    Run bareRun;
    if (!BareRun(screen, bareRun)) {
      std::fprintf(stderr, "run %d: the bare window did not show its document\n", i);
      return 1;
    }
    PrintRun("bare window", i, bareRun);
    bare.Add(bareRun);
    Run programRun;
    if (!ProgramRun(screen, banner, programRun)) {
      std::fprintf(stderr, "run %d: the overview was not shown\n", i);
      return 1;
    }
    PrintRun("program", i, programRun);
    program.Add(programRun);
  }
  PrintMedians("bare window", runs, bare);
  PrintMedians("program", runs, program);
  const double timeRatio = Median(program.times) / Median(bare.times);
  const double memoryRatio = Median(program.totals) / Median(bare.totals);
  std::printf(
      "program / bare window: %.2f times the time, %.2f times the memory (goal: at most "
      "1.50 each)\n",
      timeRatio, memoryRatio);
  return 0;
}
