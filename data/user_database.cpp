#include "data/user_database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file.h"

namespace {

constexpr mode_t kPrivateFolder = 0700;

// The variable's value when it is an absolute path, else empty.
std::string AbsolutePathFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

UserDatabaseResult Failure(UserDatabaseStatus status, int error) {
  return UserDatabaseResult{status, error};
}

// Waits for the exclusive lock of the open folder; 0, or the errno of the failure. The lock ends
// when the descriptor is closed.
int LockFolder(const platform::FileDescriptor& folder) {
  while (::flock(folder.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The copy itself, with the folder locked and no user's file there.
UserDatabaseResult CopyTemplate(const std::string& templatePath, const std::string& userPath) {
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(templatePath, bytes);
  if (read.status == platform::ReadStatus::kMissing)
    return Failure(UserDatabaseStatus::kNoTemplate, read.error);
  if (!read.Read()) return Failure(UserDatabaseStatus::kReadFailed, read.error);

  const platform::WriteResult written = platform::ReplaceFile(userPath, bytes);
  // Only the folder's sync failed: the whole file is in place, and will be used.
  if (!written.Replaced()) return Failure(UserDatabaseStatus::kCopyFailed, written.error);
  return UserDatabaseResult{UserDatabaseStatus::kCopied, 0};
}

}  // namespace

std::string UserDataFolder() {
  std::string base = AbsolutePathFrom("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = AbsolutePathFrom("HOME");
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  return base == "/" ? "/scorelane" : base + "/scorelane";
}

UserDatabaseResult EnsureUserDatabase(const std::string& templatePath,
                                      const std::string& userPath) {
  if (userPath.empty()) return Failure(UserDatabaseStatus::kNoDataFolder, 0);
  if (Exists(userPath)) return UserDatabaseResult{UserDatabaseStatus::kPresent, 0};

  const std::string folder = FolderOf(userPath);
  if (const int error = platform::MakeFolders(folder, kPrivateFolder); error != 0)
    return Failure(UserDatabaseStatus::kFolderFailed, error);
  int error = 0;
  const platform::FileDescriptor locked = platform::OpenFolder(folder, error);
  if (!locked.IsOpen()) return Failure(UserDatabaseStatus::kFolderFailed, error);
  if (const int lockError = LockFolder(locked); lockError != 0)
    return Failure(UserDatabaseStatus::kFolderFailed, lockError);

  // Another start may have made the file while this one waited for the lock.
  if (Exists(userPath)) return UserDatabaseResult{UserDatabaseStatus::kPresent, 0};
  // What a copy cut short by a crash or a kill left; no other copy is at work under the lock.
  platform::RemoveStaleTemporaries(userPath);
  return CopyTemplate(templatePath, userPath);
}
