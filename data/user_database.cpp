#include "data/user_database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

UserDatabaseResult Outcome(UserDatabaseStatus status, int error = 0) {
  UserDatabaseResult result;
  result.status = status;
  result.error = error;
  return result;
}

// What the checked start asks: the day for a moved file's name. Without one nothing is checked.
struct Checks {
  std::string today;
};

// The first free name of userPath's ".damaged-DAY" names.
std::string SetAsideName(const std::string& userPath, const std::string& today) {
  const std::string base = userPath + ".damaged-" + today;
  std::string name = base;
  for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// Moves the unsound file (whatever it is: a link is moved, not what it leads to) and its log
// aside; the shared-memory index belongs to no file once the file is gone. 0, or the errno.
int SetAside(const std::string& userPath, const std::string& aside) {
  if (::rename(userPath.c_str(), aside.c_str()) != 0) return errno;
  const std::string log = userPath + "-wal";
  if (Exists(log)) ::rename(log.c_str(), (aside + "-wal").c_str());
  ::unlink((userPath + "-shm").c_str());
  return 0;
}

// Waits for the exclusive lock of the open folder; 0, or the errno of the failure. The lock ends
// when the descriptor is closed.
int LockFolder(const platform::FileDescriptor& folder) {
  while (::flock(folder.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The copy itself, with the folder locked. unsound, when given, is what the check found wrong
// with the user's file there: it is moved aside once the template is known to be worth copying,
// and put back when the copy cannot be made.
UserDatabaseResult CopyTemplate(const std::string& templatePath, const std::string& userPath,
                                const Checks* checks, const DatabaseCheck* unsound) {
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(templatePath, bytes);
  if (read.status == platform::ReadStatus::kMissing)
    return Outcome(UserDatabaseStatus::kNoTemplate, read.error);
  if (!read.Read()) return Outcome(UserDatabaseStatus::kReadFailed, read.error);
  if (checks != nullptr) {
    // Checked from the bytes that are to be copied, so what is checked is what is copied.
    const DatabaseCheck check = CheckDatabaseBytes(bytes);
    if (!check.Sound()) {
      UserDatabaseResult result = Outcome(UserDatabaseStatus::kTemplateUnsound);
      result.found = check.status;
      return result;
    }
  }
  std::string aside;
  if (unsound != nullptr) {
    aside = SetAsideName(userPath, checks->today);
    if (const int error = SetAside(userPath, aside); error != 0)
      return Outcome(UserDatabaseStatus::kSetAsideFailed, error);
  }

  const platform::WriteResult written = platform::ReplaceFile(userPath, bytes);
  // Only the folder's sync failed: the whole file is in place, and will be used.
  if (!written.Replaced()) {
    if (unsound != nullptr && ::rename(aside.c_str(), userPath.c_str()) == 0 &&
        Exists(aside + "-wal"))
      ::rename((aside + "-wal").c_str(), (userPath + "-wal").c_str());
    return Outcome(UserDatabaseStatus::kCopyFailed, written.error);
  }
  if (unsound == nullptr) return Outcome(UserDatabaseStatus::kCopied);
  UserDatabaseResult result = Outcome(UserDatabaseStatus::kReplaced, unsound->error);
  result.found = unsound->status;
  result.setAside = aside;
  return result;
}

// Whether the user's file is there and, when checks are asked for, sound; what the check found
// into check.
bool UsableFileThere(const std::string& userPath, const Checks* checks, DatabaseCheck& check) {
  check = DatabaseCheck{DatabaseSoundness::kSound, 0};
  if (!Exists(userPath)) return false;
  if (checks == nullptr) return true;
  check = CheckDatabaseFile(userPath);
  return check.Sound();
}

UserDatabaseResult Ensure(const std::string& templatePath, const std::string& userPath,
                          const Checks* checks) {
  if (userPath.empty()) return Outcome(UserDatabaseStatus::kNoDataFolder, 0);
  DatabaseCheck check;
  if (UsableFileThere(userPath, checks, check)) return Outcome(UserDatabaseStatus::kPresent);

  const std::string folder = FolderOf(userPath);
  if (const int error = platform::MakeFolders(folder, kPrivateFolder); error != 0)
    return Outcome(UserDatabaseStatus::kFolderFailed, error);
  int error = 0;
  const platform::FileDescriptor locked = platform::OpenFolder(folder, error);
  if (!locked.IsOpen()) return Outcome(UserDatabaseStatus::kFolderFailed, error);
  if (const int lockError = LockFolder(locked); lockError != 0)
    return Outcome(UserDatabaseStatus::kFolderFailed, lockError);

  // Another start may have made (or mended) the file while this one waited for the lock.
  if (UsableFileThere(userPath, checks, check)) return Outcome(UserDatabaseStatus::kPresent);
  // What a copy cut short by a crash or a kill left; no other copy is at work under the lock.
  platform::RemoveStaleTemporaries(userPath);
  return CopyTemplate(templatePath, userPath, checks, Exists(userPath) ? &check : nullptr);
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
  return Ensure(templatePath, userPath, nullptr);
}

UserDatabaseResult EnsureSoundUserDatabase(const std::string& templatePath,
                                           const std::string& userPath, const std::string& today) {
  const Checks checks{today};
  return Ensure(templatePath, userPath, &checks);
}
