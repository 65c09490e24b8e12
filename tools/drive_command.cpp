#include "tools/drive_command.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/favourites.h"
#include "app/page_manager.h"
#include "platform/headless/message_pump.h"
#include "platform/headless/shown_document.h"
#include "platform/html_view.h"
#include "platform/text.h"
#include "platform/window.h"
#include "program/shell.h"
#include "update/update_worker.h"

namespace {

constexpr int kExitUnknownCommand = 2;

struct DriveOptions {
  std::string database;
  std::optional<SYSTEMTIME> today;
  int favouriteLeague = 1;
  int favouriteTeam = 0;
  int width = 480;
  int height = 588;
  // The registry store's file; empty: a registry of the run's own, in memory.
  std::string registry;
};

bool ReadInteger(const std::string& text, int& value) {
  try {
    std::size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

bool ReadSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ReadInteger(text.substr(0, x), width) && ReadInteger(text.substr(x + 1), height) &&
         width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// Reads the options; false for arguments that do not fit (the message is printed).
bool ParseOptions(const CommandArgs& args, DriveOptions& options) {
  const bool taken =
      ForEachOption(args, [&options](const std::string& name, const std::string& value) {
        if (name == "--db") {
          options.database = value;
          return true;
        }
        if (name == "--today") {
          SYSTEMTIME today;
          if (!ReadDate(value, today)) {
            PrintError("--today wants a date Y-M-D: " + value);
            return false;
          }
          options.today = today;
          return true;
        }
        if (name == "--registry") {
          options.registry = value;
          return !value.empty();
        }
        if (name == "--favleague") return ReadInteger(value, options.favouriteLeague);
        if (name == "--favteam") return ReadInteger(value, options.favouriteTeam);
        if (name == "--size") {
          if (ReadSize(value, options.width, options.height)) return true;
          PrintError("--size wants WIDTHxHEIGHT: " + value);
          return false;
        }
        return false;
      });
  return taken && !options.database.empty();
}

void PrintLine(const std::wstring& line) {
  std::cout << platform::ToUtf8(line) << '\n';
}

// The document kept on one line: a line break inside it would end the line of output.
std::wstring OneLine(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\n' || c == L'\r') c = L' ';
  }
  return text;
}

class Driver {
 public:
  Driver(HWND mainWindow, CPageSet& pages) : main_(mainWindow), pages_(pages) {}

  // False for a command it does not know.
  bool Run(const std::string& line) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::wstring rest =
        blank == std::string::npos ? std::wstring() : platform::FromUtf8(line.substr(blank + 1));
    if (word == "open") {
      PageManager().Navigate(rest);
    } else if (word == "hotspot") {
      Hotspot(rest);
    } else if (word == "back") {
      PageManager().GoBack();
    } else if (word == "tap") {
      if (!Tap(line.substr(blank == std::string::npos ? line.size() : blank + 1))) return false;
    } else if (word == "print") {
      PrintLine(OneLine(platform::headless::ShownDocument(main_)));
    } else if (word == "banner") {
      const BannerShown banner = pages_.CurrentBanner();
      PrintLine(banner.text + L"\t" + std::to_wstring(banner.height));
    } else if (word == "history") {
      PrintHistory();
    } else if (word == "favourites") {
      PrintLine(std::to_wstring(FavouriteLeague()) + L"\t" + std::to_wstring(FavouriteTeam()));
    } else {
      return false;
    }
    platform::headless::RunQueuedMessages();
    std::cout.flush();
    return true;
  }

 private:
  // As the viewer reports a followed link; without a viewer, as a notification of no window.
  void Hotspot(const std::wstring& target) {
    const HWND viewer = platform::headless::CurrentViewer(main_);
    if (viewer != nullptr) {
      platform::FollowHtmlTarget(viewer, target);
      return;
    }
    NM_HTMLVIEW record;
    record.hdr.code = NM_HOTSPOT;
    record.szTarget = target.c_str();
    SendMessageW(main_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
  }

  bool Tap(const std::string& arguments) {
    std::istringstream in(arguments);
    int x = 0;
    int y = 0;
    if (!(in >> x >> y) || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return false;
    SendMessageW(main_, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return true;
  }

  void PrintHistory() const {
    std::wstring line;
    for (const HistoryEntry& entry : PageManager().History()) {
      if (!line.empty()) line += L'\t';
      line += entry.address;
    }
    PrintLine(line);
  }

  HWND main_;
  CPageSet& pages_;
};

}  // namespace

int RunDrive(const CommandArgs& args) {
  DriveOptions options;
  if (!ParseOptions(args, options)) return kUsageError;
  ShellOptions shellOptions;
  shellOptions.width = options.width;
  shellOptions.height = options.height;
  shellOptions.database = platform::FromUtf8(options.database);
  shellOptions.today = options.today;
  shellOptions.favourites = ShellFavourites{options.favouriteLeague, options.favouriteTeam};
  // What the pages store (the update server) stays in the run unless a store is named.
  shellOptions.registry = options.registry.empty()
                              ? platform::RegistryStore::Memory()
                              : platform::RegistryStore::File(options.registry);
  // The shell lives until the process ends, as in the program: an update run may still reach
  // its page's controls after the last command.
  static Shell* shell = new Shell;
  switch (shell->Start(shellOptions)) {
    case ShellStart::kStarted:
      break;
    case ShellStart::kNoDatabase:
      PrintError("cannot open the database " + options.database);
      return kExitFailure;
    case ShellStart::kNoWindow:
      PrintError("cannot create the main window");
      return kExitFailure;
  }
  platform::headless::RunQueuedMessages();
  const HWND mainWindow = shell->MainWindow();

  Driver driver(mainWindow, shell->Pages());
  int result = kExitSuccess;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!driver.Run(line)) {
      PrintError("unknown command: " + line);
      result = kExitUnknownCommand;
      break;
    }
  }
  WaitForUpdateRun();
  platform::headless::RunQueuedMessages();
  return result;
}
