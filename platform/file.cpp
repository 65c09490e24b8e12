#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace platform {

namespace {

const FileCalls kSystemCalls = {
    [](int folder, const char* name, int flags, mode_t mode) {
      return ::openat(folder, name, flags, mode);
    },
    ::read,
    ::write,
    ::fstat,
    ::fsync,
    ::close,
    ::renameat,
    ::unlinkat,
    ::mkdirat,
    ::linkat,
    ::renameat2,
    ::syncfs,
};

FileCalls gCalls = kSystemCalls;

constexpr int kTemporaryAttempts = 100;
// Keeps a temporary name within the file system's limit on a name's length.
constexpr std::size_t kLongestNamePart = 200;

// Whether candidate is a name TemporaryName gives for name.
bool IsTemporaryName(std::string_view candidate, const std::string& name) {
  const std::string_view prefix = std::string_view(name).substr(0, kLongestNamePart);
  constexpr std::string_view kSuffix = ".new";
  if (!candidate.starts_with('.')) return false;
  candidate.remove_prefix(1);
  if (!candidate.starts_with(prefix) || !candidate.ends_with(kSuffix)) return false;
  candidate.remove_prefix(prefix.size());
  candidate.remove_suffix(kSuffix.size());
  if (!candidate.starts_with('.')) return false;
  const std::string_view digits = candidate.substr(1);
  return !digits.empty() && digits.size() <= 9 &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

struct FilePath {
  std::string folder;
  std::string name;
};

// The folder and the name of path: "a/b" gives "a" and "b", "b" gives "." and "b".
FilePath SplitFilePath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(1, '.'), path};
  return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

// The names in an open folder; error says why they could not be listed.
std::vector<std::string> FolderNames(int folder, int& error) {
  std::vector<std::string> names;
  // The listing takes a descriptor of its own, so that the caller's stays open.
  const int listed = gCalls.openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
  if (listing == nullptr) {
    error = errno;
    if (listed >= 0) gCalls.close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(listing))
    names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

FileDescriptor CreateTemporary(int folder, const std::string& name, mode_t mode,
                               std::string& temporary, int& error) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = TemporaryName(name);
    FileDescriptor file(gCalls.openat(folder, temporary.c_str(), flags, mode));
    if (file.IsOpen()) return file;
    error = errno;
    if (error != EEXIST) break;
  }
  return FileDescriptor();
}

int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = gCalls.write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // Nothing written and no error: the device has no room for more.
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Writes the bytes, makes them reach the disk and closes the file.
WriteResult Fill(FileDescriptor& file, std::string_view bytes) {
  if (const int error = WriteAll(file.Get(), bytes); error != 0) return {error, WriteStep::kWrite};
  if (gCalls.fsync(file.Get()) != 0) return {errno, WriteStep::kSync};
  if (const int error = file.Close(); error != 0) return {error, WriteStep::kClose};
  return {};
}

}  // namespace

std::string TemporaryName(const std::string& name) {
  static thread_local std::mt19937_64 draws{std::random_device{}()};
  // A forked child inherits the parent's draws; its process id sets it apart.
  const std::uint64_t draw = draws() ^ (static_cast<std::uint64_t>(::getpid()) << 32);
  std::string temporary(1, '.');
  temporary.append(name, 0, kLongestNamePart);
  temporary.append(".").append(std::to_string(draw % 1000000000)).append(".new");
  return temporary;
}

const FileCalls& SystemFileCalls() {
  return kSystemCalls;
}

const FileCalls& CurrentFileCalls() {
  return gCalls;
}

ScopedFileCalls::ScopedFileCalls(const FileCalls& calls) : previous_(gCalls) {
  gCalls = calls;
}

ScopedFileCalls::~ScopedFileCalls() {
  gCalls = previous_;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  Close();
}

int FileDescriptor::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

int FileDescriptor::Close() {
  const int descriptor = Release();
  if (descriptor < 0 || gCalls.close(descriptor) == 0) return 0;
  return errno;
}

FileDescriptor OpenFolder(const std::string& path, int& error) {
  FileDescriptor folder(
      gCalls.openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  error = folder.IsOpen() ? 0 : errno;
  return folder;
}

int MakeFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return ENOENT;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (gCalls.mkdirat(AT_FDCWD, prefix.c_str(), mode) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  // O_PATH needs no permission on the folder itself: only whether it is one counts here.
  const FileDescriptor folder(
      gCalls.openat(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  return folder.IsOpen() ? 0 : errno;
}

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, ReadOptions options) {
  return ReadWholeFileAt(AT_FDCWD, path, bytes, options);
}

ReadResult ReadWholeFileAt(int folder, const std::string& name, std::string& bytes,
                           ReadOptions options) {
  bytes.clear();
  int flags = O_RDONLY | O_CLOEXEC;
  // Non-blocking, so that a pipe put in a file's place cannot hold the reader up.
  if (options.plainFileOnly) flags |= O_NONBLOCK | O_NOCTTY;
  if (options.plainFileOnly && !options.followLinks) flags |= O_NOFOLLOW;
  const FileDescriptor file(gCalls.openat(folder, name.c_str(), flags, 0));
  if (!file.IsOpen()) {
    const int error = errno;
    if (error == ENOENT) return {ReadStatus::kMissing, error};
    if (error == ELOOP && options.plainFileOnly) return {ReadStatus::kNotAFile, 0};
    return {ReadStatus::kFailed, error};
  }
  if (options.plainFileOnly || options.maxSize != 0) {
    struct stat status {};
    if (gCalls.fstat(file.Get(), &status) != 0) return {ReadStatus::kFailed, errno};
    if (options.plainFileOnly && !S_ISREG(status.st_mode)) return {ReadStatus::kNotAFile, 0};
    if (options.maxSize != 0 && status.st_size > static_cast<off_t>(options.maxSize))
      return {ReadStatus::kTooLarge, 0};
  }
  if (const int error = ReadToEnd(file.Get(), bytes, options.maxSize); error != 0) {
    bytes.clear();
    if (error == EFBIG) return {ReadStatus::kTooLarge, 0};
    return {ReadStatus::kFailed, error};
  }
  return {ReadStatus::kRead, 0};
}

int ReadToEnd(int descriptor, std::string& bytes, std::size_t maxSize) {
  char chunk[65536];
  for (;;) {
    const ssize_t count = gCalls.read(descriptor, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return 0;
    bytes.append(chunk, static_cast<std::size_t>(count));
    if (maxSize != 0 && bytes.size() > maxSize) return EFBIG;
  }
}

WriteResult ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const FilePath split = SplitFilePath(path);
  if (split.name.empty()) return {EISDIR, WriteStep::kCreate};
  int error = 0;
  const FileDescriptor folder = OpenFolder(split.folder, error);
  if (!folder.IsOpen()) return {error, WriteStep::kOpenFolder};
  return ReplaceFileAt(folder.Get(), split.name, bytes, mode);
}

WriteResult ReplaceFileAt(int folder, const std::string& name, std::string_view bytes,
                          mode_t mode) {
  std::string temporary;
  int error = 0;
  FileDescriptor file = CreateTemporary(folder, name, mode, temporary, error);
  if (!file.IsOpen()) return {error, WriteStep::kCreate};
  WriteResult result = Fill(file, bytes);
  if (result.error == 0 && gCalls.renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    result = {errno, WriteStep::kRename};
  }
  if (result.error != 0) {
    gCalls.unlinkat(folder, temporary.c_str(), 0);
    return result;
  }
  if (gCalls.fsync(folder) != 0) return {errno, WriteStep::kSyncFolder};
  return {};
}

int RemoveStaleTemporaries(const std::string& path) {
  const FilePath split = SplitFilePath(path);
  if (split.name.empty()) return EISDIR;
  int error = 0;
  const FileDescriptor folder = OpenFolder(split.folder, error);
  if (!folder.IsOpen()) return error;
  for (const std::string& entry : FolderNames(folder.Get(), error)) {
    if (!IsTemporaryName(entry, split.name)) continue;
    if (gCalls.unlinkat(folder.Get(), entry.c_str(), 0) != 0 && error == 0) error = errno;
  }
  return error;
}

}  // namespace platform
