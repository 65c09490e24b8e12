// A long-running program started by a test, such as a server, watched through its output.
//
// The program runs as a child process with its standard input on /dev/null and its standard
// output and error on pipes. A thread of the object's own reads both pipes as the program writes
// them: each whole stdout line is kept (without its '\n') and stderr as one text, so a test waits
// for a line instead of guessing how long the program takes. Once both pipes end, the thread
// collects the exit code. Every wait has a generous bound, a guard against a program that hangs,
// not a measure of its speed. The destructor stops a program still running (SIGTERM, then SIGKILL
// if it does not end within the bound) and joins the thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sltest {

class ServedProcess {
 public:
  static constexpr std::chrono::seconds kBound{30};

  // Starts words[0], a path, with the other words as its arguments.
  explicit ServedProcess(std::vector<std::string> words);
  ~ServedProcess();
  ServedProcess(const ServedProcess&) = delete;
  ServedProcess& operator=(const ServedProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // Waits until a stdout line, earlier or later, satisfies predicate and gives the first such
  // line; nullopt when the program's output ends or the bound passes without one.
  std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& predicate,
                                         std::chrono::milliseconds bound = kBound);
  // Waits until the program has written at least count stdout lines; false when its output
  // ends or the bound passes first.
  bool WaitForLines(std::size_t count, std::chrono::milliseconds bound = kBound);

  // Waits for the first line of a server, "listening on ADDRESS:PORT", and gives the port; 0
  // when the first line is another one or none comes.
  int WaitForListening();
  int Port() const;

  // The most memory the program has held at once (its VmHWM), in bytes; nullopt once it has
  // ended.
  std::optional<std::size_t> PeakMemory() const;

  std::vector<std::string> Lines() const;
  std::string Errors() const;

  // The exit code once the program has ended within the bound (128 + the signal's number when a
  // signal ended it); nullopt otherwise.
  std::optional<int> WaitForExit(std::chrono::milliseconds bound = kBound);
  // Sends the signal and waits for the exit, as WaitForExit does.
  std::optional<int> Stop(int signal = SIGTERM);

 private:
  void Read(int outFd, int errFd);
  void TakeLines(std::string& pending);

  pid_t pid_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::string errors_;
  int port_ = 0;
  bool outputEnded_ = false;
  std::optional<int> exitCode_;
  std::thread reader_;
};

}  // namespace sltest
