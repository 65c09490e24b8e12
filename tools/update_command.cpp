#include "tools/update_command.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/headless/headless_display.h"
#include "platform/http.h"
#include "platform/server_address.h"
#include "platform/text.h"
#include "platform/window.h"
#include "update/update_page.h"
#include "update/update_run.h"

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 588;

struct UpdateOptions {
  std::string database;
  std::string host;
  std::vector<std::string> connectTo;
};

// HOST:PORT:ADDRESS:PORT, where an address in brackets may hold colons of its own.
bool IsConnectToMapping(const std::string& text) {
  int separators = 0;
  bool inBrackets = false;
  for (const char c : text) {
    if (c == '[') inBrackets = true;
    if (c == ']') inBrackets = false;
    if (c == ':' && !inBrackets) ++separators;
  }
  return separators == 3 && !inBrackets;
}

bool ParseOptions(const CommandArgs& args, UpdateOptions& options) {
  const bool taken =
      ForEachOption(args, [&options](const std::string& name, const std::string& value) {
        if (name == "--db") {
          options.database = value;
        } else if (name == "--host") {
          options.host = value;
        } else if (name == "--connect-to" && IsConnectToMapping(value)) {
          options.connectTo.push_back(value);
        } else {
          return false;
        }
        return true;
      });
  return taken && !options.database.empty() && !options.host.empty();
}

HWND CreateMainWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterMainWindowClass(instance)) return nullptr;
  return CreateWindowExW(0, kMainWindowClassName, kMainWindowTitle, WS_VISIBLE, 0, 0, kWindowWidth,
                         kWindowHeight, nullptr, nullptr, instance, nullptr);
}

void PrintResult(const CUpdatePage& page) {
  const std::optional<platform::headless::WindowState> status =
      platform::headless::StateOf(page.StatusLabel());
  if (status) {
    for (const std::wstring& text : status->texts)
      std::cout << platform::ToUtf8(text) << '\n';
  }
  const std::optional<platform::headless::WindowState> bar =
      platform::headless::StateOf(page.ProgressBar());
  if (bar) std::cout << "progress " << bar->position << '/' << bar->maximum << '\n';
  std::cout.flush();
}

bool Finished(const CUpdatePage& page) {
  const std::optional<platform::headless::WindowState> status =
      platform::headless::StateOf(page.StatusLabel());
  return status && !status->texts.empty() &&
         status->texts.back() == Translate(kUpdateStatusFinished);
}

}  // namespace

int RunUpdateCommand(const CommandArgs& args) {
  UpdateOptions options;
  if (!ParseOptions(args, options)) return kUsageError;
  if (!ParseServerAddress(platform::FromUtf8(options.host))) {
    PrintError("not a host, IPv4 address or [IPv6] address with an optional port 1 to 65535: " +
               options.host);
    return kExitFailure;
  }
  if (!ProcessDatabase().Open(platform::FromUtf8(options.database))) {
    PrintError("cannot open the database " + options.database);
    return kExitFailure;
  }
  LoadLanguage(ProcessDatabase());
  platform::SetHttpConnectTo(options.connectTo);

  const HWND mainWindow = CreateMainWindow();
  if (mainWindow == nullptr) {
    PrintError("cannot create the main window");
    return kExitFailure;
  }
  PageManager().SetMainWindow(mainWindow);
  PageManager().SetInstance(GetModuleHandleW(nullptr));
  CUpdatePage page(platform::FromUtf8(options.host));
  PageManager().RegisterPage(L"update",
                             [&page](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                               return page.Handle(hwnd, message, wParam, lParam);
                             });
  PageManager().Navigate(L"update");
  // The worker reports through this thread's message queue, so waiting runs its sends.
  WaitForUpdateRun();

  PrintResult(page);
  const bool finished = Finished(page);
  DestroyWindow(mainWindow);
  PageManager().Reset();
  ProcessDatabase().Close();
  return finished ? kExitSuccess : kExitFailure;
}
