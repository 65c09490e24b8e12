/*
 * Checks a registry-style API whose keys and values live in one text file in the user's
 * configuration folder. The fixture points XDG_CONFIG_HOME at a temporary folder. The tests then
 * make changes through thin wrappers over the Reg calls and compare results with both the API's
 * answers and the raw bytes on disk. The store is expected to be found and read afresh at each
 * call, so a test can swap, damage or lock the file between two calls and see the effect at once.
 * Later tests replace process-wide state (file calls, resource limits, the chosen store), which
 * has to be put back before the next test runs.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/platform/owner_permissions.h"

namespace fs = std::filesystem;

namespace {

// The last block normally comes up short, which sets the stream's fail bit although bytes were
// read, so gcount decides whether to go on. A file of 5000 bytes gives 4096, then 904, then 0,
// which ends the loop. A file that cannot be opened yields an empty string, not an error.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

// Points XDG_CONFIG_HOME at a fresh folder for each test and removes it afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  // The config folder is named here but not created, so a test's first change has to make it.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    UseConfigHome(root_ / "config");
  }

  // Moves the path the helpers look at and the variable the store reads in one step. Setting one
  // without the other would make File() inspect a file the store does not use.
  void UseConfigHome(const fs::path& folder) {
    configHome_ = folder;
    configEnvironment_.Set(folder.string());
  }

  fs::path Folder() const { return configHome_ / "scorelane"; }
  fs::path File() const { return Folder() / "registry"; }

  std::string ReadFile() const { return ReadWhole(File()); }

  // Makes the folder first, since a test may plant a file before the store has written anything.
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next call into the registry.
  void WriteFile(const std::string& bytes) const {
    fs::create_directories(Folder());
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
  }

  // Lists hidden names too, which is how the tests notice a temporary file left beside the store.
  // The iterator throws if the folder does not exist, so call this after something has created it.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Must stay declared before root_, which is initialised from it; members are built in
  // declaration order.
  TempFolder folder_;
  fs::path root_ = folder_.Path();
  fs::path configHome_;
  ScopedEnvironment configEnvironment_{"XDG_CONFIG_HOME", ""};
};

// An open key, closed at the end of the test.
struct OpenKey {
  OpenKey() = default;
  // A copy would close the same handle a second time, and the store answers a second close with
  // ERROR_INVALID_HANDLE.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    // The key stays null when an open or create failed, and a test that closes the handle itself
    // sets it to null to keep this from closing it again.
    if (key != nullptr) RegCloseKey(key);
  }
  HKEY key = nullptr;
};

// Creates missing parents along the path as well. The handle in out is overwritten without being
// closed, so pass an OpenKey that holds none.
LSTATUS Create(OpenKey& out, const wchar_t* path, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out.key,
                         disposition);
}

LSTATUS Open(OpenKey& out, const wchar_t* path) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &out.key);
}

// Takes ints so that callers can mix characters and hex numbers without a cast for each; a value
// above 255 would keep only its low eight bits.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> bytes;
  for (const int v : values)
    bytes.push_back(static_cast<BYTE>(v));
  return bytes;
}

// Builds REG_SZ data as the API expects it, with the ending NUL counted in. The vector starts
// zeroed and one character longer than the text, so the terminator is already there after the
// copy. Copying by size() and not up to a NUL keeps NULs inside the text. With a four-byte
// wchar_t, L"abc" becomes 16 bytes.
std::vector<BYTE> TextBytes(const std::wstring& text) {
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

std::vector<BYTE> DwordBytes(DWORD value) {
  std::vector<BYTE> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The data pointer may be null when data is empty; the store has to accept that together with a
// size of 0, as the "no bytes" case below requires.
LSTATUS Set(HKEY key, const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// The type and bytes of a value, or nothing when it cannot be read.
struct Stored {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  // Compares type and bytes together, so a value that comes back with the right bytes under
  // another type still fails a test.
  bool operator==(const Stored&) const = default;
};

// Asks for the size first, with no buffer, then fetches the bytes into a vector of that size. A
// value that grows between the two calls makes the second one fail and so reads as nothing, the
// same as a missing value or a bad handle.
std::optional<Stored> Query(HKEY key, const std::wstring& name) {
  Stored stored;
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &stored.type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  stored.data.resize(size);
  if (RegQueryValueExW(key, name.c_str(), nullptr, &stored.type, stored.data.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return stored;
}

// Walks the indexes upwards from 0 until a call fails. Any failure ends the list, so an invalid
// handle looks the same as a key without subkeys.
std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t name[300];
  for (DWORD i = 0;; ++i) {
    // Has to be set again on each turn: it goes in as the room in characters, NUL included, and
    // comes out as the length of the name without it. Left alone, a short name would leave too
    // little room for a longer one after it.
    DWORD size = 300;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return names;
    }
    names.emplace_back(name, size);
  }
}

// Works as SubkeyNames does, in the order the store reports. The unnamed value appears as an empty
// string, since its length of 0 is still a successful answer.
std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t name[300];
  for (DWORD i = 0;; ++i) {
    DWORD size = 300;
    if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return names;
    }
    names.emplace_back(name, size);
  }
}

TEST_F(RegistryTest, StoreFileFollowsTheEnvironmentAtEachCall) {
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  const std::string home = (root_ / "home").string();
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because setenv may invalidate the pointer getenv returned. The optional
  // keeps an unset HOME apart from an empty one, so the end of the test can restore either.
  const std::optional<std::string> savedHome =
      oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  // HOME is not covered by the fixture, so this test saves and restores it by hand.
  setenv("HOME", home.c_str(), 1);
  const std::vector<Case> cases = {
      {"/somewhere/config", "/somewhere/config/scorelane/registry"},
      {nullptr, home + "/.config/scorelane/registry"},
      {"", home + "/.config/scorelane/registry"},
      // Relative values are not valid XDG folders and fall back to the default.
      {"relative/config", home + "/.config/scorelane/registry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg == nullptr ? "(unset)" : c.xdg);
    if (c.xdg == nullptr) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    }
    EXPECT_EQ(platform::RegistryFilePath(), c.expected);
  }
  if (savedHome) {
    setenv("HOME", savedHome->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFileAlone) {
  struct Case {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Packs into one text what a line-based, quoted UTF-8 format finds hard: quotes, backslashes,
  // line breaks, a NUL in the middle, a lone surrogate and a number that is no Unicode character
  // at all. Each must come back as the same wchar_t.
  const std::wstring awkward = std::wstring(L"q\"uote \\ new\nline\ttab\r Zürich ⚽ ") + L'\0' +
                               L"after-nul " + static_cast<wchar_t>(0xD800) +
                               static_cast<wchar_t>(0x7F) + static_cast<wchar_t>(-5);
  // Names are passed as NUL-terminated strings, so the name stops before the embedded NUL. The
  // backslash is plain text here: it separates keys in a path but has no such meaning in a value's
  // name.
  const std::wstring awkwardName = awkward.substr(0, awkward.find(L'\0')) + L"\\key";
  std::vector<BYTE> everyByte;
  for (int b = 0; b < 256; ++b)
    everyByte.push_back(static_cast<BYTE>(b));
  // The last rows hold data that does not fit its type: three bytes of text, which is no whole
  // number of four-byte characters, and a dword of two bytes. They must be kept as given, neither
  // padded nor cut.
  const std::vector<Case> cases = {
      {L"favleague", REG_DWORD, DwordBytes(7)},
      {L"largest", REG_DWORD, DwordBytes(0xFFFFFFFF)},
      {L"server", REG_SZ, TextBytes(L"localhost")},
      {L"empty text", REG_SZ, TextBytes(L"")},
      {L"awkward", REG_SZ, TextBytes(awkward)},
      {awkwardName, REG_SZ, TextBytes(L"an awkward name")},
      {L"", REG_SZ, TextBytes(L"the unnamed value")},
      {L"every byte", REG_BINARY, everyByte},
      {L"no bytes", REG_BINARY, {}},
      {L"none", REG_NONE, Bytes({1, 2})},
      {L"multi", 7, TextBytes(L"a")},
      {L"text without NUL", REG_SZ, Bytes({'a', 0, 0})},
      {L"short dword", REG_DWORD, Bytes({1, 2})},
  };
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software\\Ordwyn\\Test"), ERROR_SUCCESS);
    for (const Case& c : cases)
      ASSERT_EQ(Set(key.key, c.name, c.type, c.data), ERROR_SUCCESS);
  }
  // A finished write leaves the store alone in its folder, with no temporary file beside it.
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"registry"});

  // Nothing is cached in the process: a copy of the file in another folder holds it all.
  const fs::path second = root_ / "second";
  fs::create_directories(second / "scorelane");
  // Must come before UseConfigHome, because File() follows the current config home and would name
  // the copy's own place afterwards.
  fs::copy_file(File(), second / "scorelane" / "registry");
  UseConfigHome(second);

  OpenKey key;
  ASSERT_EQ(Open(key, L"Software\\Ordwyn\\Test"), ERROR_SUCCESS);
  std::vector<std::wstring> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(Query(key.key, c.name), (Stored{c.type, c.data}));
    names.push_back(c.name);
  }
  // Creation order has to survive the trip through the file too, not just the contents.
  EXPECT_EQ(ValueNames(key.key), names);
}

TEST_F(RegistryTest, FileIsTextThatCanBeWrittenByHand) {
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"updateserver", REG_SZ, TextBytes(L"host \"a\"")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"blob", REG_BINARY, Bytes({0x00, 0xff, 0x10})), ERROR_SUCCESS);
  }
  // Pins the exact format: each key line spells the whole path from the root, a parent comes
  // before its child, values follow the line of their key, and "end" closes the file. Changing
  // this text changes what existing stores look like.
  EXPECT_EQ(ReadFile(),
            "scorelane-registry 1\n"
            "key \"Software\"\n"
            "key \"Software\" \"Ordwyn\"\n"
            "key \"Software\" \"Ordwyn\" \"Scorelane\"\n"
            "value \"favleague\" dword 7\n"
            "value \"updateserver\" sz \"host \\\"a\\\"\"\n"
            "value \"blob\" binary 00ff10\n"
            "end\n");

  // Uses forms the writer above does not produce but the reader must take: a comment, an empty
  // line, a key whose parent has no line of its own, a type given as a number and hex digits in
  // mixed case. The dword 4294967295 is 0xFFFFFFFF, the largest that fits.
  WriteFile(
      "scorelane-registry 1\n"
      "# comments and empty lines are allowed\n"
      "\n"
      "key \"Software\" \"Other\"\n"
      "value \"city\" sz \"M\xc3\xbcnchen\\u{1}\"\n"
      "value \"count\" dword 4294967295\n"
      "value \"raw\" 11 0A0b\n"
      "end\n");
  OpenKey key;
  ASSERT_EQ(Open(key, L"Software\\Other"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key.key, L"city"), (Stored{REG_SZ, TextBytes(L"München\x01")}));
  EXPECT_EQ(Query(key.key, L"count"), (Stored{REG_DWORD, DwordBytes(0xFFFFFFFF)}));
  EXPECT_EQ(Query(key.key, L"raw"), (Stored{11, Bytes({0x0a, 0x0b})}));
}

// A store kept as a link (into a folder of dotfiles, say) is read through it; a write then puts
// a file of its own in the link's place, as it always has.
TEST_F(RegistryTest, AStoreKeptAsALinkIsReadThroughIt) {
  const fs::path kept = root_ / "kept-registry";
  {
    std::ofstream file(kept, std::ios::binary);
    file << "scorelane-registry 1\nkey \"Software\"\nvalue \"favleague\" dword 3\nend\n";
  }
  fs::create_directories(Folder());
  fs::create_symlink(kept, File());
  OpenKey key;
  ASSERT_EQ(Open(key, L"Software"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(3)}));
  // Changes the value from 3 to 4 through a handle opened before the write. Only the value is
  // checked here; the next test looks at the link and at the file behind it.
  EXPECT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(4)), ERROR_SUCCESS);
  EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(4)}));
}

// What the user keeps in the store's place stays as it is, and standard error says why: a link
// is read through and its file, not the link, takes a change; a link that leads nowhere, a
// read-only store and a file past any size a store has are never replaced (the last not even
// read, so that it cannot hold a start up).
TEST_F(RegistryTest, AStoreTheUserKeepsInItsPlaceStaysAsItIs) {
  // Holds a good value on purpose: the refused cases must not lose it, and in the cases that can
  // be read it proves that the refusal of changes does not stop reading.
  const std::string stored =
      "scorelane-registry 1\nkey \"Software\"\nvalue \"favleague\" dword 3\nend\n";
  const fs::path kept = root_ / "dotfiles" / "registry";
  struct Case {
    const char* what;
    std::function<void()> make;
    DWORD read;        // favleague as read; 0 for none
    LSTATUS change;    // what a change gives
    const char* told;  // on standard error; empty for nothing
  };
  const std::vector<Case> cases = {
      {"a link to a file",
       [&] {
         std::ofstream(kept, std::ios::binary) << stored;
         fs::create_symlink(kept, File());
       },
       3, ERROR_SUCCESS, ""},
      {"a link that leads nowhere", [&] { fs::create_symlink(root_ / "gone", File()); }, 0,
       ERROR_ACCESS_DENIED, "is a link that leads to no file"},
      {"a read-only file",
       [&] {
         WriteFile(stored);
         fs::permissions(File(), fs::perms::owner_read);
       },
       3, ERROR_ACCESS_DENIED, "is read-only"},
      {"a link to a read-only file",
       [&] {
         std::ofstream(kept, std::ios::binary) << stored;
         fs::permissions(kept, fs::perms::owner_read);
         fs::create_symlink(kept, File());
       },
       3, ERROR_ACCESS_DENIED, "is read-only"},
      {"a file past a store's size",
       [&] { WriteFile(stored + "# " + std::string(2 * 1024 * 1024, 'x') + "\n"); }, 0,
       ERROR_ACCESS_DENIED, "is larger than a store can be"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A store of its own: the reason is told once per store.
    UseConfigHome(root_ / ("config-" + std::to_string(++index)));
    // The linked file lives outside the per-case config folder, so it has to be cleared separately
    // or one case would inherit the other's file and permissions.
    fs::remove_all(kept.parent_path());
    fs::create_directories(Folder());
    fs::create_directories(kept.parent_path());
    c.make();
    // symlink_status describes the link itself and not its target, so the comparison below notices
    // a link that was replaced by a regular file.
    const fs::file_status made = fs::symlink_status(File());
    const std::string madeBytes = ReadWhole(File());
    const std::string keptBytes = ReadWhole(kept);

    ::testing::internal::CaptureStderr();
    OpenKey key;
    const LSTATUS opened = Open(key, L"Software");
    // Where the store reads as empty, the key does not exist and the open fails, so there is no
    // handle to query. That counts as no value, which the table writes as 0.
    const std::optional<Stored> read =
        opened == ERROR_SUCCESS ? Query(key.key, L"favleague") : std::nullopt;
    EXPECT_EQ(read, c.read == 0 ? std::nullopt
                                : std::optional<Stored>(Stored{REG_DWORD, DwordBytes(c.read)}));
    // Goes through the root key because the handle above may be null. Changing the value twice
    // shows that a refusal repeats while its message does not, and, where changes are allowed,
    // that the later value, 6, is the one that stays.
    EXPECT_EQ(Set(HKEY_CURRENT_USER, L"favteam", REG_DWORD, DwordBytes(5)), c.change);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, L"favteam", REG_DWORD, DwordBytes(6)), c.change);
    const std::string told = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(fs::symlink_status(File()).type(), made.type());
    EXPECT_EQ(fs::symlink_status(File()).permissions(), made.permissions());
    if (*c.told == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find(File().string() + " " + c.told), std::string::npos) << told;
      // The first newline being the last character means that exactly one line was printed for the
      // failed read and both failed changes together.
      EXPECT_EQ(told.find('\n'), told.size() - 1) << "told once: " << told;
    }
    if (c.change != ERROR_SUCCESS) {
      // Compared inside EXPECT_TRUE so that a failure does not print both contents, which run to
      // more than 2 MB in the oversized case.
      EXPECT_TRUE(ReadWhole(File()) == madeBytes) << "the store changed";
      EXPECT_TRUE(ReadWhole(kept) == keptBytes) << "the linked file changed";
      EXPECT_EQ(FolderEntries().size(), 1u);
    } else {
      EXPECT_NE(ReadWhole(kept).find("\"favteam\" dword 6"), std::string::npos) << ReadWhole(kept);
    }
    // Errors are ignored because not every case has both files: the plain read-only case has no
    // linked file, and the link that leads nowhere has no target to change.
    std::error_code error;
    fs::permissions(kept, fs::perms::owner_all, error);
    fs::permissions(File(), fs::perms::owner_all, error);
  }
}

TEST_F(RegistryTest, QueryReportsSizeAndAsksForMoreRoom) {
  OpenKey key;
  ASSERT_EQ(Create(key, L"Sizes"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.key, L"text", REG_SZ, TextBytes(L"abc")), ERROR_SUCCESS);
  // Three letters and the NUL, which makes 16 bytes where wchar_t has four.
  constexpr DWORD kTextSize = 4 * sizeof(wchar_t);

  DWORD type = REG_NONE;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.key, L"text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, kTextSize);

  struct Case {
    DWORD room;
    LSTATUS status;
  };
  // Tries both sides of the boundary: with 16 bytes needed, room for 15 is refused outright and
  // not filled in part, while 16 and 64 both succeed.
  for (const Case c : {Case{0, ERROR_MORE_DATA}, Case{kTextSize - 1, ERROR_MORE_DATA},
                       Case{kTextSize, ERROR_SUCCESS}, Case{64, ERROR_SUCCESS}}) {
    SCOPED_TRACE(c.room);
    // Filled with a pattern so that even one byte written by a refused call shows up.
    std::vector<BYTE> buffer(64, 0xAA);
    // Reset for each case, since the call replaces the room given with the size needed, whether it
    // succeeds or asks for more.
    size = c.room;
    type = REG_NONE;
    EXPECT_EQ(RegQueryValueExW(key.key, L"text", nullptr, &type, buffer.data(), &size), c.status);
    EXPECT_EQ(size, kTextSize);
    EXPECT_EQ(type, REG_SZ);
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + kTextSize), TextBytes(L"abc"));
    } else {
      EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xAA)) << "nothing is copied";
    }
  }

  BYTE buffer[4];
  // A buffer without a size is refused, as the store could not know how much it may write.
  EXPECT_EQ(RegQueryValueExW(key.key, L"text", nullptr, nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key.key, L"missing", nullptr, nullptr, buffer, &size),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew) {
  DWORD disposition = 0;
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software\\Ordwyn", &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  }
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"SOFTWARE\\ordwyn", &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  }
  {
    OpenKey key;
    // A single trailing backslash is accepted, and only the last part of the path is new here. The
    // disposition tells about that last key, so it says created although its parents already
    // existed.
    ASSERT_EQ(Create(key, L"software\\ORDWYN\\Scorelane\\", &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  }
  OpenKey software;
  ASSERT_EQ(Open(software, L"Software"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software.key), std::vector<std::wstring>{L"Ordwyn"})
      << "names keep the spelling they were created with";

  OpenKey missing;
  EXPECT_EQ(Open(missing, L"Software\\Elsewhere"), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the handle null, which the OpenKey destructor relies on.
  EXPECT_EQ(missing.key, nullptr);
  // Each path has an empty part: at the front, in the middle, or before the one trailing backslash
  // that is allowed. Create and Open must agree on refusing them.
  for (const wchar_t* bad : {L"\\Software", L"Software\\\\Ordwyn", L"a\\\\"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    OpenKey key;
    EXPECT_EQ(Create(key, bad), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Open(key, bad), ERROR_BAD_PATHNAME);
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseButKeepTheirSpelling) {
  OpenKey key;
  ASSERT_EQ(Create(key, L"Über\\Key"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.key, L"FavLeague", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.key, L"FAVLEAGUE", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  // The second Set matched the first name in spite of its case, so there is one value: it has the
  // new data, 2, under the spelling it was first given.
  EXPECT_EQ(ValueNames(key.key), std::vector<std::wstring>{L"FavLeague"});
  EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(2)}));

  OpenKey sameKey;
  // The first letter is outside ASCII, so folding only A to Z would not find this key.
  EXPECT_EQ(Open(sameKey, L"über\\KEY"), ERROR_SUCCESS);
  EXPECT_EQ(Query(sameKey.key, L"favLEAGUE"), (Stored{REG_DWORD, DwordBytes(2)}));
}

TEST_F(RegistryTest, EnumerationListsSubkeysByNameAndValuesInCreationOrder) {
  OpenKey parent;
  ASSERT_EQ(Create(parent, L"Parent"), ERROR_SUCCESS);
  // Neither list of names is in sorted order. "Beta" must land between "alpha" and "gamma", which
  // shows that case is ignored in sorting; by character code the capital B would come first. The
  // values must keep the order they were set in.
  for (const wchar_t* name : {L"gamma", L"alpha", L"Beta"}) {
    OpenKey child;
    ASSERT_EQ(RegCreateKeyExW(parent.key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child.key,
                              nullptr),
              ERROR_SUCCESS);
  }
  for (const wchar_t* name : {L"zulu", L"Alpha", L"mike"}) {
    ASSERT_EQ(Set(parent.key, name, REG_DWORD, DwordBytes(9)), ERROR_SUCCESS);
  }
  EXPECT_EQ(SubkeyNames(parent.key), (std::vector<std::wstring>{L"alpha", L"Beta", L"gamma"}));
  EXPECT_EQ(ValueNames(parent.key), (std::vector<std::wstring>{L"zulu", L"Alpha", L"mike"}));

  wchar_t name[8] = L"";
  DWORD nameSize = 5;  // "alpha" needs six with its NUL
  EXPECT_EQ(RegEnumKeyExW(parent.key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  nameSize = 6;
  // Starts non-empty so the check below can tell that the call really emptied it: keys have no
  // class here, which is reported as length 0 and a NUL.
  wchar_t keyClass[4] = L"xyz";
  DWORD classSize = 4;
  FILETIME written{1, 1};
  EXPECT_EQ(RegEnumKeyExW(parent.key, 0, name, &nameSize, nullptr, keyClass, &classSize, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name), L"alpha");
  // Room for six characters went in; the length of "alpha" without its NUL comes out.
  EXPECT_EQ(nameSize, 5u);
  EXPECT_EQ(classSize, 0u);
  EXPECT_EQ(keyClass[0], L'\0');
  nameSize = 8;
  // The three subkeys have indexes 0 to 2, so 3 is the first past the end. This status is what
  // ends the loop in SubkeyNames.
  EXPECT_EQ(RegEnumKeyExW(parent.key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD dataSize = sizeof data;
  nameSize = 8;
  EXPECT_EQ(RegEnumValueW(parent.key, 2, name, &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(&data), &dataSize),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name), L"mike");
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(data, 9u);
  nameSize = 8;
  EXPECT_EQ(RegEnumValueW(parent.key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysFails) {
  OpenKey leaf;
  ASSERT_EQ(Create(leaf, L"A\\B"), ERROR_SUCCESS);
  ASSERT_EQ(Set(leaf.key, L"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

  // The refusal has to leave the whole subtree in place, so the value below is read again. Keys
  // are deleted from the leaf upwards.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Query(leaf.key, L"v"), (Stored{REG_DWORD, DwordBytes(1)}));

  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"a\\b"), ERROR_SUCCESS);
  // The handle outlives its key: it is still valid to close, but its key is gone.
  EXPECT_EQ(Query(leaf.key, L"v"), std::nullopt);
  // A handle whose key was deleted gets its own status, different from ERROR_INVALID_HANDLE for
  // one that was closed or never opened. The change must not bring the key back.
  EXPECT_EQ(Set(leaf.key, L"v", REG_DWORD, DwordBytes(2)), ERROR_KEY_DELETED);

  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{});
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  OpenKey key;
  ASSERT_EQ(Create(key, L"K"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.key, L"one", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.key, L"two", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key.key, L"ONE"), ERROR_SUCCESS);
  // Failing this time proves that the call before it, spelled in capitals, removed this very
  // value.
  EXPECT_EQ(RegDeleteValueW(key.key, L"one"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ValueNames(key.key), std::vector<std::wstring>{L"two"});
}

TEST_F(RegistryTest, HandlesAreChecked) {
  OpenKey key;
  ASSERT_EQ(Create(key, L"K"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key.key), ERROR_SUCCESS);
  // The stale handle is passed on purpose: the store must recognise it as closed and answer with
  // an error.
  EXPECT_EQ(RegCloseKey(key.key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Set(key.key, L"v", REG_DWORD, DwordBytes(1)), ERROR_INVALID_HANDLE);
  // Keeps the destructor from closing the handle once more.
  key.key = nullptr;
  EXPECT_EQ(Set(nullptr, L"v", REG_DWORD, DwordBytes(1)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(nullptr, L"v"), std::nullopt);
  // Closing the root succeeds but changes nothing, as the Set at the end of this test still works
  // through it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // No data with a size of 4 is a contradiction and is refused, unlike no data with a size of 0.
  EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_BINARY, nullptr, 4),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS)
      << "the root itself holds values";
}

TEST_F(RegistryTest, CorruptFileReadsAsEmptyAndIsReplacedCleanly) {
  // A valid file, to be cut short at every length below.
  std::string valid;
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"name", REG_SZ, TextBytes(L"x")), ERROR_SUCCESS);
    valid = ReadFile();
  }
  // The first entry gives its length because it begins with a NUL, where a string built from a
  // plain literal would stop. The others each break one rule, among them an unknown version, a
  // value before any key, a bad hex digit, an unknown escape and text after "end". The dword
  // 4294967296 is one more than 32 bits can hold.
  std::vector<std::string> corrupt = {
      std::string("\x00\xff\xfe garbage \x80\x81", 15),
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" dword 1\nend\n\xc3",
      "scorelane-registry 2\nkey \"Software\"\nend\n",
      "scorelane-registry 1\nvalue \"orphan\" dword 1\nkey \"Software\"\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" qword 1\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" binary 0g\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" sz \"\xff\"\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" dword 4294967296\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nvalue \"v\" sz \"open\nend\n",
      "scorelane-registry 1\nkey \"Soft\\ware\"\nend\n",
      "scorelane-registry 1\nkey \"Software\"\nend\nkey \"Later\"\n",
  };
  // Runs from the empty file up to the valid one without its last byte, the newline after "end".
  // Even that one must be refused, so a file cut short anywhere is never taken for a whole one.
  for (size_t length = 0; length < valid.size(); ++length) {
    corrupt.push_back(valid.substr(0, length));
  }
  for (const std::string& bytes : corrupt) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    WriteFile(bytes);
    OpenKey software;
    EXPECT_EQ(Open(software, L"Software"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{});

    OpenKey key;
    ASSERT_EQ(Create(key, L"Fresh"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"v", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
    // The exact text shows that nothing of the damaged file was carried over, not even keys that
    // could still be read before the damage.
    EXPECT_EQ(ReadFile(), "scorelane-registry 1\nkey \"Fresh\"\nvalue \"v\" dword 3\nend\n");
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"registry"});
  }
}

// Runs call on a thread of its own and waits a while for it: false when it is still waiting
// then. A call stuck opening the pipe at fifo is let go by opening the pipe's other end, as
// often as it takes.
template <typename Call>
bool EndsWithoutWaiting(Call call, const fs::path& fifo) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  // The verdict is taken here, before anything is done to free the call. Completing later, with
  // the help of the loop below, still counts as having waited.
  const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    // O_NONBLOCK keeps this thread from getting stuck in turn: opening a pipe for writing fails at
    // once while nobody is reading. When the other thread is blocked in its open, this succeeds
    // and wakes it. One call may open the pipe several times, hence the loop.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  // A std::thread destroyed while still joinable ends the whole program, so the join cannot be
  // left out, and the loop above makes sure that it returns.
  runner.join();
  return ended;
}

// A store the program cannot read holds the user's data all the same: it reads as empty, the
// program goes on with its defaults, and no change writes over it. (Replacing it with the
// defaults, as a damaged store is, would lose the favourites and the update server for good.)
TEST_F(RegistryTest, AStoreThatCannotBeReadIsLeftAsItIs) {
  // Made once outside the store's folder, which each case clears, and moved into the store's place
  // by the pipe case.
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // turns the store's file into one that fails
    bool readsFail;                             // every read of a file fails with EIO
    LSTATUS status;                             // of a change
  };
  const std::vector<Case> cases = {
      {"unreadable", [](const fs::path& file) { chmod(file.c_str(), 0200); }, false,
       ERROR_ACCESS_DENIED},
      {"a read that fails", [](const fs::path&) {}, true, ERROR_WRITE_FAULT},
      {"a pipe",
       [&fifo](const fs::path& file) {
         fs::remove(file);
         fs::rename(fifo, file);
       },
       false, ERROR_ACCESS_DENIED},
      {"a folder",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       false, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    {
      OpenKey key;
      ASSERT_EQ(Create(key, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
      ASSERT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
    }
    const std::string before = ReadFile();
    c.make(File());
    // Taken after make, so that the comparison below is with the spoiled state and not with the
    // original file.
    const fs::file_status made = fs::symlink_status(File());
    {
      const OwnerPermissions asUser;  // so that the bits bind when the suite runs as root too
      // Copied after asUser has taken effect, so that replacing read keeps the permission checks
      // of the other calls in place.
      platform::FileCalls calls = platform::CurrentFileCalls();
      if (c.readsFail) {
        calls.read = [](int, void*, size_t) -> ssize_t {
          errno = EIO;
          return -1;
        };
      }
      const platform::ScopedFileCalls failing(calls);
      // Reading and changing answer differently on purpose: a lookup reports a key that is not
      // there, so the program can go on with defaults, while a change reports why it was refused.
      const auto useTheStore = [&] {
        OpenKey old;
        EXPECT_EQ(Open(old, L"Software"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{});
        OpenKey key;
        EXPECT_EQ(Create(key, L"Software\\Ordwyn\\Scorelane"), c.status);
        EXPECT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(1)), c.status);
      };
      // Runs on a thread of its own because opening a pipe for reading blocks until a writer
      // comes; a store that did so would hang the suite instead of failing this check.
      EXPECT_TRUE(EndsWithoutWaiting(useTheStore, File())) << "waited for the store";
    }
    EXPECT_EQ(fs::symlink_status(File()).type(), made.type());
    EXPECT_EQ(fs::symlink_status(File()).permissions(), made.permissions());
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"registry"});
    // A pipe or a folder has no former contents to compare, and reading the pipe here would block.
    if (!fs::is_regular_file(File())) continue;
    // Gives back the read permission that the unreadable case took away, so the bytes can be
    // compared and the store used again.
    chmod(File().c_str(), 0600);
    EXPECT_EQ(ReadFile(), before);
    OpenKey key;
    ASSERT_EQ(Open(key, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(7)}));
  }
}

// A write killed before its rename leaves its temporary file behind; the next write removes it,
// and every other name in the folder stays.
TEST_F(RegistryTest, TheNextWriteRemovesTheTemporaryFilesOfKilledWrites) {
  ASSERT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  // The names that count as left over have the form .registry.NUMBER.new. Each name in others
  // misses it in one way: no number, a letter in the number, no leading dot, something after .new,
  // or another file's name.
  const std::set<std::string> stale = {".registry.123456789.new", ".registry.7.new"};
  const std::set<std::string> others = {".registry.new", ".registry.12x.new", "registry.5.new",
                                        ".registry.5.new.kept", ".other.5.new"};
  for (const std::set<std::string>* names : {&stale, &others}) {
    for (const std::string& name : *names)
      std::ofstream(Folder() / name) << "scorelane-registry 1\nkey \"Half";
  }
  std::set<std::string> all = others;
  all.insert(stale.begin(), stale.end());
  all.insert("registry");
  EXPECT_EQ(Query(HKEY_CURRENT_USER, L"v"), (Stored{REG_DWORD, DwordBytes(1)}));
  EXPECT_EQ(FolderEntries(), all) << "a read removes nothing";

  ASSERT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
  std::set<std::string> left = others;
  left.insert("registry");
  EXPECT_EQ(FolderEntries(), left);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, L"v"), (Stored{REG_DWORD, DwordBytes(2)}));
}

// Makes the next write of the store fail in one way, for as long as it lives.
class WriteFailure {
 public:
  enum Kind { kReadOnlyFolder, kFileSizeLimit };

  WriteFailure(Kind kind, const fs::path& folder) : kind_(kind), folder_(folder) {
    if (kind_ == kReadOnlyFolder) {
      chmod(folder_.c_str(), 0500);
      // Held in an optional because one kind of failure needs it and the other must run with the
      // ordinary file calls.
      asUser_.emplace();  // so that the bits bind when the suite runs as root too
    } else {
      getrlimit(RLIMIT_FSIZE, &saved_);
      rlimit limit = saved_;
      // Lowers just the soft limit, which a process may raise again up to the hard one, so the
      // destructor can restore it without privileges. The limit binds the whole process, not just
      // the store's file.
      limit.rlim_cur = 4096;
      // Going past the limit raises SIGXFSZ, which kills the process by default; ignored, it lets
      // the write fail with an error instead. It must be ignored before the limit is lowered, and
      // for the same reason the destructor lifts the limit before it restores the handler.
      previousHandler_ = signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
  }
  // A copy would restore the permissions or the limit as soon as it died, while the original still
  // counts on the failure.
  WriteFailure(const WriteFailure&) = delete;
  WriteFailure& operator=(const WriteFailure&) = delete;
  ~WriteFailure() {
    if (kind_ == kReadOnlyFolder) {
      chmod(folder_.c_str(), 0700);
    } else {
      setrlimit(RLIMIT_FSIZE, &saved_);
      signal(SIGXFSZ, previousHandler_);
    }
  }

 private:
  Kind kind_;
  fs::path folder_;
  std::optional<OwnerPermissions> asUser_;
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

TEST_F(RegistryTest, FailedWriteLeavesTheOldFileIntact) {
  struct Case {
    const char* what;
    WriteFailure::Kind kind;
    LSTATUS status;
  };
  const std::vector<Case> cases = {
      {"read-only folder", WriteFailure::kReadOnlyFolder, ERROR_ACCESS_DENIED},
      {"file size limit", WriteFailure::kFileSizeLimit, ERROR_DISK_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    const std::string before = ReadFile();
    {
      const WriteFailure failure(c.kind, Folder());
      // The value has 65536 bytes, and twice as many characters as hex, far past the limit of
      // 4096. The small store written before it fits well below that limit, so the first Set is
      // not affected.
      EXPECT_EQ(Set(key.key, L"big", REG_BINARY, std::vector<BYTE>(64 * 1024, 0x5A)), c.status);
      EXPECT_EQ(ReadFile(), before);
      // The refused value must not be seen through the API either: what a query returns is what
      // the file holds, not what was last attempted.
      EXPECT_EQ(Query(key.key, L"big"), std::nullopt);
      EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(1)}));
      // Under the size limit the write breaks off partway, so this also checks that the unfinished
      // temporary file was removed.
      EXPECT_EQ(FolderEntries(), std::set<std::string>{"registry"});
    }
    // Clears the key for the next case and shows that the store can be written again once the
    // failure is lifted.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Ordwyn\\Scorelane"), ERROR_SUCCESS);
  }
}

TEST_F(RegistryTest, ChangesFailWhenTheFolderCannotBeMade) {
  const fs::path blocker = root_ / "blocker";
  std::ofstream(blocker) << "someone else's file";
  // A regular file stands where the config folder should be, so no folder can be made beneath it.
  UseConfigHome(blocker);
  OpenKey key;
  EXPECT_EQ(Create(key, L"Software"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(key.key, nullptr);
  EXPECT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(1)), ERROR_PATH_NOT_FOUND);
  // Reading still reports a missing key and not the path error, as it would for a store that was
  // never written.
  EXPECT_EQ(Open(key, L"Software"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadWhole(blocker), "someone else's file");
}

TEST_F(RegistryTest, StoreIsPrivateToTheUser) {
  // Two levels are missing, so the store has to create them as well as its own folder.
  UseConfigHome(root_ / "missing" / "config");
  ASSERT_EQ(Set(HKEY_CURRENT_USER, L"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
  for (const fs::path& folder : {root_ / "missing", root_ / "missing" / "config", Folder()}) {
    // Compared for equality, so any permission for the group or for others fails the test,
    // whatever the umask is.
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegistryTest, ConcurrentChangesLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 8;
  const auto writeValues = [](int writer) {
    bool ok = true;
    for (int i = 0; i < kValuesEach; ++i) {
      // Names differ between writers and turns, so no change overwrites another. Four writers with
      // eight values each must leave 32; a writer that saved over another's change would lower
      // that count.
      const std::wstring name = L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i);
      // The Set stands before "&& ok" so that it still runs after an earlier failure; the other
      // way round, the rest would be skipped.
      ok = Set(HKEY_CURRENT_USER, name, REG_DWORD, DwordBytes(static_cast<DWORD>(i))) ==
               ERROR_SUCCESS &&
           ok;
    }
    return ok;
  };
  const auto expectAll = [&]() {
    std::vector<std::wstring> names = ValueNames(HKEY_CURRENT_USER);
    EXPECT_EQ(names.size(), static_cast<size_t>(kWriters * kValuesEach));
  };

  {
    SCOPED_TRACE("threads");
    std::vector<std::thread> threads;
    // Holds char and not bool, because vector<bool> packs its elements into shared words and
    // threads writing neighbouring results would race.
    std::vector<char> results(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
      // The writer's number is captured by value, as the loop goes on changing w while the thread
      // runs.
      threads.emplace_back([&, w] { results[static_cast<size_t>(w)] = writeValues(w); });
    }
    for (std::thread& t : threads)
      t.join();
    EXPECT_EQ(results, std::vector<char>(kWriters, 1));
    expectAll();
  }

  // Each process has its own lock; only the lock on the folder keeps them from overwriting
  // one another's changes.
  SCOPED_TRACE("processes");
  // A fresh folder makes the count start from nothing; the names are the same as in the first
  // half, so values left from the threads would hide losses here.
  UseConfigHome(root_ / "processes");
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    // Forked after the threads were joined: a child gets only the calling thread, and a lock held
    // by another at that moment would stay locked in it for good.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips the destructors and exit handlers, so a child neither removes the temporary
    // folder that the others are using nor runs on into the remaining tests.
    if (child == 0) _exit(writeValues(w) ? 0 : 1);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status worth reading, so WIFEXITED is checked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  expectAll();
}

// A store the process chose in place of the user's: a file it names, written by the same rules,
// or a tree in memory that no file ever sees and that is gone when the choice changes. The
// user's store is neither read nor written meanwhile.
TEST_F(RegistryTest, AChosenStoreTakesThePlaceOfTheUsersOwn) {
  {
    OpenKey key;
    ASSERT_EQ(Create(key, L"Software"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.key, L"favleague", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
  }
  const std::string usersOwn = ReadFile();
  const fs::path named = root_ / "named" / "store";
  struct Case {
    const char* name;
    platform::RegistryStore store;
    std::string file;  // what RegistryFilePath gives
  };
  const std::vector<Case> cases = {
      {"file", platform::RegistryStore::File(named.string()), named.string()},
      {"memory", platform::RegistryStore::Memory(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The choice holds for the whole process until the next call, so each case goes back to the
    // user's store before it checks that store.
    platform::UseRegistryStore(c.store);
    EXPECT_EQ(platform::RegistryFilePath(), c.file);
    {
      OpenKey key;
      EXPECT_EQ(Open(key, L"Software"), ERROR_FILE_NOT_FOUND) << "the user's key is not seen";
      ASSERT_EQ(Create(key, L"Software\\Ordwyn"), ERROR_SUCCESS);
      ASSERT_EQ(Set(key.key, L"updateserver", REG_SZ, TextBytes(L"chosen.example")), ERROR_SUCCESS);
      EXPECT_EQ(Query(key.key, L"updateserver"), (Stored{REG_SZ, TextBytes(L"chosen.example")}));
    }
    // Reads the user's file directly, without the registry calls, which are still working on the
    // chosen store at this point.
    EXPECT_EQ(ReadFile(), usersOwn);
    platform::UseRegistryStore(platform::RegistryStore::User());
    OpenKey key;
    ASSERT_EQ(Open(key, L"Software"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key.key, L"favleague"), (Stored{REG_DWORD, DwordBytes(3)}));
    OpenKey chosen;
    // The key made in the chosen store must not have found its way into the user's.
    EXPECT_EQ(Open(chosen, L"Software\\Ordwyn"), ERROR_FILE_NOT_FOUND);
  }
  // The named file holds what was written to it, as a store of its own; nothing else was made.
  EXPECT_NE(ReadWhole(named).find("value \"updateserver\" sz \"chosen.example\""),
            std::string::npos);
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"registry"});
  // Choosing the same file again finds the key from the loop above, so a named store outlasts the
  // switch away from it, unlike the one in memory.
  platform::UseRegistryStore(platform::RegistryStore::File(named.string()));
  OpenKey key;
  EXPECT_EQ(Open(key, L"Software\\Ordwyn"), ERROR_SUCCESS) << "the named file is read back";
  // Later tests in this process expect the store to follow XDG_CONFIG_HOME again.
  platform::UseRegistryStore(platform::RegistryStore::User());
}

}  // namespace
