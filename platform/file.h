// Files on disk: the owner of a descriptor, the reader of a whole file and the one way a whole
// file is written, by replacing it at once.
//
// ReplaceFile writes the new bytes to a temporary file beside the target, makes them reach the
// disk (fsync), renames the temporary file over the target and makes the rename itself durable
// (fsync of the folder). Another process, or a crash at any moment, finds the old whole file or
// the new whole file, never a part. When a step before the rename fails, the temporary file is
// removed and the target is as it was.
//
// Failures are errno values, 0 for none. Every system call of this unit goes through the table
// CurrentFileCalls(), which starts out as the real calls; a test puts in its own entries for a
// scope with ScopedFileCalls, to see a failure the machine it runs on would not give (a full
// disk, a folder that even root cannot write). The table is changed only while no other thread
// uses this unit; everything else here may run on any thread.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// The system calls this unit makes, with their own meanings and errno.
struct FileCalls {
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  ssize_t (*read)(int descriptor, void* buffer, size_t size);
  ssize_t (*write)(int descriptor, const void* buffer, size_t size);
  int (*fstat)(int descriptor, struct stat* status);
  int (*fsync)(int descriptor);
  int (*close)(int descriptor);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*unlinkat)(int folder, const char* name, int flags);
  int (*mkdirat)(int folder, const char* name, mode_t mode);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*syncfs)(int descriptor);
};

// The real calls.
const FileCalls& SystemFileCalls();
// The calls in use.
const FileCalls& CurrentFileCalls();

// Puts calls in use for its lifetime, then puts back the ones that were in use before.
class ScopedFileCalls {
 public:
  explicit ScopedFileCalls(const FileCalls& calls);
  ~ScopedFileCalls();
  ScopedFileCalls(const ScopedFileCalls&) = delete;
  ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

 private:
  FileCalls previous_;
};

// Owns one open descriptor (of a file, a folder or a socket) and closes it when it ends.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // Closes, ignoring a failure: call Close first where the failure matters.
  ~FileDescriptor();

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release();
  // Closes now: 0, or the errno of a close that failed (for a written file, its data may not
  // be stored). Closed either way; 0 when nothing was open.
  int Close();

 private:
  int descriptor_ = -1;
};

// Opens the folder at path for reading its names and for fsync; error says why not.
FileDescriptor OpenFolder(const std::string& path, int& error);

// Creates the folder at path and its missing parents with the given mode: 0 when path is a
// folder afterwards, ENOTDIR when it or a parent is something else.
int MakeFolders(const std::string& path, mode_t mode);

enum class ReadStatus {
  kRead,      // bytes hold the whole file
  kMissing,   // no file of that name (ENOENT)
  kNotAFile,  // refused unread by ReadOptions::plainFileOnly
  kTooLarge,  // larger than ReadOptions::maxSize; nothing of it is kept
  kFailed,    // there, but it could not be read
};

struct ReadResult {
  ReadStatus status = ReadStatus::kFailed;
  int error = 0;  // the errno of the call that failed, for kMissing and kFailed
  bool Read() const { return status == ReadStatus::kRead; }
};

struct ReadOptions {
  // Reads only a plain file: a symbolic link (wherever it points), a folder, a device or a
  // pipe is kNotAFile, and opening one never waits.
  bool plainFileOnly = false;
  // With plainFileOnly: a symbolic link is followed, and read when it leads to a plain file.
  bool followLinks = false;
  // More bytes than this (when not 0) are kTooLarge: a file that says it is larger is not read,
  // and one that grows past it while read is not read further.
  std::size_t maxSize = 0;
};

// Reads the whole file at path (name relative to the open folder, for the At form) into bytes,
// which are emptied first and stay empty unless the result is kRead.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, ReadOptions options = {});
ReadResult ReadWholeFileAt(int folder, const std::string& name, std::string& bytes,
                           ReadOptions options = {});

// Appends what an open descriptor gives until its end (standard input, say): 0, or the errno
// of the read that failed; EFBIG once more than maxSize bytes (when not 0) have come.
int ReadToEnd(int descriptor, std::string& bytes, std::size_t maxSize = 0);

// The step of ReplaceFile that failed.
enum class WriteStep { kNone, kOpenFolder, kCreate, kWrite, kSync, kClose, kRename, kSyncFolder };

struct WriteResult {
  int error = 0;  // 0 when the target holds the new bytes and they are on the disk
  WriteStep failed = WriteStep::kNone;
  // The target holds the new bytes, although the rename may not yet be on the disk when only
  // the folder's fsync failed.
  bool Replaced() const { return error == 0 || failed == WriteStep::kSyncFolder; }
};

// Replaces the file at path (or name in the open folder, for the At form) with bytes, as the
// header says. A new file gets mode, less the process's umask.
WriteResult ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode = 0666);
WriteResult ReplaceFileAt(int folder, const std::string& name, std::string_view bytes,
                          mode_t mode = 0666);

// The name of a temporary file or folder beside name: ".name.123456789.new", hidden, and told
// apart from the names of other writers by a random number (creating it exclusively settles the
// rare collision). RemoveStaleTemporaries clears what a killed writer left under such a name.
std::string TemporaryName(const std::string& name);

// Removes the temporary files that a ReplaceFile of path stopped mid-way (a kill, a crash) left
// beside it, and nothing else. A replace at work has such a file too: call this only where no
// other writer of path can be at work (under the lock its writers share). 0, or the errno of
// the first call that failed; the others are still removed.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace platform
