// The registry of pages and the navigation between them.
//
// A page is not a window: it is a PageHandler registered under its name that, while it is the
// current page, receives the main window's messages (always with the main window's handle).
// The history is the list of pages opened so far; its last entry is the current page. Navigate
// closes the current page (WM_PAGECLOSE), appends the new entry and opens the new page
// (WM_PAGEOPEN with a pointer to its PageParams in wParam, valid only during that call).
// GoBack closes the current page, drops its entry and reopens the previous one with the
// parameters of its own address.
//
// Calls nest: a handler may call Navigate, GoBack or RegisterPage from inside its own message
// handling, also while handling WM_PAGEOPEN. The manager therefore holds no iterator or
// reference into its registry or history across a call to a handler, and runs a copy of the
// handler, so rebinding the running page's name does not destroy the code being executed.
// Everything runs on the main window's thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_address.h"
#include "platform/win_types.h"

// A page's message handler, shaped like a window procedure. Its result is ignored.
using PageHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The page has become current; wParam points at the PageParams of its address, lParam is 0.
constexpr UINT WM_PAGEOPEN = WM_USER + 1;
// The page is about to stop being current; wParam and lParam are 0.
constexpr UINT WM_PAGECLOSE = WM_USER + 2;

// One opened page: its name and the whole address it was opened with.
struct HistoryEntry {
  std::wstring name;
  PageAddress address;

  bool operator==(const HistoryEntry&) const = default;
};

class CPageManager {
 public:
  CPageManager() = default;
  CPageManager(const CPageManager&) = delete;
  CPageManager& operator=(const CPageManager&) = delete;

  // Start-up: the main window, passed to every handler, and the module instance that pages
  // use when they create their child windows.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  void SetInstance(HINSTANCE instance) { instance_ = instance; }
  HWND MainWindow() const { return mainWindow_; }
  HINSTANCE Instance() const { return instance_; }

  // Binds name to handler, replacing an earlier binding. A name bound to an empty handler
  // counts as registered, but messages to it are not delivered. Returns true.
  bool RegisterPage(std::wstring name, PageHandler handler);
  bool IsPageRegistered(std::wstring_view name) const;

  // See the free ParseAddress: the name is replaced, pairs are added to params. Returns true.
  static bool ParseAddress(std::wstring_view address, std::wstring& name, PageParams& params);

  // Opens the page the address names. False, with nothing sent and nothing changed, when the
  // name is not registered. The address is taken by value: the text a caller passes may live
  // in a window that the closing page destroys.
  bool Navigate(PageAddress address);

  // Reopens the previous page. False, with nothing sent and nothing changed, when the history
  // has fewer than two entries. The last remaining entry is never removed.
  bool GoBack();

  // Shows the current page anew: it is closed and opened again with the parameters of its own
  // address, and the history stays as it is (unless the closing page navigated, which then
  // stands). False, with nothing sent, before the first page.
  bool ShowAgain();

  // Delivers a message to the current page's handler. True when it was delivered and also
  // when there is no page yet (nothing is called then); false when the current page has no
  // handler.
  bool DispatchToPage(UINT message, WPARAM wParam, LPARAM lParam);

  // The history, oldest first. The reference stays valid, but its contents change with every
  // Navigate and GoBack.
  const std::vector<HistoryEntry>& History() const { return history_; }

  // The name of the current page, or the empty text before the first page.
  std::wstring CurrentPage() const;

  // Forgets the pages, the history and both handles, as before start-up. Sends nothing.
  void Reset();

 private:
  HWND mainWindow_ = nullptr;
  HINSTANCE instance_ = nullptr;
  std::map<std::wstring, PageHandler, std::less<>> pages_;
  std::vector<HistoryEntry> history_;
};

// The one page manager of the process.
CPageManager& PageManager();
