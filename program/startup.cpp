#include "program/startup.h"

#include "app/favourites.h"
#include "data/database.h"
#include "league/page_indexes.h"
#include "platform/resources.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "program/shell.h"
#include "program/user_database.h"
#include "resources/program_resources.h"
#include "update/update_stop.h"
#include "update/update_worker.h"

namespace {

constexpr int kNameBufferSize = 100;

// ScorelaneMain's code when start-up ends the program: 0 when another instance was brought
// forward, 1 when the user's database could not be set up.
int& StartExitCode() {
  static int code = 0;
  return code;
}

HINSTANCE& StoredInstance() {
  static HINSTANCE instance = nullptr;
  return instance;
}

// One shell for the whole process, never destroyed: the update worker may still reach its page's
// controls while the program ends, and a later start in the same process (as tests make)
// registers the same pages again.
Shell& TheShell() {
  static Shell* shell = new Shell;
  return *shell;
}

}  // namespace

bool StartScorelane(HINSTANCE instance, int showCommand) {
  StoredInstance() = instance;
  platform::SetProgramResources(ScorelaneResources());

  wchar_t className[kNameBufferSize] = {};
  wchar_t title[kNameBufferSize] = {};
  LoadStringW(instance, IDS_WINDOW_CLASS, className, kNameBufferSize);
  LoadStringW(instance, IDS_APP_TITLE, title, kNameBufferSize);
  StartExitCode() = 0;
  if (platform::ForwardToRunningInstance(className, title)) return false;
  if (!PrepareUserDatabase(instance)) {
    StartExitCode() = 1;
    return false;
  }

  // The result does not matter: without a database (a damaged file) the pages are empty.
  OpenLeagueDatabase(ProcessDatabase());

  ShellOptions options;
  options.instance = instance;
  options.showCommand = showCommand;
  // Each opening of the update page asks the host of the registry setting.
  return TheShell().Start(options) == ShellStart::kStarted;
}

int RunScorelane() {
  const HACCEL shortcuts = LoadAcceleratorsW(StoredInstance(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG msg;
  // A shortcut is translated for the window the key went to: the viewer passes its commands on
  // to the main window.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorW(msg.hwnd, shortcuts, &msg) != 0) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  SaveFavourites();
  // The window is gone: a run still waiting on its server is let go rather than waited for, so
  // the process ends at once and a new start finds no copy without a window.
  RequestUpdateStop();
  WaitForUpdateRun();
  return static_cast<int>(msg.wParam);
}

int ScorelaneMain() {
  if (!StartScorelane(GetModuleHandleW(nullptr), SW_SHOW)) return StartExitCode();
  return RunScorelane();
}
