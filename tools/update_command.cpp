#include "tools/update_command.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/update_server_setting.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/server_address.h"
#include "platform/text.h"
#include "update/open_data_run.h"
#include "update/update_outcome.h"
#include "update/update_run.h"
#include "update/update_stop.h"

namespace {

struct UpdateOptions {
  std::string database;
  std::string host;
  bool openData = false;
  OpenDataSource source;
  std::string caFile;
  std::optional<SYSTEMTIME> today;
  std::vector<std::string> connectTo;
  std::optional<std::int64_t> deadlineSeconds;
};

constexpr std::string_view kOpenDataFlag = "--open-data";

// "REPOSITORY=BASE" sets one repository's base; a value whose part before its first '=' is no
// repository name (an address, with its ':' and '/') is the base of every repository.
void TakeBase(const std::string& value, OpenDataSource& source) {
  const std::size_t equals = value.find('=');
  const std::string name = value.substr(0, equals);
  const bool named =
      equals != std::string::npos && !name.empty() && name.find_first_of(":/") == std::string::npos;
  if (named) {
    source.repositoryBases[name] = value.substr(equals + 1);
  } else {
    source.base = value;
  }
}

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

// A whole number of seconds from 1 to a year.
std::optional<std::int64_t> DeadlineSeconds(const std::string& text) {
  constexpr std::int64_t kYear = 366LL * 24 * 60 * 60;
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kYear) {
    return std::nullopt;
  }
  return seconds;
}

bool ParseOptions(const CommandArgs& given, UpdateOptions& options) {
  CommandArgs args;
  for (const std::string& arg : given) {
    if (arg == kOpenDataFlag) {
      options.openData = true;
    } else {
      args.push_back(arg);
    }
  }
  const bool taken =
      ForEachOption(args, [&options](const std::string& name, const std::string& value) {
        if (name == "--db") {
          options.database = value;
        } else if (name == "--host") {
          options.host = value;
        } else if (name == "--base" && !value.empty()) {
          TakeBase(value, options.source);
        } else if (name == "--ca-file" && !value.empty()) {
          options.caFile = value;
        } else if (name == "--today") {
          SYSTEMTIME today{};
          if (!ReadDate(value, today)) return false;
          today.wHour = 12;
          options.today = today;
        } else if (name == "--connect-to" && IsConnectToMapping(value)) {
          options.connectTo.push_back(value);
        } else if (name == "--deadline" && DeadlineSeconds(value)) {
          options.deadlineSeconds = DeadlineSeconds(value);
        } else {
          return false;
        }
        return true;
      });
  // One source: an update server, or the open data (whose options need it).
  const bool openDataOnly = options.source.base.empty() && options.source.repositoryBases.empty() &&
                            options.caFile.empty() && !options.today;
  const bool oneSource = options.openData ? options.host.empty() : !options.host.empty();
  return taken && !options.database.empty() && oneSource && (options.openData || openDataOnly);
}

// What the update page's controls would show: every status text, translated, and the bar's
// last place, which stands at 0/100 as a new bar does until an index with entries comes.
class PrintedReport final : public UpdateReport {
 public:
  PrintedReport() { texts_.push_back(Translate(kUpdateStatusStart)); }

  void Status(const wchar_t* key) override { texts_.push_back(Translate(key)); }
  void Progress(const UpdateProgress& progress) override {
    done_ = progress.documentsDone;
    total_ = progress.documentsTotal;
  }

  void Print() const {
    for (const std::wstring& text : texts_)
      std::cout << platform::ToUtf8(text) << '\n';
    std::cout << "progress " << done_ << '/' << total_ << '\n';
    std::cout.flush();
  }

 private:
  std::vector<std::wstring> texts_;
  std::int64_t done_ = 0;
  std::int64_t total_ = 100;
};

// Asks the run to stop once the deadline has passed, unless it ended first.
class RunDeadline {
 public:
  explicit RunDeadline(std::optional<std::int64_t> seconds) {
    if (!seconds) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
    watcher_ = std::thread([this, until] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ended_.wait_until(lock, until, [this] { return runEnded_; })) return;
      passed_ = true;
      RequestUpdateStop();
    });
  }
  ~RunDeadline() { End(); }
  RunDeadline(const RunDeadline&) = delete;
  RunDeadline& operator=(const RunDeadline&) = delete;

  // The run has ended; true when the deadline had stopped it.
  bool End() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      runEnded_ = true;
    }
    ended_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return passed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool runEnded_ = false;
  bool passed_ = false;
  std::thread watcher_;
};

}  // namespace

int RunUpdateCommand(const CommandArgs& args) {
  UpdateOptions options;
  if (!ParseOptions(args, options)) return kUsageError;
  if (!options.openData && !ParseServerAddress(platform::FromUtf8(options.host))) {
    PrintError("not a host, IPv4 address or [IPv6] address with an optional port 1 to 65535: " +
               options.host);
    return kExitFailure;
  }
  CDatabase& database = ProcessDatabase();
  if (!database.Open(platform::FromUtf8(options.database))) {
    PrintError("cannot open the database " + options.database);
    return kExitFailure;
  }
  if (!options.caFile.empty() && !std::filesystem::is_regular_file(options.caFile)) {
    PrintError("no certificate file " + options.caFile);
    return kExitFailure;
  }
  LoadLanguage(database);
  platform::SetHttpConnectTo(options.connectTo);
  platform::SetHttpCaFile(options.caFile);
  if (options.today) platform::SetFixedLocalTime(options.today);
  if (options.source.base.empty()) {
    options.source.base = platform::ToUtf8(kDefaultOpenDataBase);
  }

  PrintedReport report;
  ResetUpdateStop();
  RunDeadline deadline(options.deadlineSeconds);
  const UpdateOutcome outcome =
      options.openData
          ? RunOpenDataUpdate(database, options.source, report)
          : RunUpdate(database, platform::FromUtf8(options.host), kUpdateIndexPath, report);
  const bool deadlinePassed = deadline.End();
  report.Status(UpdateStatusText(outcome));
  report.Print();
  database.Close();
  if (deadlinePassed && outcome == UpdateOutcome::kStopped) {
    PrintError("the update did not end within " + std::to_string(*options.deadlineSeconds) +
               " seconds");
  }
  return outcome == UpdateOutcome::kFinished ? kExitSuccess : kExitFailure;
}
