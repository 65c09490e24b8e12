#include "tools/serve_command.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/serve/document_catalog.h"
#include "tools/serve/published_catalog.h"
#include "tools/serve/update_server.h"
#include "tools/serve/whole_number.h"

namespace {

// How often the folder is looked at: a change is served within this time, and a crowd of
// requests costs one look per interval.
constexpr std::chrono::milliseconds kLookInterval{1000};

struct ServeOptions {
  std::string folder;
  std::string address = "127.0.0.1";
  int port = 80;
  std::string publicHost;
  bool publish = false;
};

bool ReadPort(const std::string& text, int& port) {
  return ReadWholeNumber(text, port) && port >= 0 && port <= 65535;
}

bool ParseOptions(CommandArgs args, ServeOptions& options) {
  const auto flag = std::find(args.begin(), args.end(), "--publish");
  if (flag != args.end()) {
    options.publish = true;
    args.erase(flag);
  }
  const bool taken =
      ForEachOption(args, [&options](const std::string& name, const std::string& value) {
        if (name == "--dir") {
          options.folder = value;
          return true;
        }
        if (name == "--address") {
          options.address = value;
          return !value.empty();
        }
        if (name == "--port") return ReadPort(value, options.port);
        if (name == "--public-host") {
          options.publicHost = value;
          return IsPublicHostName(value);
        }
        return false;
      });
  return taken && !options.folder.empty();
}

// Lines from the server's threads, whole and in order.
class Output {
 public:
  void Line(std::ostream& stream, const std::string& line) {
    std::lock_guard lock(mutex_);
    stream << line << std::endl;
  }

 private:
  std::mutex mutex_;
};

// Waits for SIGINT or SIGTERM on a thread of its own and stops the server then. The signals
// are blocked in the thread that makes it, before the server starts its threads, which inherit
// the mask, so they arrive at the waiting thread only. They stay blocked afterwards: the tool
// ends right after the server, and a second signal must not cut that short.
class StopOnSignal {
 public:
  explicit StopOnSignal(UpdateServer& server) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this, &server] {
      int received = 0;
      sigwait(&signals_, &received);
      server.Stop();
    });
  }
  // Wakes the waiting thread, if no signal has yet, and joins it.
  ~StopOnSignal() {
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

 private:
  sigset_t signals_{};
  std::thread waiter_;
};

// Every connection holds a descriptor: the soft limit (often 1024) would cap the connections a
// server holds far below what it can; the hard limit is what the system allows this process.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int RunServe(const CommandArgs& args) {
  ServeOptions options;
  if (!ParseOptions(args, options)) return kUsageError;
  RaiseDescriptorLimit();
  Output output;

  const auto warn = [&output](const std::string& warning) {
    output.Line(std::cerr, "scorelane-tool: warning: " + warning);
  };
  std::string error;
  std::optional<DocumentCatalog> publisher;
  if (options.publish) {
    publisher.emplace(warn);
    if (!publisher->Open(options.folder, error)) {
      PrintError(error);
      return kExitFailure;
    }
    // Servers answer only from the state in the folder, this one too.
    if (const std::string why = publisher->StateError(); !why.empty()) {
      PrintError(why);
      return kExitFailure;
    }
  }
  PublishedCatalog catalog(warn, kLookInterval, publisher ? &*publisher : nullptr);
  if (!catalog.Open(options.folder, error)) {
    PrintError(error);
    return kExitFailure;
  }
  UpdateServer server(catalog, options.publicHost,
                      [&output](const std::string& line) { output.Line(std::cout, line); });
  const int port = server.Bind(options.address, options.port);
  if (port < 0) {
    PrintError("cannot listen on " + options.address + ":" + std::to_string(options.port));
    return kExitFailure;
  }
  const StopOnSignal stopOnSignal(server);
  output.Line(std::cout, "listening on " + options.address + ":" + std::to_string(port));
  if (!server.Run()) {
    PrintError("the server stopped: cannot accept connections");
    return kExitFailure;
  }
  return kExitSuccess;
}
