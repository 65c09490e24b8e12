// The shell below the pages, started the same way by every front end on the core: the desktop
// program, the tool's drive, the page benchmark and the tests of the pages and the window.
//
// Start sets the process up in one order: the registry store, the clock, the application name
// (the favourites' key), the database, the favourites and the language; then the main window's
// and the viewer's classes, the main window (which makes its menu bar from the league list and
// the translations), the page manager bound to it, the program's pages and the first page.
// ShellOptions holds what differs between the front ends. The program's resources and the
// display are the caller's, set before Start.
//
// The shell owns what it made. Its end waits for an update run still in progress (the run
// reports to the update page's controls), destroys the main window, forgets the pages and gives
// back the system clock and the user's registry store when it had chosen others. A front end
// whose shell lasts until the process ends (the desktop program, drive) never destroys it.
// Window thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/win_types.h"
#include "program/page_set.h"

struct ShellFavourites {
  int league = 1;
  int team = 0;
};

struct ShellOptions {
  // The module the windows belong to; the process's own when null.
  HINSTANCE instance = nullptr;
  // The main window at 0, 0, width by height; with 0 by 0, the desktop's window instead: the
  // display's default place and size, ending where the menu bar begins, shown with showCommand,
  // then given the client size and the zoom the last run stored.
  int width = 0;
  int height = 0;
  int showCommand = SW_SHOW;
  // A database file opened as the process database; none: the process database as it is.
  std::optional<std::wstring> database;
  // Today pinned to this date; none: the system clock.
  std::optional<SYSTEMTIME> today;
  // The favourites in memory; none: read from the registry store (LoadFavourites).
  std::optional<ShellFavourites> favourites;
  platform::RegistryStore registry;
  // The program's pages registered; false: the caller registers its own.
  bool pages = true;
  // The page opened first; empty: none.
  std::wstring firstPage = L"main";
};

enum class ShellStart { kStarted, kNoDatabase, kNoWindow };

class Shell {
 public:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell();

  // kNoDatabase when the database named cannot be opened, kNoWindow when a window class cannot
  // be registered or the main window cannot be made; what was set up until then stays.
  ShellStart Start(const ShellOptions& options);

  // The main window made last; nullptr before Start and after DestroyMainWindow. A window the
  // program's end destroyed (the message loop's end) is still named here: check IsWindow.
  HWND MainWindow() const { return main_; }

  // The program's pages, made at the first call and kept for the shell's life.
  CPageSet& Pages();
  // Registers every page of Pages() in the page manager.
  void RegisterPages();

  // A new main window of this size at 0, 0 in place of the current one, bound to the page
  // manager; the registered pages and the history stay. Before the first page nobody paints the
  // window, so its creation's paint is taken as done. False when it cannot be made.
  bool ReplaceMainWindow(int width, int height);
  // Destroys the main window (as the end of the program does) when it is still there.
  void DestroyMainWindow();

 private:
  bool MakeMainWindow(int width, int height);

  ShellOptions options_;
  HWND main_ = nullptr;
  std::unique_ptr<CPageSet> pages_;
};
