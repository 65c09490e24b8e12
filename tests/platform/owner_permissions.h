// File calls that judge access by the owner's permission bits, as the kernel does for a user
// who is not root, so that a test of an unreadable file or a read-only folder means the same
// when the suite runs as root (which reads and writes everything). Only the bits are emulated:
// the calls themselves are the real ones.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file.h"

namespace owner_permissions {

inline bool OwnerMay(int folder, const std::string& name, mode_t bit) {
  struct stat status {};
  return fstatat(folder, name.c_str(), &status, 0) == 0 && (status.st_mode & bit) != 0;
}

inline bool Exists(int folder, const char* name) {
  struct stat status {};
  return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Adding or removing a name takes write permission on the folder that holds it.
inline bool MayChange(int folder, const char* name) {
  const std::string path(name);
  const std::size_t slash = path.rfind('/');
  std::string parent = ".";
  if (slash != std::string::npos) parent = slash == 0 ? "/" : path.substr(0, slash);
  return OwnerMay(folder, parent, S_IWUSR);
}

inline int Refuse() {
  errno = EACCES;
  return -1;
}

inline int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  const auto& real = platform::SystemFileCalls();
  if ((flags & O_PATH) != 0) return real.openat(folder, name, flags, mode);
  if (Exists(folder, name)) {
    const int access = flags & O_ACCMODE;
    if (access != O_WRONLY && !OwnerMay(folder, name, S_IRUSR)) return Refuse();
    if (access != O_RDONLY && !OwnerMay(folder, name, S_IWUSR)) return Refuse();
  } else if ((flags & O_CREAT) != 0 && !MayChange(folder, name)) {
    return Refuse();
  }
  return real.openat(folder, name, flags, mode);
}

inline int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (!MayChange(fromFolder, from) || !MayChange(toFolder, to)) return Refuse();
  return platform::SystemFileCalls().renameat(fromFolder, from, toFolder, to);
}

inline int UnlinkAt(int folder, const char* name, int flags) {
  if (!MayChange(folder, name)) return Refuse();
  return platform::SystemFileCalls().unlinkat(folder, name, flags);
}

inline int MkdirAt(int folder, const char* name, mode_t mode) {
  // An existing name is reported as existing whatever the folder's bits.
  if (!Exists(folder, name) && !MayChange(folder, name)) return Refuse();
  return platform::SystemFileCalls().mkdirat(folder, name, mode);
}

inline platform::FileCalls Calls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.openat = OpenAt;
  calls.renameat = RenameAt;
  calls.unlinkat = UnlinkAt;
  calls.mkdirat = MkdirAt;
  return calls;
}

}  // namespace owner_permissions

// Judges access by the owner's bits while it lives.
class OwnerPermissions {
 public:
  OwnerPermissions() : calls_(owner_permissions::Calls()) {}

 private:
  platform::ScopedFileCalls calls_;
};
