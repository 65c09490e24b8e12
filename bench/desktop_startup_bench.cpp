// Start-up of the desktop program on a virtual X screen: the time from starting the process to
// the overview shown on screen (its banner and its standings document), and the peak resident
// memory at that moment of the program and of the viewer's helper processes it started.
// Each run starts from a fresh program folder and registry store on the sample database.
//
//   bench/desktop_startup_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/desktop_program.h"
#include "testing/screen_pictures.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBuildFolder = SCORELANE_BUILD_FOLDER;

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
  long programPeakKb = 0;
  long helpersPeakKb = 0;
};

bool OneRun(sltest::XScreen& screen, const sltest::Picture& banner, Run& run) {
  TempFolder folder;
  sltest::DesktopProgram program(folder.Path(), kBuildFolder, kBuildFolder / "maindb.sdf");
  if (!program.Prepared()) return false;
  const auto start = Clock::now();
  const pid_t pid = program.Start();
  const auto deadline = start + std::chrono::seconds(60);
  bool shown = false;
  while (!shown && Clock::now() < deadline) {
    const auto windows = screen.WindowsTitled("Scorelane");
    if (!windows.empty()) shown = sltest::ShowsOverview(screen.Capture(), windows.front(), banner);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!shown) return false;
  run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.programPeakKb = StatusField(pid, "VmHWM");
  for (pid_t helper : Descendants(pid))
    run.helpersPeakKb += StatusField(helper, "VmHWM");
  const auto windows = screen.WindowsTitled("Scorelane");
  screen.MovePointer(windows.front().x + 10, windows.front().y + 200);
  screen.PressKey("q", true);
  return program.WaitForExit(pid, std::chrono::seconds(30)) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  sltest::XvfbServer xvfb(1024, 768);
  if (!xvfb.Running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  sltest::XScreen screen(xvfb.Display());
  const sltest::Picture banner = sltest::LoadPicture(kBuildFolder / "images" / "head_hi.gif");
  std::vector<double> times;
  std::vector<double> programPeaks;
  std::vector<double> helperPeaks;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!OneRun(screen, banner, run)) {
      std::fprintf(stderr, "run %d: the overview was not shown\n", i + 1);
      return 1;
    }
    std::printf("run %d: %.0f ms to the overview; peak %ld kB program, %ld kB viewer processes\n",
                i + 1, run.milliseconds, run.programPeakKb, run.helpersPeakKb);
    times.push_back(run.milliseconds);
    programPeaks.push_back(static_cast<double>(run.programPeakKb));
    helperPeaks.push_back(static_cast<double>(run.helpersPeakKb));
  }
  std::printf("median of %d: %.0f ms to the overview; peak %.0f kB program, %.0f kB viewer\n", runs,
              Median(times), Median(programPeaks), Median(helperPeaks));
  return 0;
}
