/*
 * Opens one folder and then reads, stamps, locks and replaces files relative to its descriptor.
 * Open sets folder_ and path_ without a lock, so it must succeed before the other calls and must
 * not run beside them; those are const and leave both as they are. Each call that takes a name
 * tests it with IsPlainName before touching the file system. ReadSteady and Stamp build their
 * stamps from the same three stat fields, so the results can be compared with each other.
 */
#include "tools/serve/served_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The explicit length 2 puts the NUL byte into the searched set. Without that test, "a.txt\0b"
// would pass here and be cut to "a.txt" by c_str() at the system call.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

ServedFolder::ReadResult ResultOf(platform::ReadStatus status) {
  switch (status) {
    case platform::ReadStatus::kRead:
      return ServedFolder::ReadResult::kRead;
    case platform::ReadStatus::kMissing:
      return ServedFolder::ReadResult::kMissing;
    case platform::ReadStatus::kNotAFile:
      return ServedFolder::ReadResult::kNotAFile;
    case platform::ReadStatus::kTooLarge:  // no limit is asked for
    case platform::ReadStatus::kFailed:
      break;
  }
  return ServedFolder::ReadResult::kFailed;
}

}  // namespace

bool ServedFolder::Open(const std::string& path, std::string& error) {
  int why = 0;
  platform::FileDescriptor folder = platform::OpenFolder(path, why);
  if (!folder.IsOpen()) {
    error = "cannot open the folder " + path + ": " + std::strerror(why);
    return false;
  }
  // Both members change only after the open succeeded, so a failed Open leaves an earlier folder
  // in use.
  folder_ = std::move(folder);
  path_ = path;
  return true;
}

ServedFolder::ReadResult ServedFolder::Read(std::string_view name, std::string& bytes) const {
  bytes.clear();
  if (!IsPlainName(name)) return ReadResult::kMissing;
  platform::ReadOptions options;
  options.plainFileOnly = true;
  return ResultOf(
      platform::ReadWholeFileAt(folder_.Get(), std::string(name), bytes, options).status);
}

namespace {

FileStamp StampOf(const struct stat& status) {
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  // The cast comes before the multiplication so that it is done in 64 bits: 5 s and 20 ns give
  // 5000000020.
  stamp.modifiedNs =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  return stamp;
}

// Catches a rewrite of equal size whose modification time was set back afterwards: setting it
// moves the change time.
bool SameChangeTime(const struct stat& a, const struct stat& b) {
  return a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

ServedFolder::ReadResult ServedFolder::ReadSteady(std::string_view name, std::string& bytes,
                                                  FileStamp& stamp) const {
  bytes.clear();
  stamp = {};
  if (!IsPlainName(name)) return ReadResult::kMissing;
  // O_NONBLOCK keeps the open of a pipe without a writer from hanging the thread; the type can
  // only be tested once the file is open.
  const platform::FileDescriptor file(
      ::openat(folder_.Get(), std::string(name).c_str(),
               O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (!file.IsOpen()) {
    if (errno == ENOENT) return ReadResult::kMissing;
    // ELOOP is how O_NOFOLLOW reports that the name itself is a link.
    return errno == ELOOP ? ReadResult::kNotAFile : ReadResult::kFailed;
  }
  struct stat before {};
  if (::fstat(file.Get(), &before) != 0) return ReadResult::kFailed;
  if (!S_ISREG(before.st_mode)) return ReadResult::kNotAFile;
  if (platform::ReadToEnd(file.Get(), bytes) != 0) {
    bytes.clear();
    return ReadResult::kFailed;
  }
  struct stat after {};
  if (::fstat(file.Get(), &after) != 0) {
    bytes.clear();
    return ReadResult::kFailed;
  }
  stamp = StampOf(before);
  // The byte count is compared too: with 100 bytes in both stats but 60 read, the result is
  // kChanged. The stamp then keeps the values from before the read; only bytes is emptied.
  if (StampOf(after) != stamp || !SameChangeTime(before, after) || bytes.size() != stamp.size) {
    bytes.clear();
    return ReadResult::kChanged;
  }
  return ReadResult::kRead;
}

ServedFolder::ReadResult ServedFolder::Stamp(std::string_view name, FileStamp& stamp) const {
  stamp = {};
  if (!IsPlainName(name)) return ReadResult::kMissing;
  struct stat status {};
  // Without following, a link is described as itself, fails S_ISREG and gives kNotAFile, as in
  // ReadSteady.
  if (::fstatat(folder_.Get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  if (!S_ISREG(status.st_mode)) return ReadResult::kNotAFile;
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  stamp.modifiedNs =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  return ReadResult::kRead;
}

platform::FileDescriptor ServedFolder::Lock() const {
  // A descriptor of its own: a lock belongs to the open file, and the folder's own one is shared
  // by every thread.
  platform::FileDescriptor lock(::openat(folder_.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.IsOpen()) return lock;
  int locked = -1;
  do {
    // Waits without a time limit while another descriptor holds the lock; a signal only restarts
    // the wait. The lock is advisory, and Write does not call Lock, so a publisher must hold it
    // around its writes.
    locked = ::flock(lock.Get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return platform::FileDescriptor();
  return lock;
}

bool ServedFolder::Write(std::string_view name, std::string_view bytes, std::string& error) const {
  const std::string file(name);
  if (!IsPlainName(name)) {
    error = "\"" + file + "\" is not a file name";
    return false;
  }
  const platform::WriteResult written = platform::ReplaceFileAt(folder_.Get(), file, bytes, 0644);
  if (written.error == 0) return true;
  const std::string why = std::strerror(written.error);
  switch (written.failed) {
    case platform::WriteStep::kCreate:
      error = "cannot write in " + path_ + ": " + why;
      break;
    case platform::WriteStep::kRename:
      error = "cannot replace " + path_ + "/" + file + ": " + why;
      break;
    default:
      error = "cannot write " + path_ + "/" + file + ": " + why;
  }
  return false;
}
