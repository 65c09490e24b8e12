#include "platform/registry.h"

#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/mutex.h"
#include "platform/registry_store_format.h"
#include "platform/registry_tree.h"

// The store's bytes are read and written by platform/registry_store_format; this file finds
// the store, reads it whole at every call, locks it for a change and replaces it whole.

struct RegistryKeyObject {
  // The names from the root down to the key, as the store spells them.
  std::vector<std::wstring> path;
};

namespace platform::registry_detail {
RegistryKeyObject currentUserRoot;
}  // namespace platform::registry_detail

namespace {

using platform::registry::AddChild;
using platform::registry::FindChild;
using platform::registry::FindKey;
using platform::registry::FindValue;
using platform::registry::Key;
using platform::registry::PutValue;
using platform::registry::Value;

// Splits "a\b\c" into its names. A null or empty path has none; one trailing backslash is
// tolerated; a leading backslash or an empty name inside is not a path.
std::optional<std::vector<std::wstring>> SplitPath(const wchar_t* path) {
  std::vector<std::wstring> names;
  if (path == nullptr) return names;
  std::wstring_view rest(path);
  if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    const size_t end = rest.find(L'\\');
    const std::wstring_view name = rest.substr(0, end);
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
    if (rest.empty()) return std::nullopt;
  }
  return names;
}

std::wstring_view NameOrDefault(const wchar_t* name) {
  return name == nullptr ? std::wstring_view() : std::wstring_view(name);
}

// ---- The store's file ----

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

struct StorePaths {
  std::string folder;  // empty when there is no place for the store
  std::string file;
  bool memory = false;  // the tree in memory, no file at all
};

// Guards the store chosen, the handle table and the memory store's tree, and orders this
// process's reads and changes of the file.
platform::Mutex gMutex;

// The store the process chose, and the memory store's tree.
struct StoreChoice {
  platform::RegistryStore store;
  Key memoryRoot;
};

StoreChoice& Choice() SL_REQUIRES(gMutex) {
  static StoreChoice choice;
  return choice;
}

StorePaths UserPaths() {
  std::string configHome;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is not valid and is ignored, as for every XDG variable.
  if (xdg != nullptr && xdg[0] == '/') {
    configHome = xdg;
  } else {
    const std::string home = HomeFolder();
    if (!home.empty()) configHome = home + "/.config";
  }
  if (configHome.empty()) return {};
  StorePaths paths;
  paths.folder = configHome + "/scorelane";
  paths.file = paths.folder + "/registry";
  return paths;
}

StorePaths CurrentPaths() SL_REQUIRES(gMutex) {
  const platform::RegistryStore& store = Choice().store;
  switch (store.kind) {
    case platform::RegistryStore::Kind::kUser:
      return UserPaths();
    case platform::RegistryStore::Kind::kMemory: {
      StorePaths memory;
      memory.memory = true;
      return memory;
    }
    case platform::RegistryStore::Kind::kFile:
      break;
  }
  if (store.file.empty()) return {};
  const std::size_t slash = store.file.rfind('/');
  StorePaths paths;
  paths.file = store.file;
  paths.folder = slash == std::string::npos ? std::string(".")
                 : slash == 0               ? std::string("/")
                                            : store.file.substr(0, slash);
  return paths;
}

LSTATUS FromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    default:
      return ERROR_WRITE_FAULT;
  }
}

// The store as it was read, and whether a change may replace its file. Only a plain file is
// opened, without waiting (a pipe or a device at its place could block for ever). A file that
// is there but cannot be read (not a plain file, no permission, an I/O error) holds data this
// process cannot see: it reads as empty and is never replaced. A missing or damaged file reads
// as empty and is replaced at the next change.
//
// The user's own arrangements are kept as they are, and the program is told why once on
// standard error: a store kept as a link is read through it, and a change replaces the file it
// leads to, never the link; a link that leads to no plain file reads as empty and is not
// replaced; a read-only store is read and never replaced; a file larger than any store the
// program writes (kMaxStoreSize) is not read at all, reads as empty and is not replaced.
struct LoadedStore {
  Key root;
  LSTATUS refusal = ERROR_SUCCESS;  // why no change may replace the file
  std::string target;               // the file a change replaces: the link's, or the store's
};

// Far more than the few keys and values the program keeps; reading a larger file at every call
// would hold every start up.
constexpr std::size_t kMaxStoreSize = 1024 * 1024;

// Says why the store is left as it is, once per process for each file and reason.
void TellOnce(const std::string& file, const char* why) {
  static std::mutex toldMutex;
  static std::set<std::string> told;
  const std::lock_guard lock(toldMutex);
  if (!told.insert(file + '\n' + why).second) return;
  std::fprintf(stderr,
               "scorelane: the registry store %s %s; it is left as it is, and the "
               "settings changed in this run are not stored there.\n",
               file.c_str(), why);
}

// Where a change of the store at file writes: the plain file a link leads to, or file itself;
// empty (with why) when a change must not write at all.
std::string ChangeTarget(const std::string& file, const char*& why) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return file;
  if (S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0 ||
        !S_ISREG(status.st_mode)) {
      why = "is a link that leads to no file";
      return {};
    }
    if ((status.st_mode & S_IWUSR) == 0) {
      why = "is read-only";
      return {};
    }
    return resolved;
  }
  // The owner's write bit, not access(): it binds for root too, who may write anything.
  if (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0) {
    why = "is read-only";
    return {};
  }
  return file;
}

LoadedStore LoadStore(const StorePaths& paths) SL_REQUIRES(gMutex) {
  LoadedStore store;
  if (paths.memory) {
    store.root = Choice().memoryRoot;
    return store;
  }
  if (paths.file.empty()) return store;
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(
      paths.file, bytes, {.plainFileOnly = true, .followLinks = true, .maxSize = kMaxStoreSize});
  switch (read.status) {
    case platform::ReadStatus::kRead:
      if (auto root = platform::registry::ParseStore(bytes)) store.root = std::move(*root);
      break;
    case platform::ReadStatus::kMissing:
      break;
    case platform::ReadStatus::kNotAFile:
      store.refusal = ERROR_ACCESS_DENIED;
      break;
    case platform::ReadStatus::kTooLarge:
      TellOnce(paths.file, "is larger than a store can be and is not read");
      store.refusal = ERROR_ACCESS_DENIED;
      return store;
    case platform::ReadStatus::kFailed:
      // A folder on the way that is not one: there is no store, and no folder for one either.
      if (read.error != ENOTDIR) store.refusal = FromErrno(read.error);
      break;
  }
  const char* why = nullptr;
  store.target = ChangeTarget(paths.file, why);
  if (why != nullptr) {
    TellOnce(paths.file, why);
    if (store.refusal == ERROR_SUCCESS) store.refusal = ERROR_ACCESS_DENIED;
  }
  return store;
}

// The store's folder, created when missing (private to the user, as XDG folders are) and
// locked against the changes of other processes while this object lives, so that two
// read-modify-write cycles of the file cannot interleave. The lock is advisory and only an aid:
// where the file system has none, or the folder cannot be opened, changes go ahead.
class FolderLock {
 public:
  explicit FolderLock(const StorePaths& paths) {
    if (paths.memory) return;
    if (paths.folder.empty()) {
      status_ = ERROR_PATH_NOT_FOUND;
      return;
    }
    if (const int error = platform::MakeFolders(paths.folder, 0700); error != 0) {
      status_ = FromErrno(error);
      return;
    }
    int error = 0;
    folder_ = platform::OpenFolder(paths.folder, error);
    if (!folder_.IsOpen()) return;
    while (flock(folder_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  LSTATUS status() const { return status_; }

 private:
  LSTATUS status_ = ERROR_SUCCESS;
  platform::FileDescriptor folder_;
};

// Replaces the file whole (see platform/file.h): on any failure before the new file is in
// place, the old file stays as it was. Once the new file is in place the change has been made,
// even when the folder's fsync then fails. The temporary files of writes that were killed are
// removed first: with the folder locked, no other writer's can be among them.
LSTATUS SaveStore(const StorePaths& paths, const std::string& file, const Key& root)
    SL_REQUIRES(gMutex) {
  if (paths.memory) {
    Choice().memoryRoot = root;
    return ERROR_SUCCESS;
  }
  platform::RemoveStaleTemporaries(file);
  const platform::WriteResult written =
      platform::ReplaceFile(file, platform::registry::SerializeStore(root), 0600);
  return written.Replaced() ? ERROR_SUCCESS : FromErrno(written.error);
}

// ---- Handles ----

std::unordered_map<const RegistryKeyObject*, std::unique_ptr<RegistryKeyObject>> gHandles
    SL_GUARDED_BY(gMutex);

const std::vector<std::wstring>* HandlePath(HKEY key) SL_REQUIRES(gMutex) {
  if (key == HKEY_CURRENT_USER) return &key->path;
  const auto found = gHandles.find(key);
  return found == gHandles.end() ? nullptr : &found->second->path;
}

HKEY NewHandle(std::vector<std::wstring> path) SL_REQUIRES(gMutex) {
  auto handle = std::make_unique<RegistryKeyObject>();
  handle->path = std::move(path);
  HKEY key = handle.get();
  gHandles.emplace(key, std::move(handle));
  return key;
}

// The key a handle stands for in the loaded tree, or the status that says why there is none.
Key* Resolve(Key& root, HKEY key, LSTATUS& status) SL_REQUIRES(gMutex) {
  const std::vector<std::wstring>* path = HandlePath(key);
  if (path == nullptr) {
    status = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  Key* node = FindKey(root, *path);
  status = node == nullptr ? ERROR_KEY_DELETED : ERROR_SUCCESS;
  return node;
}

// The path of a key below an open one.
std::vector<std::wstring> PathBelow(HKEY key, const std::vector<std::wstring>& names)
    SL_REQUIRES(gMutex) {
  std::vector<std::wstring> path;
  if (const auto* base = HandlePath(key)) path = *base;
  path.insert(path.end(), names.begin(), names.end());
  return path;
}

LSTATUS CopyName(const std::wstring& source, wchar_t* name, DWORD* nameSize) {
  if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
  if (*nameSize < source.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, source.c_str(), (source.size() + 1) * sizeof(wchar_t));
  *nameSize = static_cast<DWORD>(source.size());
  return ERROR_SUCCESS;
}

LSTATUS CopyData(const Value& value, DWORD* type, BYTE* data, DWORD* size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (type != nullptr) *type = value.type;
  const auto needed = static_cast<DWORD>(value.data.size());
  if (data != nullptr) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed > 0) std::memcpy(data, value.data.data(), needed);
  }
  if (size != nullptr) *size = needed;
  return ERROR_SUCCESS;
}

// Loads the store for a change under the folder lock, lets change edit the tree, and writes
// the tree back when change reports success and that something changed.
template <typename Change>
LSTATUS ChangeStore(HKEY key, Change change) SL_REQUIRES(gMutex) {
  const StorePaths paths = CurrentPaths();
  const FolderLock lock(paths);
  if (lock.status() != ERROR_SUCCESS) return lock.status();
  LoadedStore store = LoadStore(paths);
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(store.root, key, status);
  if (node == nullptr) return status;
  bool changed = false;
  status = change(*node, changed);
  if (status != ERROR_SUCCESS || !changed) return status;
  if (store.refusal != ERROR_SUCCESS) return store.refusal;
  return SaveStore(paths, store.target, store.root);
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD /*reserved*/, wchar_t* /*keyClass*/,
                        DWORD /*options*/, REGSAM /*desired*/, SECURITY_ATTRIBUTES* /*security*/,
                        HKEY* result, DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const auto names = SplitPath(subKey);
  if (!names) return ERROR_BAD_PATHNAME;
  platform::MutexLock lock(gMutex);
  std::vector<std::wstring> spelled;
  bool created = false;
  const LSTATUS status = ChangeStore(key, [&](Key& base, bool& changed) {
    Key* node = &base;
    for (const std::wstring& name : *names) {
      Key* child = FindChild(*node, name);
      created = child == nullptr;
      node = created ? &AddChild(*node, name) : child;
      spelled.push_back(node->name);
    }
    changed = created;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  *result = NewHandle(PathBelow(key, spelled));
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD /*options*/, REGSAM /*desired*/,
                      HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const auto names = SplitPath(subKey);
  if (!names) return ERROR_BAD_PATHNAME;
  platform::MutexLock lock(gMutex);
  Key root = LoadStore(CurrentPaths()).root;
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(root, key, status);
  if (node == nullptr) return status;
  std::vector<std::wstring> spelled;
  for (const std::wstring& name : *names) {
    node = FindChild(*node, name);
    if (node == nullptr) return ERROR_FILE_NOT_FOUND;
    spelled.push_back(node->name);
  }
  *result = NewHandle(PathBelow(key, spelled));
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  platform::MutexLock lock(gMutex);
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return gHandles.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* /*reserved*/, DWORD* type,
                         BYTE* data, DWORD* size) {
  platform::MutexLock lock(gMutex);
  Key root = LoadStore(CurrentPaths()).root;
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(root, key, status);
  if (node == nullptr) return status;
  const Value* value = FindValue(*node, NameOrDefault(valueName));
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  return CopyData(*value, type, data, size);
}

LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD /*reserved*/, DWORD type,
                       const BYTE* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  Value value;
  value.name = NameOrDefault(valueName);
  value.type = type;
  if (size != 0) value.data.assign(data, data + size);
  platform::MutexLock lock(gMutex);
  return ChangeStore(key, [&](Key& node, bool& changed) {
    changed = PutValue(node, std::move(value));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, const wchar_t* valueName) {
  platform::MutexLock lock(gMutex);
  return ChangeStore(key, [&](Key& node, bool& changed) {
    const Value* value = FindValue(node, NameOrDefault(valueName));
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    node.values.erase(node.values.begin() + (value - node.values.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* subKey) {
  const auto names = SplitPath(subKey);
  if (!names) return ERROR_BAD_PATHNAME;
  if (names->empty()) return ERROR_INVALID_PARAMETER;
  platform::MutexLock lock(gMutex);
  return ChangeStore(key, [&](Key& base, bool& changed) {
    Key* parent = &base;
    for (size_t i = 0; i + 1 < names->size(); ++i) {
      parent = FindChild(*parent, (*names)[i]);
      if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
    }
    const Key* doomed = FindChild(*parent, names->back());
    if (doomed == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!doomed->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(parent->subkeys.begin() + (doomed - parent->subkeys.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* /*reserved*/,
                      wchar_t* keyClass, DWORD* classSize, FILETIME* lastWriteTime) {
  platform::MutexLock lock(gMutex);
  Key root = LoadStore(CurrentPaths()).root;
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(root, key, status);
  if (node == nullptr) return status;
  if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  status = CopyName(node->subkeys[index].name, name, nameSize);
  if (status != ERROR_SUCCESS) return status;
  if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = L'\0';
  if (classSize != nullptr) *classSize = 0;
  if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* /*reserved*/,
                      DWORD* type, BYTE* data, DWORD* size) {
  platform::MutexLock lock(gMutex);
  Key root = LoadStore(CurrentPaths()).root;
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(root, key, status);
  if (node == nullptr) return status;
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = node->values[index];
  status = CopyName(value.name, name, nameSize);
  if (status != ERROR_SUCCESS) return status;
  return CopyData(value, type, data, size);
}

namespace platform {

void UseRegistryStore(RegistryStore store) {
  platform::MutexLock lock(gMutex);
  Choice().store = std::move(store);
  Choice().memoryRoot = Key{};
}

std::string RegistryFilePath() {
  platform::MutexLock lock(gMutex);
  return CurrentPaths().file;
}

}  // namespace platform
