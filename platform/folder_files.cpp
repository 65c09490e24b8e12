/*
 * Puts a set of files into a folder, as one switch of the whole folder where the file system
 * allows it. ReplaceFolderFiles checks the names and resolves the path, then FolderStage builds a
 * complete sibling folder from the new files and hard links to the old ones, and exchanges it with
 * the target. When the stage reports kInPlace, it is removed first and WriteInPlace then renames
 * the files into the target one by one. The third value of a result is true only for failures that
 * come after the new files are in place.
 */
#include "platform/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/file.h"

namespace platform {

namespace {

constexpr int kNameAttempts = 100;

FolderWriteResult Failure(int error, std::string what) {
  return {error, std::move(what), false};
}

// Names are used relative to an open folder, so an empty name, "." or "..", or one with a slash
// would reach something other than an entry of that folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// An entry of a folder and whether it is a folder itself.
struct Entry {
  std::string name;
  bool folder = false;
};

// The entries of an open folder (without "." and ".."); error says why not.
std::vector<Entry> Entries(int folder, int& error) {
  std::vector<Entry> entries;
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
  if (listing == nullptr) {
    error = errno;
    if (listed >= 0) ::close(listed);
    return entries;
  }
  // readdir returns null both at the end and on a failure, and only errno tells the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems do not give the type with the entry. The link itself is examined, so a
    // link to a folder does not count as a folder, just as with DT_LNK.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      isFolder = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISDIR(status.st_mode);
    }
    entries.push_back({name, isFolder});
  }
  error = errno;
  ::closedir(listing);
  return entries;
}

int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = CurrentFileCalls().write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Writes bytes to a new file name in folder, without an fsync: 0 or the errno.
int WriteNewFile(int folder, const std::string& name, std::string_view bytes, mode_t mode,
                 int exclusive) {
  // exclusive is O_EXCL or 0. With O_EXCL a taken name gives EEXIST, on which WriteInPlace draws
  // another. After a failed write the partly written file stays, and the caller removes it.
  FileDescriptor file(CurrentFileCalls().openat(
      folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | exclusive, mode));
  if (!file.IsOpen()) return errno;
  const int written = WriteAll(file.Get(), bytes);
  const int closed = file.Close();
  return written != 0 ? written : closed;
}

// Removes the entries of the folder name in parent (none of them a folder), then the folder.
int RemoveFolder(int parent, const std::string& name) {
  // Keeps the first error but goes on removing. A folder among the entries cannot be unlinked this
  // way, so it would make the final removal fail too.
  int error = 0;
  FileDescriptor folder(
      CurrentFileCalls().openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!folder.IsOpen()) return errno;
  for (const Entry& entry : Entries(folder.Get(), error)) {
    if (CurrentFileCalls().unlinkat(folder.Get(), entry.name.c_str(), 0) != 0 && error == 0)
      error = errno;
  }
  if (CurrentFileCalls().unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && error == 0)
    error = errno;
  return error;
}

// The folder that holds a path, and the path's last name, with links and "." resolved.
struct Place {
  std::string parent;
  std::string name;
  bool exists = false;
};

std::string Resolved(const std::string& path, int& error) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  error = errno;
  return {};
}

int PlaceOf(std::string path, Place& place) {
  // "a/b//" becomes "a/b", while "/" stays as it is.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  struct stat status {};
  int error = 0;
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    // Resolving links first means that the folder a link leads to is exchanged, not the link. For
    // "/" the name comes out empty, which sends the caller to WriteInPlace.
    const std::string full = Resolved(path, error);
    if (error != 0) return error;
    const std::size_t slash = full.rfind('/');
    place = {slash == 0 ? std::string(1, '/') : full.substr(0, slash), full.substr(slash + 1),
             true};
    return 0;
  }
  if (errno != ENOENT) return errno;
  const std::size_t slash = path.rfind('/');
  const std::string parent =
      slash == std::string::npos ? std::string(1, '.') : path.substr(0, slash == 0 ? 1 : slash);
  // The missing parents are made here, before any staging, and they stay even if a later step
  // fails.
  if (const int made = MakeFolders(parent, 0777); made != 0) return made;
  place = {Resolved(parent, error), path.substr(slash == std::string::npos ? 0 : slash + 1), false};
  return error;
}

std::string Join(const Place& place, const std::string& name) {
  return place.parent == "/" ? "/" + name : place.parent + "/" + name;
}

// The outcome of staging: done, failed for good, or better written file by file.
enum class Staged { kDone, kFailed, kInPlace };

// Errors that say this folder cannot be built beside the target and exchanged whole.
bool CallsForInPlace(int error) {
  // Hard links fail with EPERM where the file system has none and with EXDEV across mounts; an
  // exchange fails with EINVAL where it is not supported. Errors such as ENOSPC or EACCES are not
  // listed and end the whole operation.
  return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
         error == EINVAL || error == ENOSYS || error == EBUSY;
}

// Owns the temporary folder from its creation until it takes the target's place. It only borrows
// place and parent, so both must outlive it.
class FolderStage {
 public:
  FolderStage(const Place& place, int parent) : place_(place), parent_(parent) {}
  FolderStage(const FolderStage&) = delete;
  FolderStage& operator=(const FolderStage&) = delete;
  // Removes the stage unless it was put in place.
  ~FolderStage() {
    if (!name_.empty() && !placed_) RemoveFolder(parent_, name_);
  }

  Staged Write(const std::vector<FolderFile>& files, mode_t fileMode, FolderWriteResult& result);

 private:
  // Makes the stage under a temporary name; tried is the last name it tried.
  int Make(std::string& tried);
  int LinkOldEntries(int target, const std::set<std::string>& replaced, bool& hasFolder);

  const Place& place_;
  int parent_;
  std::string name_;
  FileDescriptor folder_;
  bool placed_ = false;
};

int FolderStage::Make(std::string& tried) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TemporaryName(place_.name);
    tried = name;
    if (CurrentFileCalls().mkdirat(parent_, name.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // Set as soon as the folder exists, so that the destructor tries to remove it even when the
    // open below fails.
    name_ = name;
    folder_ = FileDescriptor(
        CurrentFileCalls().openat(parent_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    return folder_.IsOpen() ? 0 : errno;
  }
  return EEXIST;
}

int FolderStage::LinkOldEntries(int target, const std::set<std::string>& replaced,
                                bool& hasFolder) {
  int error = 0;
  const std::vector<Entry> entries = Entries(target, error);
  if (error != 0) return error;
  for (const Entry& entry : entries) {
    // Folders cannot be hard linked, so the first one found ends the staging. This returns 0, so
    // the caller has to look at hasFolder before the returned value.
    if (entry.folder) {
      hasFolder = true;
      return 0;
    }
    // An old file that is about to be replaced must not be linked: WriteNewFile truncates what it
    // opens, and through the link that would empty the file still in the target.
    if (replaced.contains(entry.name)) continue;
    // A link keeps the old file's content, mode and owner without a copy. With flags 0 a symbolic
    // link is itself linked, not what it points to.
    if (CurrentFileCalls().linkat(target, entry.name.c_str(), folder_.Get(), entry.name.c_str(),
                                  0) != 0)
      return errno;
  }
  return 0;
}

Staged FolderStage::Write(const std::vector<FolderFile>& files, mode_t fileMode,
                          FolderWriteResult& result) {
  const std::string target = Join(place_, place_.name);
  FileDescriptor old;
  struct stat status {};
  if (place_.exists) {
    old = FileDescriptor(CurrentFileCalls().openat(parent_, place_.name.c_str(),
                                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!old.IsOpen() || ::fstat(old.Get(), &status) != 0) {
      result = Failure(errno, target);
      return Staged::kFailed;
    }
  }
  std::string tried;
  // When no folder could be made name_ is still empty, so the message uses the last name tried.
  if (const int made = Make(tried); made != 0) {
    result = Failure(made, Join(place_, tried));
    return CallsForInPlace(made) ? Staged::kInPlace : Staged::kFailed;
  }
  const std::string stage = Join(place_, name_);
  if (place_.exists) {
    // mkdirat applied the umask, so the old folder's permission bits, set-id and sticky bits
    // included, are copied before the stage takes its place.
    if (::fchmod(folder_.Get(), status.st_mode & 07777) != 0) {
      result = Failure(errno, stage);
      return Staged::kFailed;
    }
    std::set<std::string> replaced;
    for (const FolderFile& file : files)
      replaced.insert(file.name);
    bool hasFolder = false;
    const int linked = LinkOldEntries(old.Get(), replaced, hasFolder);
    if (hasFolder) return Staged::kInPlace;
    if (linked != 0) {
      result = Failure(linked, stage);
      return CallsForInPlace(linked) ? Staged::kInPlace : Staged::kFailed;
    }
  }
  for (const FolderFile& file : files) {
    if (const int written = WriteNewFile(folder_.Get(), file.name, file.bytes, fileMode, 0);
        written != 0) {
      result = Failure(written, stage + "/" + file.name);
      return Staged::kFailed;
    }
  }
  // One flush for every file and the stage's own entries, in place of an fsync each.
  if (CurrentFileCalls().syncfs(folder_.Get()) != 0) {
    result = Failure(errno, stage);
    return Staged::kFailed;
  }
  // An exchange needs both names to exist, so a new target gets a plain rename. That rename fails
  // if a folder with entries has appeared under the name since PlaceOf looked.
  const int put = place_.exists ? CurrentFileCalls().renameat2(parent_, name_.c_str(), parent_,
                                                               place_.name.c_str(), RENAME_EXCHANGE)
                                : CurrentFileCalls().renameat(parent_, name_.c_str(), parent_,
                                                              place_.name.c_str());
  if (put != 0) {
    result = Failure(errno, target);
    return place_.exists && CallsForInPlace(result.error) ? Staged::kInPlace : Staged::kFailed;
  }
  // The stage's name now holds the old folder (or nothing), which the destructor must not
  // take for a stage of its own.
  placed_ = true;
  result = {};
  // A failure here is noted but does not stop the clean-up below, whose own error is reported only
  // when this sync succeeded.
  if (CurrentFileCalls().fsync(parent_) != 0) result = {errno, place_.parent, true};
  if (!place_.exists) return Staged::kDone;
  // After the exchange name_ leads to the old folder. Removing its entries does not lose the files
  // that were kept, because their links in the new folder still hold them.
  if (const int removed = RemoveFolder(parent_, name_); removed != 0 && result.error == 0)
    result = {removed, stage, true};
  return Staged::kDone;
}

// Writes every file to a temporary beside its name in the target, one syncfs, then the renames.
FolderWriteResult WriteInPlace(const std::string& path, const std::vector<FolderFile>& files,
                               mode_t fileMode) {
  // The folder may be missing still, when staging a new one ended in kInPlace.
  if (const int made = MakeFolders(path, 0777); made != 0) return Failure(made, path);
  int error = 0;
  FileDescriptor folder = OpenFolder(path, error);
  if (!folder.IsOpen()) return Failure(error, path);
  // A folder in a new file's place would stop the renames half-way: refused before any write.
  for (const FolderFile& file : files) {
    struct stat status {};
    if (::fstatat(folder.Get(), file.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(status.st_mode))
      return Failure(EISDIR, path + "/" + file.name);
  }
  // Entry i belongs to files[i], which the renames below rely on.
  std::vector<std::string> temporaries;
  const auto failed = [&](int failure, const std::string& name) {
    for (const std::string& temporary : temporaries)
      CurrentFileCalls().unlinkat(folder.Get(), temporary.c_str(), 0);
    return Failure(failure, path + "/" + name);
  };
  for (const FolderFile& file : files) {
    int written = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && written == EEXIST; ++attempt) {
      temporaries.push_back(TemporaryName(file.name));
      written = WriteNewFile(folder.Get(), temporaries.back(), file.bytes, fileMode, O_EXCL);
      // A taken name belongs to another writer, so it leaves the list before failed could delete
      // it. After other errors the name stays listed, and a partly written file is removed.
      if (written == EEXIST) temporaries.pop_back();
    }
    if (written != 0) return failed(written, file.name);
  }
  // The data has to be on the disk before the first rename, or a crash could leave a target's name
  // leading to an incomplete file.
  if (CurrentFileCalls().syncfs(folder.Get()) != 0) return failed(errno, ".");
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (CurrentFileCalls().renameat(folder.Get(), temporaries[i].c_str(), folder.Get(),
                                    files[i].name.c_str()) != 0) {
      const int renameError = errno;
      // The first i temporaries now carry their final names, and only the rest are left to remove.
      // If the third of five renames fails, i is 2: two files stay replaced and three temporaries
      // are deleted.
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
      return failed(renameError, files[i].name);
    }
  }
  if (CurrentFileCalls().fsync(folder.Get()) != 0) return {errno, path, true};
  return {};
}

}  // namespace

FolderWriteResult ReplaceFolderFiles(const std::string& path, const std::vector<FolderFile>& files,
                                     mode_t fileMode) {
  // All names are checked before anything is created. When a name occurs twice the last entry
  // wins: the stage overwrites the earlier file, and in place the later rename replaces it.
  for (const FolderFile& file : files) {
    if (!IsPlainName(file.name)) return Failure(EINVAL, path + "/" + file.name);
  }
  Place place;
  if (const int placed = PlaceOf(path, place); placed != 0) return Failure(placed, path);
  // The root has no sibling to be exchanged with. An empty path also arrives here with an empty
  // name, and MakeFolders answers it with ENOENT.
  if (place.name.empty() || place.name == "/") return WriteInPlace(path, files, fileMode);
  int error = 0;
  FileDescriptor parent = OpenFolder(place.parent, error);
  if (!parent.IsOpen()) return Failure(error, place.parent);
  FolderWriteResult result;
  {
    // The inner scope ends the stage, and so removes its folder, before the files are written in
    // place. The failure that led there is dropped, and WriteInPlace gives the result.
    FolderStage stage(place, parent.Get());
    if (stage.Write(files, fileMode, result) != Staged::kInPlace) return result;
  }
  return WriteInPlace(path, files, fileMode);
}

}  // namespace platform
