#include "program/shell.h"

#include "app/favourites.h"
#include "app/main_window.h"
#include "app/page_manager.h"
#include "app/view_zoom.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/clock.h"
#include "platform/html_view.h"
#include "platform/window.h"
#include "update/update_worker.h"

namespace {

// Moves the window to end where the menu bar begins. The height value is twice the bar's height:
// the window's top lies one bar height down, below a taskbar as high as the bar.
void FitAboveMenuBar(HWND mainWindow) {
  if (MainMenuBar() == nullptr) return;
  RECT r;
  GetWindowRect(mainWindow, &r);
  MoveWindow(mainWindow, r.left, r.top, r.right, r.bottom - MenuBarHeightValue(), FALSE);
}

bool IsDesktopWindow(int width, int height) {
  return width == 0 && height == 0;
}

}  // namespace

Shell::~Shell() {
  WaitForUpdateRun();
  DestroyMainWindow();
  PageManager().Reset();
  if (options_.today) platform::SetFixedLocalTime(std::nullopt);
  if (options_.registry.kind != platform::RegistryStore::Kind::kUser)
    platform::UseRegistryStore(platform::RegistryStore::User());
}

ShellStart Shell::Start(const ShellOptions& options) {
  options_ = options;
  if (options_.instance == nullptr) options_.instance = GetModuleHandleW(nullptr);
  platform::UseRegistryStore(options_.registry);
  if (options_.today) platform::SetFixedLocalTime(options_.today);
  SetApplicationName(kApplicationName);
  if (options_.database && !ProcessDatabase().Open(*options_.database))
    return ShellStart::kNoDatabase;
  if (options_.favourites) {
    SetFavouriteLeague(options_.favourites->league);
    SetFavouriteTeam(options_.favourites->team);
  } else {
    LoadFavourites();
  }
  // The result does not matter: without translations the pages are English.
  LoadLanguage(ProcessDatabase());

  if (!RegisterMainWindowClass(options_.instance) || !InitHTMLControl(options_.instance))
    return ShellStart::kNoWindow;
  if (!MakeMainWindow(options_.width, options_.height)) return ShellStart::kNoWindow;
  if (IsDesktopWindow(options_.width, options_.height)) {
    RestoreWindowSize(main_);
    LoadZoom();
  }
  if (options_.pages) RegisterPages();
  if (!options_.firstPage.empty()) PageManager().Navigate(options_.firstPage);
  if (PageManager().CurrentPage().empty()) ValidateRect(main_, nullptr);
  return ShellStart::kStarted;
}

CPageSet& Shell::Pages() {
  if (!pages_) pages_ = std::make_unique<CPageSet>();
  return *pages_;
}

void Shell::RegisterPages() {
  ::RegisterPages(Pages());
}

bool Shell::ReplaceMainWindow(int width, int height) {
  DestroyMainWindow();
  if (!MakeMainWindow(width, height)) return false;
  // The main window leaves painting to the current page: before the first page the pump would
  // get the creation's paint back for ever.
  if (PageManager().CurrentPage().empty()) ValidateRect(main_, nullptr);
  return true;
}

void Shell::DestroyMainWindow() {
  if (main_ != nullptr && IsWindow(main_)) DestroyWindow(main_);
  main_ = nullptr;
}

bool Shell::MakeMainWindow(int width, int height) {
  const bool desktop = IsDesktopWindow(width, height);
  const int x = desktop ? CW_USEDEFAULT : 0;
  const int y = desktop ? CW_USEDEFAULT : 0;
  // The menu bar is made while the window is created, from the league list and the
  // translations: both are ready by now.
  main_ = CreateWindowExW(0, kMainWindowClassName, kMainWindowTitle, WS_VISIBLE, x, y,
                          desktop ? CW_USEDEFAULT : width, desktop ? CW_USEDEFAULT : height,
                          nullptr, nullptr, options_.instance, nullptr);
  if (main_ == nullptr) return false;
  if (desktop) {
    FitAboveMenuBar(main_);
    ShowWindow(main_, options_.showCommand);
    UpdateWindow(main_);
  }
  PageManager().SetMainWindow(main_);
  PageManager().SetInstance(options_.instance);
  return true;
}
