#include "platform/registry.h"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text.h"

// The store file is UTF-8 text, one record a line:
//
//   scorelane-registry 1
//   key "Software" "Ordwyn" "Scorelane"
//   value "favleague" dword 7
//   value "updateserver" sz "localhost"
//   value "blob" binary 00ff10
//   value "other" 7 6100000000000000
//   end
//
// A key line names a key by its path from the root, one quoted name per level (a bare "key"
// is the root itself); the value lines after it belong to that key. Every key is listed, also
// those without values, parents before children. A value is "dword" with a decimal number,
// "sz" with a quoted text (stored with its NUL), "binary" with hex bytes, or any type number
// with hex bytes: the form a value of another type takes, and also a REG_DWORD that is not 4
// bytes long or a REG_SZ whose bytes are not a NUL-terminated text. "-" is empty hex. Quoted
// texts escape \" \\ \n \r \t, and \u{hex} for the other control characters and for
// wchar_t values that are not Unicode scalar values, so that every name and text comes back
// exactly. The "end" line proves that the file was not cut short. Empty lines and lines
// starting with '#' are ignored. Anything else makes the whole file unreadable.

struct RegistryKeyObject {
  // The names from the root down to the key, as the store spells them.
  std::vector<std::wstring> path;
};

namespace platform::registry_detail {
RegistryKeyObject currentUserRoot;
}  // namespace platform::registry_detail

namespace {

constexpr std::wstring_view kHeader = L"scorelane-registry 1";
constexpr std::wstring_view kTrailer = L"end";

struct Value {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::wstring name;
  std::vector<Value> values;  // in creation order
  std::vector<Key> subkeys;   // in name order, ignoring case
};

// ---- Names ----

// Names compare by their upper-case forms. The C locale upper-cases ASCII only, so beyond it
// the Unicode tables of C.UTF-8 are used when the system has them.
locale_t UnicodeCtype() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

wchar_t Fold(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  if (static_cast<std::uint32_t>(c) < 0x80) return c;
  const locale_t locale = UnicodeCtype();
  if (locale == nullptr) return c;
  return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale));
}

int CompareNames(std::wstring_view a, std::wstring_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = Fold(a[i]);
    const wchar_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareNames(a, b) == 0;
}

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

// ---- The tree ----

Key* FindChild(Key& parent, std::wstring_view name) {
  for (Key& child : parent.subkeys) {
    if (SameName(child.name, name)) return &child;
  }
  return nullptr;
}

Key& AddChild(Key& parent, std::wstring name) {
  auto at = parent.subkeys.begin();
  while (at != parent.subkeys.end() && CompareNames(at->name, name) < 0)
    ++at;
  Key child;
  child.name = std::move(name);
  return *parent.subkeys.insert(at, std::move(child));
}

Key* FindKey(Key& root, const std::vector<std::wstring>& path) {
  Key* node = &root;
  for (const std::wstring& name : path) {
    node = FindChild(*node, name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

Value* FindValue(Key& key, std::wstring_view name) {
  for (Value& value : key.values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

// Replaces the value of the same name in place (keeping its spelling and position), or adds
// it at the end. Reports whether anything changed.
bool PutValue(Key& key, Value value) {
  Value* existing = FindValue(key, value.name);
  if (existing == nullptr) {
    key.values.push_back(std::move(value));
    return true;
  }
  if (existing->type == value.type && existing->data == value.data) return false;
  existing->type = value.type;
  existing->data = std::move(value.data);
  return true;
}

// ---- Writing the file's text ----

bool NeedsEscape(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF;
}

void AppendHexNumber(std::wstring& out, std::uint32_t n) {
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  wchar_t digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[n & 0xF];
    n >>= 4;
  } while (n != 0);
  while (count > 0)
    out += digits[--count];
}

void AppendQuoted(std::wstring& out, std::wstring_view text) {
  out += L'"';
  for (const wchar_t c : text) {
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        if (NeedsEscape(c)) {
          out += L"\\u{";
          AppendHexNumber(out, static_cast<std::uint32_t>(c));
          out += L'}';
        } else {
          out += c;
        }
    }
  }
  out += L'"';
}

void AppendHexBytes(std::wstring& out, const std::vector<BYTE>& data) {
  if (data.empty()) {
    out += L'-';
    return;
  }
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  for (const BYTE b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
}

// A REG_SZ is written as text when its bytes are whole characters ending in a NUL.
std::optional<std::wstring> TextOf(const std::vector<BYTE>& data) {
  if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), data.size());
  if (text.back() != L'\0') return std::nullopt;
  text.pop_back();
  return text;
}

std::vector<BYTE> BytesOf(std::wstring_view text) {
  std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
  return data;
}

void AppendValue(std::wstring& out, const Value& value) {
  out += L"value ";
  AppendQuoted(out, value.name);
  if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    out += L" dword ";
    out += std::to_wstring(number);
  } else if (const auto text = value.type == REG_SZ ? TextOf(value.data) : std::nullopt) {
    out += L" sz ";
    AppendQuoted(out, *text);
  } else {
    out += L' ';
    out += value.type == REG_BINARY ? std::wstring(L"binary") : std::to_wstring(value.type);
    out += L' ';
    AppendHexBytes(out, value.data);
  }
  out += L'\n';
}

void AppendKey(std::wstring& out, const Key& key, std::vector<const std::wstring*>& path) {
  path.push_back(&key.name);
  out += L"key";
  for (const std::wstring* name : path) {
    out += L' ';
    AppendQuoted(out, *name);
  }
  out += L'\n';
  for (const Value& value : key.values)
    AppendValue(out, value);
  for (const Key& child : key.subkeys)
    AppendKey(out, child, path);
  path.pop_back();
}

std::string Serialize(const Key& root) {
  std::wstring out(kHeader);
  out += L'\n';
  if (!root.values.empty()) {
    out += L"key\n";
    for (const Value& value : root.values)
      AppendValue(out, value);
  }
  std::vector<const std::wstring*> path;
  for (const Key& child : root.subkeys)
    AppendKey(out, child, path);
  out += kTrailer;
  out += L'\n';
  return platform::ToUtf8(out);
}

// ---- Reading the file's text ----

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::optional<DWORD> ParseDecimal(std::wstring_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(n);
}

std::optional<std::vector<BYTE>> ParseHexBytes(std::wstring_view hex) {
  std::vector<BYTE> data;
  if (hex == L"-") return data;
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    data.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return data;
}

// Reads the space-separated fields of one line.
class LineReader {
 public:
  explicit LineReader(std::wstring_view line) : rest_(line) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Word(std::wstring_view& word) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find(L' ');
    word = rest_.substr(0, end);
    rest_.remove_prefix(end == std::wstring_view::npos ? rest_.size() : end);
    return !word.empty() && Separator();
  }

  bool Quoted(std::wstring& text) {
    text.clear();
    if (rest_.empty() || rest_.front() != L'"') return false;
    size_t i = 1;
    while (true) {
      if (i >= rest_.size()) return false;
      const wchar_t c = rest_[i++];
      if (c == L'"') break;
      if (c != L'\\') {
        text += c;
        continue;
      }
      if (i >= rest_.size()) return false;
      const wchar_t escape = rest_[i++];
      switch (escape) {
        case L'"':
        case L'\\':
          text += escape;
          break;
        case L'n':
          text += L'\n';
          break;
        case L'r':
          text += L'\r';
          break;
        case L't':
          text += L'\t';
          break;
        case L'u':
          if (!CodeEscape(i, text)) return false;
          break;
        default:
          return false;
      }
    }
    rest_.remove_prefix(i);
    return Separator();
  }

 private:
  // "{hex}" at i, one to eight digits.
  bool CodeEscape(size_t& i, std::wstring& text) {
    if (i >= rest_.size() || rest_[i] != L'{') return false;
    ++i;
    std::uint32_t code = 0;
    int digits = 0;
    for (; i < rest_.size() && rest_[i] != L'}'; ++i, ++digits) {
      const int digit = HexDigit(rest_[i]);
      if (digit < 0 || digits == 8) return false;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    if (i >= rest_.size() || digits == 0) return false;
    ++i;
    text += static_cast<wchar_t>(code);
    return true;
  }

  // After a field comes the end of the line or one space and another field.
  bool Separator() {
    if (rest_.empty()) return true;
    if (rest_.front() != L' ') return false;
    rest_.remove_prefix(1);
    return !rest_.empty();
  }

  std::wstring_view rest_;
};

Key* ParseKeyLine(LineReader& reader, Key& root) {
  Key* node = &root;
  while (!reader.AtEnd()) {
    std::wstring name;
    if (!reader.Quoted(name) || name.empty() || name.find(L'\\') != std::wstring::npos) {
      return nullptr;
    }
    Key* child = FindChild(*node, name);
    node = child != nullptr ? child : &AddChild(*node, std::move(name));
  }
  return node;
}

bool ParseValueLine(LineReader& reader, Key& key) {
  Value value;
  std::wstring_view typeWord;
  if (!reader.Quoted(value.name) || !reader.Word(typeWord)) return false;
  if (typeWord == L"sz") {
    std::wstring text;
    if (!reader.Quoted(text)) return false;
    value.type = REG_SZ;
    value.data = BytesOf(text);
  } else {
    std::wstring_view field;
    if (!reader.Word(field)) return false;
    if (typeWord == L"dword") {
      const auto number = ParseDecimal(field);
      if (!number) return false;
      value.type = REG_DWORD;
      value.data.resize(sizeof(DWORD));
      std::memcpy(value.data.data(), &*number, sizeof(DWORD));
    } else {
      const auto type =
          typeWord == L"binary" ? std::optional<DWORD>(REG_BINARY) : ParseDecimal(typeWord);
      auto data = ParseHexBytes(field);
      if (!type || !data) return false;
      value.type = *type;
      value.data = std::move(*data);
    }
  }
  if (!reader.AtEnd()) return false;
  PutValue(key, std::move(value));
  return true;
}

std::optional<Key> Parse(std::string_view bytes) {
  const std::wstring text = platform::FromUtf8(bytes);
  // The conversion replaces malformed sequences, so only valid UTF-8 comes back unchanged.
  if (platform::ToUtf8(text) != bytes) return std::nullopt;
  if (text.empty() || text.back() != L'\n') return std::nullopt;
  Key root;
  Key* current = nullptr;
  bool sawHeader = false;
  bool sawTrailer = false;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(L'\n', start);
    const std::wstring_view line(text.data() + start, end - start);
    start = end + 1;
    if (sawTrailer) return std::nullopt;
    if (!sawHeader) {
      if (line != kHeader) return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (line.empty() || line.front() == L'#') continue;
    if (line == kTrailer) {
      sawTrailer = true;
      continue;
    }
    LineReader reader(line);
    std::wstring_view kind;
    if (!reader.Word(kind)) return std::nullopt;
    if (kind == L"key") {
      current = ParseKeyLine(reader, root);
      if (current == nullptr) return std::nullopt;
    } else if (kind == L"value" && current != nullptr) {
      if (!ParseValueLine(reader, *current)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!sawTrailer) return std::nullopt;
  return root;
}

// ---- Files ----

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
};

StorePaths CurrentPaths() {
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

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  bool Close() {
    if (fd_ < 0) return true;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

// The whole file, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  while (true) {
    const ssize_t count = read(file.get(), buffer, sizeof buffer);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(count));
  }
}

Key LoadStore(const StorePaths& paths) {
  if (paths.file.empty()) return {};
  const auto bytes = ReadWholeFile(paths.file);
  if (!bytes) return {};
  auto root = Parse(*bytes);
  return root ? std::move(*root) : Key{};
}

// Creates the folder and its missing parents, private to the user as XDG folders are.
LSTATUS MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return FromErrno(errno);
  return S_ISDIR(info.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

// The store's folder, created when missing and locked against the changes of other processes
// while this object lives, so that two read-modify-write cycles of the file cannot interleave.
// The lock is advisory and only an aid: where the file system has none, changes go ahead.
class FolderLock {
 public:
  explicit FolderLock(const StorePaths& paths) {
    if (paths.folder.empty()) {
      status_ = ERROR_PATH_NOT_FOUND;
      return;
    }
    status_ = MakeFolders(paths.folder);
    if (status_ != ERROR_SUCCESS) return;
    folder_.Reset(open(paths.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0) return;
    while (flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  LSTATUS status() const { return status_; }

 private:
  LSTATUS status_ = ERROR_SUCCESS;
  FileDescriptor folder_{-1};
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// Replaces the file whole: the new text goes to a temporary file beside it, reaches the disk,
// and is renamed over the old one. On any failure the temporary file is removed and the old
// file stays as it was. Call with the folder locked.
LSTATUS SaveStore(const StorePaths& paths, const Key& root) {
  const std::string bytes = Serialize(root);
  std::string temporary = paths.folder + "/.registry-XXXXXX";
  FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return FromErrno(errno);
  if (!WriteAll(file.get(), bytes) || fsync(file.get()) != 0 || !file.Close() ||
      rename(temporary.c_str(), paths.file.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return FromErrno(error);
  }
  // Make the rename itself durable; the new file is complete whether or not this succeeds.
  FileDescriptor folder(open(paths.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return ERROR_SUCCESS;
}

// ---- Handles ----

// Guards the handle table and orders this process's reads and changes of the file.
std::mutex gMutex;
std::unordered_map<const RegistryKeyObject*, std::unique_ptr<RegistryKeyObject>> gHandles;

const std::vector<std::wstring>* HandlePath(HKEY key) {
  if (key == HKEY_CURRENT_USER) return &key->path;
  const auto found = gHandles.find(key);
  return found == gHandles.end() ? nullptr : &found->second->path;
}

HKEY NewHandle(std::vector<std::wstring> path) {
  auto handle = std::make_unique<RegistryKeyObject>();
  handle->path = std::move(path);
  HKEY key = handle.get();
  gHandles.emplace(key, std::move(handle));
  return key;
}

// The key a handle stands for in the loaded tree, or the status that says why there is none.
Key* Resolve(Key& root, HKEY key, LSTATUS& status) {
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
std::vector<std::wstring> PathBelow(HKEY key, const std::vector<std::wstring>& names) {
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
LSTATUS ChangeStore(HKEY key, Change change) {
  const StorePaths paths = CurrentPaths();
  const FolderLock lock(paths);
  if (lock.status() != ERROR_SUCCESS) return lock.status();
  Key root = LoadStore(paths);
  LSTATUS status = ERROR_SUCCESS;
  Key* node = Resolve(root, key, status);
  if (node == nullptr) return status;
  bool changed = false;
  status = change(*node, changed);
  if (status != ERROR_SUCCESS || !changed) return status;
  return SaveStore(paths, root);
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD /*reserved*/, wchar_t* /*keyClass*/,
                        DWORD /*options*/, REGSAM /*desired*/, SECURITY_ATTRIBUTES* /*security*/,
                        HKEY* result, DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const auto names = SplitPath(subKey);
  if (!names) return ERROR_BAD_PATHNAME;
  std::lock_guard lock(gMutex);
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
  std::lock_guard lock(gMutex);
  Key root = LoadStore(CurrentPaths());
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
  std::lock_guard lock(gMutex);
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return gHandles.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* /*reserved*/, DWORD* type,
                         BYTE* data, DWORD* size) {
  std::lock_guard lock(gMutex);
  Key root = LoadStore(CurrentPaths());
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
  std::lock_guard lock(gMutex);
  return ChangeStore(key, [&](Key& node, bool& changed) {
    changed = PutValue(node, std::move(value));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, const wchar_t* valueName) {
  std::lock_guard lock(gMutex);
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
  std::lock_guard lock(gMutex);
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
  std::lock_guard lock(gMutex);
  Key root = LoadStore(CurrentPaths());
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
  std::lock_guard lock(gMutex);
  Key root = LoadStore(CurrentPaths());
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

std::string RegistryFilePath() {
  return CurrentPaths().file;
}

}  // namespace platform
