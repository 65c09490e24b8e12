#include "program/startup.h"

#include "app/favourites.h"
#include "app/main_window.h"
#include "app/page_manager.h"
#include "app/view_zoom.h"
#include "data/database.h"
#include "league/page_indexes.h"
#include "league/settings.h"
#include "platform/html_view.h"
#include "platform/resources.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "program/page_set.h"
#include "program/user_database.h"
#include "resources/program_resources.h"
#include "update/update_run.h"
#include "update/update_stop.h"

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

// One set of pages for the whole process, never destroyed: a later start in the same process (as
// tests make) registers the same objects again.
CPageSet& Pages() {
  static CPageSet* pages = new CPageSet;
  return *pages;
}

// Moves the window to end where the menu bar begins. The height value is twice the bar's height:
// the window's top lies one bar height down, below a taskbar as high as the bar.
void FitAboveMenuBar(HWND mainWindow) {
  if (MainMenuBar() == nullptr) return;
  RECT r;
  GetWindowRect(mainWindow, &r);
  MoveWindow(mainWindow, r.left, r.top, r.right, r.bottom - MenuBarHeightValue(), FALSE);
}

void SetUpShell(HWND mainWindow, HINSTANCE instance) {
  PageManager().SetMainWindow(mainWindow);
  PageManager().SetInstance(instance);
  SetApplicationName(kApplicationName);
  LoadFavourites();
  RestoreWindowSize(mainWindow);
  LoadZoom();
  // Each opening of the update page asks the host of the registry setting.
  RegisterPages(Pages());
  PageManager().Navigate(L"main");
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

  // Neither result matters: without a database (a damaged file) or translations the pages are
  // empty and English.
  OpenLeagueDatabase(ProcessDatabase());
  LoadLanguage(ProcessDatabase());

  RegisterMainWindowClass(instance);
  // The menu bar is made while the window is created, from the league list and the
  // translations: both are ready by now.
  const HWND mainWindow =
      CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (mainWindow == nullptr) return false;
  FitAboveMenuBar(mainWindow);
  ShowWindow(mainWindow, showCommand);
  UpdateWindow(mainWindow);

  InitHTMLControl(instance);
  SetUpShell(mainWindow, instance);
  return true;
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
