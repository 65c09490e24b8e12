#include "testing/desktop_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace sltest {

namespace fs = std::filesystem;

DesktopProgram::DesktopProgram(const fs::path& folder, const fs::path& buildFolder,
                               const fs::path& database)
    : programFolder_(folder / "program"),
      configHome_(folder / "config"),
      dataHome_(folder / "data") {
  std::error_code error;
  fs::create_directories(programFolder_, error);
  fs::create_directories(configHome_, error);
  fs::create_directories(dataHome_, error);
  fs::copy_file(buildFolder / "scorelane", programFolder_ / "scorelane", error);
  if (error) return;
  if (fs::exists(buildFolder / "images")) {
    fs::copy(buildFolder / "images", programFolder_ / "images", fs::copy_options::recursive, error);
    if (error) return;
  }
  if (!database.empty()) {
    fs::copy_file(database, programFolder_ / "maindb.sdf", error);
    if (error) return;
  }
  prepared_ = true;
}

DesktopProgram::~DesktopProgram() {
  for (const pid_t pid : started_) {
    if (!Running(pid)) continue;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

pid_t DesktopProgram::Start() {
  const std::string executable = (programFolder_ / "scorelane").string();
  const std::string config = configHome_.string();
  const std::string data = dataHome_.string();
  const std::string errors = errorFile_.string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!errors.empty()) {
      const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (file >= 0) dup2(file, STDERR_FILENO);
    }
    if (fileSizeLimit_ != 0) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit_);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) started_.push_back(pid);
  return pid;
}

std::optional<int> DesktopProgram::WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      std::erase(started_, pid);
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    if (done < 0) return std::nullopt;
    // Another process's end cannot be waited for with a timeout otherwise.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool DesktopProgram::Running(pid_t pid) {
  // WNOWAIT leaves an ended process to WaitForExit, which reads its exit code.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

}  // namespace sltest
