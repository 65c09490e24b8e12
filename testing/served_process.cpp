/*
 * Runs a child program and shares what it writes between one reader thread and the callers. The
 * constructor spawns the child and starts Read, which drains both pipes, stores lines and error
 * text under mutex_, then reaps the child and sets exitCode_. The waiting methods sleep on
 * changed_ and test that state again whenever the reader notifies. Signals go out only under
 * mutex_ and while exitCode_ is unset.
 */
#include "testing/served_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

extern char** environ;

namespace sltest {

namespace {

constexpr std::string_view kListeningPrefix = "listening on ";

// The PORT of "listening on ADDRESS:PORT"; 0 for any other line.
int PortOf(std::string_view line) {
  if (!line.starts_with(kListeningPrefix)) return 0;
  // The last colon counts, so an address may hold colons itself: "listening on [::1]:8080" gives
  // 8080.
  const std::size_t colon = line.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const std::string_view digits = line.substr(colon + 1);
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The digits must fill the rest of the line: "80x" stops early and gives 0, as does an empty
  // rest.
  if (error != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535)
    return 0;
  return port;
}

// Maps a wait status to one number as shells do: exit(3) gives 3, an end by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ServedProcess::ServedProcess(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);

  // Close-on-exec, so no other program the test starts meanwhile holds a pipe open and keeps its
  // end from being seen; the copies made for the child as 1 and 2 lose the flag.
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    for (const int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) ::close(fd);
    // No reader thread will run to set this, so it is set here; otherwise waits for lines would
    // last their whole bound.
    outputEnded_ = true;
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write ends are closed next: while it held them, the reader would never see the
  // end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    outputEnded_ = true;
    return;
  }
  // Set before the thread starts, because Read uses pid_ without the lock.
  pid_ = pid;
  reader_ = std::thread([this, outFd = out[0], errFd = err[0]] { Read(outFd, errFd); });
}

ServedProcess::~ServedProcess() {
  if (!Started()) return;
  // The test is whether an exit code came at all, so a code of 0 does not lead to SIGKILL.
  if (!Stop()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Still unreaped, so the number cannot belong to another process yet.
    if (!exitCode_) ::kill(pid_, SIGKILL);
  }
  // The reader uses the members, so it must be done before they are destroyed.
  reader_.join();
}

void ServedProcess::Read(int outFd, int errFd) {
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::string pending;
  char chunk[4096];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up without data also sets revents; the read then gives 0 and the pipe is closed
      // below.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof(chunk));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;  // poll skips it from now on
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (i == 0) {
        // A chunk may end inside a line, so the rest stays in pending until a later chunk
        // completes it.
        pending.append(chunk, static_cast<std::size_t>(got));
        TakeLines(pending);
      } else {
        errors_.append(chunk, static_cast<std::size_t>(got));
      }
      changed_.notify_all();
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending.empty()) lines_.push_back(std::move(pending));  // a last line without '\n'
    outputEnded_ = true;
    changed_.notify_all();
  }
  // Wait for the end without reaping first: until exitCode_ is set under the lock, Stop may
  // still signal the process number and must not reach a process that took it over.
  siginfo_t info{};
  // This wait runs without the lock, so Stop can still get in to signal the child.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  int status = 0;
  exitCode_ = ::waitpid(pid_, &status, 0) == pid_ ? ExitCodeOf(status) : -1;
  changed_.notify_all();
}

// The caller holds mutex_. With pending "a\nb\nc" this stores "a" and "b" and leaves "c". The port
// is read just once, when the first line arrives.
void ServedProcess::TakeLines(std::string& pending) {
  std::size_t start = 0;
  for (std::size_t end = pending.find('\n'); end != std::string::npos;
       end = pending.find('\n', start)) {
    lines_.push_back(pending.substr(start, end - start));
    if (lines_.size() == 1) port_ = PortOf(lines_.front());
    start = end + 1;
  }
  pending.erase(0, start);
}

std::optional<std::string> ServedProcess::WaitForLine(
    const std::function<bool(const std::string&)>& predicate, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Kept across wake-ups, so no line is tested twice. The predicate runs with mutex_ held and must
  // not call this object's locking methods.
  std::size_t checked = 0;
  std::optional<std::string> found;
  changed_.wait_for(lock, bound, [&] {
    for (; checked < lines_.size(); ++checked) {
      if (predicate(lines_[checked])) {
        found = lines_[checked];
        return true;
      }
    }
    return outputEnded_;
  });
  return found;
}

bool ServedProcess::WaitForLines(std::size_t count, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait also succeeds when the output ends, so the count is tested once more.
  return changed_.wait_for(lock, bound, [&] { return lines_.size() >= count || outputEnded_; }) &&
         lines_.size() >= count;
}

int ServedProcess::WaitForListening() {
  if (!WaitForLines(1)) return 0;
  return Port();
}

int ServedProcess::Port() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return port_;
}

std::optional<std::size_t> ServedProcess::PeakMemory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is kept while the file is read, so the reader cannot reap the child and free its
  // number meanwhile.
  if (!Started() || exitCode_) return std::nullopt;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("VmHWM:")) continue;
    std::size_t kilobytes = 0;
    // The value is in kB: "VmHWM: 2048 kB" gives 2097152.
    if (std::istringstream(line.substr(6)) >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

std::vector<std::string> ServedProcess::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::string ServedProcess::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

std::optional<int> ServedProcess::WaitForExit(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, bound, [this] { return exitCode_.has_value(); });
  return exitCode_;
}

std::optional<int> ServedProcess::Stop(int signal) {
  if (!Started()) return std::nullopt;
  {
    // Released before WaitForExit, which locks the same mutex. If the exit code is already there,
    // no signal is sent and that code is returned.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!exitCode_) ::kill(pid_, signal);
  }
  return WaitForExit();
}

}  // namespace sltest
