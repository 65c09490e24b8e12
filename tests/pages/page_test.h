// Test fixture for pages: a scratch process database and the program's shell on the in-memory
// display (program/shell.h): a main window with a client area of 480 x 588 unless a test asks
// for another size, the page manager bound to it, favourites league 1 and team 0, today pinned
// to 2007-05-01, a registry in memory. A test registers the pages it needs (or the program's,
// through the shell), opens them and reads what the viewer shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/favourites.h"
#include "app/page_manager.h"
#include "league/settings.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/message_pump.h"
#include "platform/headless/shown_document.h"
#include "platform/html_view.h"
#include "platform/text.h"
#include "platform/window.h"
#include "program/shell.h"
#include "tests/data/scratch_database.h"

// A page that does nothing of its own: a link target whose arrival a test checks in the history.
struct CBlankPage {
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

// One address of a page and the whole document it is to show, named for the test's output.
struct AddressCase {
  const char* what;
  std::wstring address;
  std::wstring expected;
};

class PageTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    ShellOptions options;
    options.width = 480;
    options.height = 588;
    SYSTEMTIME today;
    today.wYear = 2007;
    today.wMonth = 5;
    today.wDay = 1;
    options.today = today;
    options.favourites = ShellFavourites{1, 0};
    // What the pages and the window store stays in the test.
    options.registry = platform::RegistryStore::Memory();
    options.pages = false;
    options.firstPage.clear();
    shell_ = std::make_unique<Shell>();
    ASSERT_EQ(shell_->Start(options), ShellStart::kStarted);
    main_ = shell_->MainWindow();
    Pump();
  }

  void TearDown() override {
    DestroyMainWindow();
    shell_.reset();
    ProcessDatabaseTest::TearDown();
  }

  // Replaces the main window by one with this client size; registered pages and the history
  // stay.
  void CreateMainWindow(int width, int height) {
    DestroyMainWindow();
    ASSERT_TRUE(shell_->ReplaceMainWindow(width, height));
    main_ = shell_->MainWindow();
    Pump();
  }

  void DestroyMainWindow() {
    if (main_ == nullptr) return;
    // The current page's child windows go with the main window, without WM_PAGECLOSE, as when
    // the program ends; handles are never reused, so the page's stale viewer handle is harmless.
    shell_->DestroyMainWindow();
    main_ = nullptr;
    Pump();
  }

  // Binds a page object (anything with Handle(HWND, UINT, WPARAM, LPARAM)) under name.
  template <typename Page>
  void Register(const std::wstring& name, Page& page) {
    PageManager().RegisterPage(name,
                               [&page](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                                 return page.Handle(hwnd, message, wParam, lParam);
                               });
  }

  // Runs what is queued for this thread: posted messages and paint requests.
  static void Pump() { platform::headless::RunQueuedMessages(); }

  bool Open(const std::wstring& address) {
    const bool opened = PageManager().Navigate(address);
    Pump();
    return opened;
  }

  bool Back() {
    const bool back = PageManager().GoBack();
    Pump();
    return back;
  }

  // As when the user follows a link or submits a form in the current viewer.
  void Hotspot(const std::wstring& target) {
    const HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr) << "no viewer to follow a link in";
    platform::FollowHtmlTarget(viewer, target);
    Pump();
  }

  // As when the user lifts the stylus at (x, y) of the main window's client area.
  void Tap(int x, int y) {
    SendMessageW(main_, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    Pump();
  }

  // Runs the statements, loads the language (a statement may have changed it), sets the
  // favourite team, opens the address and returns the document then shown.
  std::wstring ShowAfter(const std::vector<std::wstring>& statements, int favouriteTeam,
                         const std::wstring& address) {
    for (const std::wstring& statement : statements)
      Run({statement});
    LoadLanguage(ProcessDatabase());
    SetFavouriteTeam(favouriteTeam);
    EXPECT_TRUE(Open(address)) << platform::ToUtf8(address);
    return Document();
  }

  // Opens each case's address in turn and compares the document then shown with the one
  // expected; stops at an address that does not open.
  void ExpectDocuments(const std::vector<AddressCase>& cases) {
    for (const AddressCase& c : cases) {
      ASSERT_TRUE(Open(c.address)) << c.what;
      EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
    }
  }

  HWND Viewer() const { return platform::headless::CurrentViewer(main_); }

  // The document the current viewer shows; empty when there is no viewer.
  std::wstring Document() const { return platform::headless::ShownDocument(main_); }

  std::unique_ptr<Shell> shell_;
  HWND main_ = nullptr;
};
