/*
 * Runs ReplaceFolderFiles against a real temporary folder and compares the folder's contents
 * before and after. A test picks a fault; the fixture's Write stores it in gFault and installs a
 * call table whose open, write, syncfs and rename functions consult it, so a chosen step fails
 * while the rest reach the system. TreeOf turns what is on disk into a map, so a leftover staging
 * entry or a half-written file shows up as a plain inequality. gFault is shared by the whole
 * process and has to be reset between tests.
 */
#include "platform/folder_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "testing/file_bytes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every entry under a folder, with a file's bytes ("/" for a folder): what a test compares
// before and after.
using Tree = std::map<std::string, std::string>;

// Keys are paths relative to the folder, such as "documents/teams.txt". The iterator is built with
// an error code, so a folder that does not exist gives an empty tree instead of an exception.
Tree TreeOf(const fs::path& folder) {
  Tree tree;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    tree[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
  }
  return tree;
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The injected failure: one call of one kind, recognised by what it concerns.
enum class Fault { kNone, kCreateLast, kWriteLast, kSyncfs, kExchange, kExchangeUnsupported };
// A global, because the replacement calls are free functions and have no fixture to ask.
Fault gFault = Fault::kNone;
constexpr std::string_view kLastBytes = "the last document";

// Only a creating open is failed, and the name is searched rather than compared, so a path or
// temporary name that contains last.txt matches too.
int FaultyOpenAt(int folder, const char* name, int flags, mode_t mode) {
  if (gFault == Fault::kCreateLast && (flags & O_CREAT) != 0 &&
      std::strstr(name, "last.txt") != nullptr) {
    errno = ENOSPC;
    return -1;
  }
  return platform::SystemFileCalls().openat(folder, name, flags, mode);
}

// Recognises the last file by its content, as a descriptor carries no name. The whole buffer must
// equal kLastBytes, so the writes for the other files go through.
ssize_t FaultyWrite(int descriptor, const void* buffer, size_t size) {
  if (gFault == Fault::kWriteLast &&
      std::string_view(static_cast<const char*>(buffer), size) == kLastBytes) {
    errno = EIO;
    return -1;
  }
  return platform::SystemFileCalls().write(descriptor, buffer, size);
}

int FaultySyncfs(int descriptor) {
  if (gFault == Fault::kSyncfs) {
    errno = EIO;
    return -1;
  }
  return platform::SystemFileCalls().syncfs(descriptor);
}

// Both faults refuse every renameat2, whatever its flags; they differ in the errno. EINVAL is what
// Linux reports when a file system lacks the requested flag, and leads to replacing file by file,
// while EIO counts as a real failure.
int FaultyRenameAt2(int fromFolder, const char* from, int toFolder, const char* to,
                    unsigned flags) {
  if (gFault == Fault::kExchange || gFault == Fault::kExchangeUnsupported) {
    errno = gFault == Fault::kExchange ? EIO : EINVAL;
    return -1;
  }
  return platform::SystemFileCalls().renameat2(fromFolder, from, toFolder, to, flags);
}

platform::FileCalls FaultyCalls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.openat = FaultyOpenAt;
  calls.write = FaultyWrite;
  calls.syncfs = FaultySyncfs;
  calls.renameat2 = FaultyRenameAt2;
  return calls;
}

class FolderFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { gFault = Fault::kNone; }

  // The override lasts until this function returns, but gFault keeps its value until the next
  // Write or TearDown.
  platform::FolderWriteResult Write(Fault fault = Fault::kNone) {
    gFault = fault;
    const platform::ScopedFileCalls calls(FaultyCalls());
    return platform::ReplaceFolderFiles(target_.string(), files_);
  }

  // An earlier run's folder: an older teams.txt beside a file no run writes.
  void MakeEarlierFolder() {
    fs::create_directories(target_);
    Put(target_ / "teams.txt", "old teams");
    Put(target_ / "manifest.txt", "kept as it is");
    ::chmod(target_.c_str(), 0750);
  }

  // The expected tree: a file in files_ replaces its entry or adds one, and other entries stay as
  // in before.
  Tree Written(const Tree& before) const {
    Tree after = before;
    for (const platform::FolderFile& file : files_)
      after[file.name] = std::string(file.bytes);
    return after;
  }

  TempFolder folder_;
  // Two levels down, so that listing out shows anything left beside documents. folder_ must be
  // declared first, since this initialiser reads it.
  const fs::path target_ = folder_ / "out/documents";
  const std::vector<platform::FolderFile> files_ = {
      {"teams.txt", "new teams"}, {"games-1.txt", "games"}, {"last.txt", kLastBytes}};
};

TEST_F(FolderFilesTest, ANewFolderIsMadeWithEveryFileAndNothingBesideIt) {
  const platform::FolderWriteResult result = Write();
  ASSERT_EQ(result.error, 0) << result.what;
  EXPECT_EQ(TreeOf(target_), Written({}));
  EXPECT_EQ(TreeOf(folder_ / "out"), (Tree{{"documents", "/"},
                                           {"documents/teams.txt", "new teams"},
                                           {"documents/games-1.txt", "games"},
                                           {"documents/last.txt", std::string(kLastBytes)}}));
}

TEST_F(FolderFilesTest, AnExistingFolderKeepsItsOtherFilesAndItsMode) {
  MakeEarlierFolder();
  struct stat kept {};
  ::stat((target_ / "manifest.txt").c_str(), &kept);
  const Tree before = TreeOf(target_);

  const platform::FolderWriteResult result = Write();
  ASSERT_EQ(result.error, 0) << result.what;
  EXPECT_EQ(TreeOf(target_), Written(before));
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0750));
  // The file no run writes is the same file, not a copy.
  struct stat now {};
  ::stat((target_ / "manifest.txt").c_str(), &now);
  EXPECT_EQ(now.st_ino, kept.st_ino);
  // There were two entries before, teams.txt and manifest.txt. The three more are the documents
  // folder itself, games-1.txt and last.txt.
  EXPECT_EQ(TreeOf(folder_ / "out").size(), before.size() + 3) << "no stage left beside it";
}

TEST_F(FolderFilesTest, AFailureBeforeTheFolderIsInPlaceLeavesItExactlyAsItWas) {
  struct Case {
    Fault fault;
    int error;
    const char* says;
  };
  for (const Case& c : {Case{Fault::kCreateLast, ENOSPC, "the last file cannot be made"},
                        Case{Fault::kWriteLast, EIO, "the last file cannot be written"},
                        Case{Fault::kSyncfs, EIO, "the flush fails"},
                        Case{Fault::kExchange, EIO, "the exchange fails"}}) {
    for (const bool earlier : {false, true}) {
      fs::remove_all(folder_ / "out");
      fs::create_directories(folder_ / "out");
      if (earlier) MakeEarlierFolder();
      // Without an earlier folder this tree is empty, so a failure must not leave even an empty
      // documents folder.
      const Tree before = TreeOf(folder_ / "out");

      const platform::FolderWriteResult result = Write(c.fault);
      if (c.fault == Fault::kExchange && !earlier) {
        // A new folder is put in place by a plain rename, which this fault leaves alone.
        EXPECT_EQ(result.error, 0) << c.says;
        continue;
      }
      EXPECT_EQ(result.error, c.error) << c.says << ", earlier folder " << earlier;
      EXPECT_FALSE(result.Written()) << c.says;
      EXPECT_EQ(TreeOf(folder_ / "out"), before) << c.says << ", earlier folder " << earlier;
    }
  }
}

// A folder inside the target, or a file system without the exchange: each file is written
// beside its name, and a failure before the renames still changes nothing.
TEST_F(FolderFilesTest, WhereTheFolderCannotBeExchangedEachFileIsReplacedInPlace) {
  struct Case {
    bool subfolder;
    Fault fault;
    int error;
  };
  for (const Case& c : {Case{true, Fault::kNone, 0}, Case{false, Fault::kExchangeUnsupported, 0},
                        Case{true, Fault::kWriteLast, EIO}, Case{true, Fault::kSyncfs, EIO}}) {
    fs::remove_all(folder_ / "out");
    MakeEarlierFolder();
    if (c.subfolder) {
      fs::create_directories(target_ / "pictures");
      Put(target_ / "pictures/a.gif", "GIF");
    }
    const Tree before = TreeOf(folder_ / "out");

    const platform::FolderWriteResult result = Write(c.fault);
    EXPECT_EQ(result.error, c.error) << result.what;
    // On success only the three written files change; on EIO the old tree is expected, with
    // teams.txt still reading "old teams".
    Tree expected = before;
    if (c.error == 0) {
      for (const platform::FolderFile& file : files_)
        expected["documents/" + file.name] = std::string(file.bytes);
    }
    EXPECT_EQ(TreeOf(folder_ / "out"), expected) << "subfolder " << c.subfolder;
  }
}

TEST_F(FolderFilesTest, WhatCannotBeWrittenIsRefusedBeforeAnyWrite) {
  MakeEarlierFolder();
  fs::create_directories(target_ / "last.txt");
  const Tree before = TreeOf(folder_.Path());
  platform::FolderWriteResult result = Write();
  EXPECT_EQ(result.error, EISDIR);
  EXPECT_EQ(result.what, target_.string() + "/last.txt");
  EXPECT_EQ(TreeOf(folder_.Path()), before);

  // Each bad name follows a valid teams.txt, so an unchanged tree shows that the names are checked
  // before the first file is written.
  for (const char* name : {"", ".", "..", "a/b"}) {
    result = platform::ReplaceFolderFiles(target_.string(), {{"teams.txt", "x"}, {name, "y"}});
    EXPECT_EQ(result.error, EINVAL) << name;
    EXPECT_EQ(TreeOf(folder_.Path()), before) << name;
  }

  Put(folder_ / "a-file", "");
  result = platform::ReplaceFolderFiles((folder_ / "a-file").string(), files_);
  EXPECT_EQ(result.error, ENOTDIR);
}

// A target named through a link, a trailing slash or "." is the folder it leads to.
TEST_F(FolderFilesTest, ALinkOrDotNamesTheFolderItLeadsTo) {
  MakeEarlierFolder();
  fs::create_directory_symlink(target_, folder_ / "link");
  for (const fs::path& name : {folder_ / "link", target_ / ".", fs::path(target_.string() + "/")}) {
    ASSERT_EQ(platform::ReplaceFolderFiles(name.string(), files_).error, 0) << name;
    // The replacement must act on the folder behind the link; renaming over the link itself would
    // turn it into a plain folder.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link")) << name;
    // teams.txt, manifest.txt, games-1.txt and last.txt; repeating the write adds nothing.
    EXPECT_EQ(TreeOf(target_).size(), 4u) << name;
    EXPECT_EQ(ReadFile(target_ / "teams.txt"), "new teams") << name;
  }
}

}  // namespace
