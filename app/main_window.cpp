#include "app/main_window.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <atomic>

#include "app/about_dialog.h"
#include "app/menu_bar.h"
#include "app/page_manager.h"
#include "app/view_zoom.h"
#include "platform/gdi.h"
#include "platform/menu_bar.h"
#include "platform/resources.h"
#include "resources/program_resources.h"

namespace {

// What the main window's creation made, for the rest of the run. Window thread only.
struct Shell {
  HWND menuBar = nullptr;
  int menuBarHeightValue = 0;
  HINSTANCE instance = nullptr;
};

Shell& TheShell() {
  static Shell shell;
  return shell;
}

// The window that a request for a new bar goes to, from any thread; nullptr without one.
std::atomic<HWND>& BarOwner() {
  static std::atomic<HWND> owner{nullptr};
  return owner;
}

static_assert(IDM_BACK == IDM_BACK_KEY && IDM_SHOW_AGAIN == IDM_SHOW_AGAIN_KEY &&
                  IDM_MNEMONIC_FIRST == IDM_MNEMONIC_KEY_FIRST &&
                  IDM_MNEMONIC_LAST == IDM_MNEMONIC_KEY_LAST,
              "the shortcut table and the commands of the window must agree");

void Create(HWND hwnd, const CREATESTRUCTW* create) {
  Shell& shell = TheShell();
  shell.instance = create != nullptr ? create->hInstance : GetModuleHandleW(nullptr);
  shell.menuBar = CreateMenuBar(hwnd, shell.instance, shell.menuBarHeightValue);
  BarOwner().store(hwnd);
}

void Destroy(HWND hwnd) {
  SaveWindowSize(hwnd);
  Shell& shell = TheShell();
  DestroyWindow(shell.menuBar);
  shell.menuBar = nullptr;
  shell.menuBarHeightValue = 0;
  HWND expected = hwnd;
  BarOwner().compare_exchange_strong(expected, nullptr);
  PostQuitMessage(0);
}

// The bar of the language and the leagues as they are now, in place of the old one. The new
// bar has the old one's height, so the window keeps its size. Without a bar before (it could
// not be made at start-up) none is made now either: the window was sized for none.
void MakeMenuBarAnew(HWND hwnd) {
  Shell& shell = TheShell();
  if (shell.menuBar == nullptr) return;
  DestroyWindow(shell.menuBar);
  shell.menuBar = CreateMenuBar(hwnd, shell.instance, shell.menuBarHeightValue);
}

// Alt with a letter: the popup of the button that marks it opens, or a plain button's command
// runs as if it were pressed.
LRESULT Mnemonic(HWND hwnd, int command) {
  const HWND bar = TheShell().menuBar;
  const auto letter = static_cast<wchar_t>(L'A' + (command - IDM_MNEMONIC_FIRST));
  const int buttonCommand = bar != nullptr ? MnemonicCommand(bar, letter) : 0;
  if (buttonCommand == 0) return 0;
  if (platform::OpenMenuBarPopup(bar, buttonCommand) != FALSE) return 0;
  return SendMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(buttonCommand), 0);
}

// The menu commands that open a page, and the page each opens.
struct PageCommand {
  int command;
  const wchar_t* address;
};

constexpr PageCommand kPageCommands[] = {
    {IDM_UPDATE, L"update"}, {IDM_SETTINGS, L"settings"}, {IDM_OVERVIEW, L"main"},
    {IDM_TEAMS, L"teams"},   {IDM_STADIUMS, L"stadiums"}, {IDM_GOALGETTERS, L"goalgetters"},
    {IDM_MYTEAM, L"myteam"},
};

// The zoom commands, from their shortcuts; false for any other command.
bool ZoomCommand(int command) {
  switch (command) {
    case IDM_ZOOM_IN:
      ZoomIn();
      return true;
    case IDM_ZOOM_OUT:
      ZoomOut();
      return true;
    case IDM_ZOOM_RESET:
      ResetZoom();
      return true;
    default:
      return false;
  }
}

LRESULT Command(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const int command = LOWORD(wParam);
  if (ZoomCommand(command)) return 0;
  for (const PageCommand& page : kPageCommands) {
    if (page.command != command) continue;
    PageManager().Navigate(page.address);
    return 0;
  }
  switch (command) {
    case IDM_EXIT_SHORTCUT:
      // The current page sees the window lose activation and then the close request, whose
      // default processing destroys the window.
      SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
      SendMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case IDM_ABOUT:
      ShowAboutDialog(hwnd, TheShell().instance);
      return 0;
    case IDM_EXIT:
      DestroyWindow(hwnd);
      return 0;
    case IDM_BACK:
      PageManager().GoBack();
      return 0;
    case IDM_SHOW_AGAIN:
      PageManager().ShowAgain();
      return 0;
    default:
      break;
  }
  if (command >= IDM_MNEMONIC_FIRST && command <= IDM_MNEMONIC_LAST) return Mnemonic(hwnd, command);
  if (command >= IDM_LEAGUE_FIRST && command <= IDM_LEAGUE_LAST) {
    PageManager().Navigate(fmt::sprintf(L"league?league=%d", command - IDM_LEAGUE_BASE));
  }
  return DefWindowProcW(hwnd, WM_COMMAND, wParam, lParam);
}

}  // namespace

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSW windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SCORELANE));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kMainWindowClassName;
  if (RegisterClassW(&windowClass) != 0) return true;
  // Registered before (a second shell in one process, as tests start them).
  return true;
}

HWND MainMenuBar() {
  return TheShell().menuBar;
}

int MenuBarHeightValue() {
  return TheShell().menuBarHeightValue;
}

void MakeMenuBarAnewSoon() {
  const HWND owner = BarOwner().load();
  if (owner != nullptr) PostMessageW(owner, WM_MENUBARANEW, 0, 0);
}

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Create(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      Destroy(hwnd);
      return 0;
    case WM_MENUBARANEW:
      MakeMenuBarAnew(hwnd);
      return 0;
    case WM_PAINT:
      if (!PageManager().DispatchToPage(message, wParam, lParam)) {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
      }
      return 0;
    case WM_SETTINGCHANGE:
      // The handheld shell adjusted its input panel here; a desktop window has nothing to adjust.
      return 0;
    case WM_COMMAND:
      return Command(hwnd, wParam, lParam);
    default:
      PageManager().DispatchToPage(message, wParam, lParam);
      return 0;
  }
}
