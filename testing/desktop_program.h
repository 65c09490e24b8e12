// The desktop program started the way a user starts it, for tests and benchmarks: from a
// program folder of its own (a copy of the executable beside its pictures and a copy of a
// database, the template the program copies for its user, so nothing of the build folder is
// changed), with a registry store in that folder's config home and the user's data (the copied
// database) in its data home, on the X display of the environment.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sltest {

class DesktopProgram {
 public:
  // Makes the program folder inside folder from the build folder's "scorelane", "images/" and
  // the given database (none when empty).
  DesktopProgram(const std::filesystem::path& folder, const std::filesystem::path& buildFolder,
                 const std::filesystem::path& database);
  ~DesktopProgram();  // kills a process still running
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  bool Prepared() const { return prepared_; }
  // For the processes started from now on: the largest file they may write (RLIMIT_FSIZE, as
  // "ulimit -f" sets it), no limit when 0; and a file their standard error is written to (none
  // when empty), for what they say on it.
  void SetFileSizeLimit(std::uint64_t bytes) { fileSizeLimit_ = bytes; }
  void SetErrorFile(const std::filesystem::path& file) { errorFile_ = file; }
  // Starts one more process of the program; several may run at once.
  pid_t Start();
  // The exit code of the process, once it has ended within the limit.
  std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);
  bool Running(pid_t pid);

  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  const std::filesystem::path& ConfigHome() const { return configHome_; }
  const std::filesystem::path& DataHome() const { return dataHome_; }
  // The database the program copies from the program folder's and then uses.
  std::filesystem::path UserDatabase() const { return dataHome_ / "scorelane" / "maindb.sdf"; }

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path configHome_;
  std::filesystem::path dataHome_;
  bool prepared_ = false;
  std::uint64_t fileSizeLimit_ = 0;
  std::filesystem::path errorFile_;
  std::vector<pid_t> started_;  // not yet waited for
};

}  // namespace sltest
