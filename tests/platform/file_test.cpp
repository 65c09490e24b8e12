/*
 * Checks replacing a file through a temporary and a rename, reading a whole file, making folders,
 * and the owner of a file descriptor. The unit makes its system calls through a table, and
 * ScopedFileCalls swaps that table for a while. InjectedFault fills gInjected and installs the
 * Faulty functions, which pass calls on to the real system except for the one chosen to fail.
 * Tests work in a temporary folder and compare the reported error and step with what is really on
 * disk, including leftovers that Entries would show.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "testing/file_bytes.h"
#include "testing/temp_folder.h"
#include "tests/platform/owner_permissions.h"

namespace fs = std::filesystem;

namespace {

// ---- A system call that fails on purpose ----

enum class Fault {
  kCreate,      // creating the temporary file
  kWrite,       // the first write
  kShortWrite,  // half of the bytes are written, then the disk is full
  // No errno comes with this one, so the code under test has to choose an error itself.
  kZeroWrite,   // a write that stores nothing and reports nothing
  kSync,        // fsync of the written file
  kClose,       // close of the written file
  kRename,      // the rename over the target
  kSyncFolder,  // fsync of the folder after the rename
};

// State for the Faulty functions, which have the signatures of system calls and so no parameter to
// carry it.
struct Injected {
  Fault fault = Fault::kCreate;
  int error = 0;
  // Set by the first short write, so that the next write fails instead of storing another half.
  bool wrote = false;
};

// There is one instance and a new InjectedFault overwrites it, so two of them must not be alive
// together.
Injected gInjected;

// Takes the system's table and not the one in use: while a fault is installed, the one in use
// holds the Faulty functions, which would then call themselves.
const platform::FileCalls& Real() {
  return platform::SystemFileCalls();
}

int Fail() {
  errno = gInjected.error;
  return -1;
}

// Tells the folder's fsync from the file's. A descriptor that fstat rejects counts as no folder.
bool IsFolder(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

// Matches descriptors opened write-only, not read-write ones. For a bad descriptor fcntl gives -1,
// whose access bits differ from O_WRONLY, so the answer is false.
bool IsWritten(int descriptor) {
  return (fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_WRONLY;
}

int FaultyOpenAt(int folder, const char* name, int flags, mode_t mode) {
  // O_CREAT singles out the temporary file; opening the folder that holds it goes through the same
  // call and must still work.
  if (gInjected.fault == Fault::kCreate && (flags & O_CREAT) != 0) return Fail();
  return Real().openat(folder, name, flags, mode);
}

ssize_t FaultyWrite(int descriptor, const void* buffer, size_t size) {
  switch (gInjected.fault) {
    case Fault::kWrite:
      return Fail();
    case Fault::kZeroWrite:
      return 0;
    case Fault::kShortWrite:
      if (gInjected.wrote) return Fail();
      gInjected.wrote = true;
      // Half the request, but at least one byte: a request for 1 byte would otherwise become 0,
      // which is the separate kZeroWrite case.
      return Real().write(descriptor, buffer, std::max<size_t>(size / 2, 1));
    default:
      return Real().write(descriptor, buffer, size);
  }
}

int FaultyFsync(int descriptor) {
  const bool folder = IsFolder(descriptor);
  // One replace syncs both the file and its folder through this function, so the kind of
  // descriptor decides which of the two faults applies.
  if (gInjected.fault == Fault::kSync && !folder) return Fail();
  if (gInjected.fault == Fault::kSyncFolder && folder) return Fail();
  return Real().fsync(descriptor);
}

int FaultyClose(int descriptor) {
  // Asked before the close, because afterwards the descriptor number no longer says how it was
  // opened.
  const bool written = IsWritten(descriptor);
  // The descriptor is really closed even when a failure is reported, so the test leaks nothing.
  // Fail comes last, so that its errno is the one the caller sees.
  const int closed = Real().close(descriptor);
  if (gInjected.fault == Fault::kClose && written) return Fail();
  return closed;
}

int FaultyRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (gInjected.fault == Fault::kRename) return Fail();
  return Real().renameat(fromFolder, from, toFolder, to);
}

// Puts the faulty calls in use while it lives.
class InjectedFault {
 public:
  InjectedFault(Fault fault, int error) : calls_(FaultyCalls(fault, error)) {}

 private:
  static platform::FileCalls FaultyCalls(Fault fault, int error) {
    // Starts the record afresh, with wrote at false, so that a second short-write case again gets
    // its first half through.
    gInjected = Injected{fault, error, false};
    // A copy of the real table. Calls not replaced below, unlinkat among them, keep working, which
    // lets a failed replace remove its temporary.
    platform::FileCalls calls = Real();
    calls.openat = FaultyOpenAt;
    calls.write = FaultyWrite;
    calls.fsync = FaultyFsync;
    calls.close = FaultyClose;
    calls.renameat = FaultyRenameAt;
    return calls;
  }

  platform::ScopedFileCalls calls_;
};

// ---- The fixture ----

class FileTest : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return folder_.Path() / name; }

  void Put(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so the bytes are flushed and the file closed before Put returns.
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // Names of what the folder holds, hidden files included, so a forgotten temporary makes a
  // comparison fail.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder folder_;
};

// Larger than one read or write of the unit, so that both loop.
std::string ManyBytes() {
  // 204800 bytes. The values repeat after 251, which divides no power of two, so chunks that are
  // swapped or repeated show up: offset 0 holds 0, while offset 4096 holds 28672 % 251 = 58.
  std::string bytes(200 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// ---- Replacing a file ----

TEST_F(FileTest, ReplaceWritesTheWholeFileAndLeavesNothingElse) {
  const std::string bytes = ManyBytes();
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an old file" : "a new file");
    // In the second round the target from the first is still there; Put cuts it down to the short
    // old content.
    if (existed) Put("target", "old");
    const platform::WriteResult written = platform::ReplaceFile(Path("target").string(), bytes);
    EXPECT_EQ(written.error, 0);
    EXPECT_TRUE(written.Replaced());
    EXPECT_EQ(ReadFile(Path("target")), bytes);
    EXPECT_EQ(Entries(), std::set<std::string>{"target"});
  }
  // Empty content is a valid replacement: it leaves an empty file, not the old one and not an
  // error.
  ASSERT_EQ(platform::ReplaceFile(Path("target").string(), "").error, 0);
  EXPECT_EQ(ReadFile(Path("target")), "");
}

TEST_F(FileTest, ReplaceGivesANewFileTheModeLessTheUmask) {
  // The umask belongs to the whole process, so it is put back before the checks. With 022, 0600
  // stays 0600 and 0666 becomes 0644.
  const mode_t saved = umask(022);
  EXPECT_EQ(platform::ReplaceFile(Path("private").string(), "x", 0600).error, 0);
  EXPECT_EQ(platform::ReplaceFile(Path("shared").string(), "x", 0666).error, 0);
  umask(saved);
  EXPECT_EQ(fs::status(Path("private")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(Path("shared")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(FileTest, AFailedReplaceKeepsTheTargetRemovesTheTemporaryAndSaysWhy) {
  struct Case {
    const char* what;
    Fault fault;
    int error;
    platform::WriteStep step;
    int reported;  // the errno the result carries
  };
  // Reported equals the injected error except for the write that stores nothing: it sets no errno,
  // and the result must say ENOSPC rather than 0, which would read as success.
  const Case cases[] = {
      {"the temporary file cannot be made", Fault::kCreate, EACCES, platform::WriteStep::kCreate,
       EACCES},
      {"the disk is full", Fault::kWrite, ENOSPC, platform::WriteStep::kWrite, ENOSPC},
      {"the disk fills up halfway", Fault::kShortWrite, ENOSPC, platform::WriteStep::kWrite,
       ENOSPC},
      {"a write stores nothing", Fault::kZeroWrite, 0, platform::WriteStep::kWrite, ENOSPC},
      {"the file's fsync fails", Fault::kSync, EIO, platform::WriteStep::kSync, EIO},
      {"the quota is met at fsync", Fault::kSync, ENOSPC, platform::WriteStep::kSync, ENOSPC},
      {"the close reports lost data", Fault::kClose, EIO, platform::WriteStep::kClose, EIO},
      {"the rename fails", Fault::kRename, EXDEV, platform::WriteStep::kRename, EXDEV},
  };
  const std::string bytes = ManyBytes();
  for (const Case& c : cases) {
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (existed ? ", over an old file" : ", a new file"));
      // Clears what the previous round left, so that the second round of a case really starts
      // without a target.
      fs::remove(Path("target"));
      if (existed) Put("target", "old");
      platform::WriteResult written;
      {
        // The inner block ends the fault as soon as the replace returns, before the results are
        // checked.
        const InjectedFault fault(c.fault, c.error);
        written = platform::ReplaceFile(Path("target").string(), bytes);
      }
      EXPECT_EQ(written.error, c.reported);
      EXPECT_EQ(written.failed, c.step);
      EXPECT_FALSE(written.Replaced());
      if (existed) {
        EXPECT_EQ(ReadFile(Path("target")), "old");
        EXPECT_EQ(Entries(), std::set<std::string>{"target"});
      } else {
        // Neither the temporary nor a half-written target may remain.
        EXPECT_EQ(Entries(), std::set<std::string>{});
      }
    }
  }
}

TEST_F(FileTest, AFailedFolderSyncIsReportedAfterTheNewFileIsInPlace) {
  Put("target", "old");
  platform::WriteResult written;
  {
    const InjectedFault fault(Fault::kSyncFolder, EIO);
    written = platform::ReplaceFile(Path("target").string(), "new");
  }
  EXPECT_EQ(written.error, EIO);
  EXPECT_EQ(written.failed, platform::WriteStep::kSyncFolder);
  // The rename has happened, so Replaced is true although error is not 0. A caller that looks at
  // error alone would take the old content to be still there.
  EXPECT_TRUE(written.Replaced());
  EXPECT_EQ(ReadFile(Path("target")), "new");
  EXPECT_EQ(Entries(), std::set<std::string>{"target"});
}

TEST_F(FileTest, AReadOnlyFolderRefusesTheReplaceAndKeepsTheTarget) {
  Put("target", "old");
  // Read and search but no write. The target itself stays writable; what fails is making the
  // temporary beside it, hence kCreate.
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0500), 0);
  platform::WriteResult written;
  {
    const OwnerPermissions asUser;  // so that the bits bind when the suite runs as root too
    written = platform::ReplaceFile(Path("target").string(), "new");
  }
  // Write permission comes back so that the folder's content can be removed afterwards.
  chmod(folder_.Path().c_str(), 0700);
  EXPECT_EQ(written.error, EACCES);
  EXPECT_EQ(written.failed, platform::WriteStep::kCreate);
  EXPECT_EQ(ReadFile(Path("target")), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"target"});
}

TEST_F(FileTest, ReplaceRefusesWhatIsNotAFileInAFolder) {
  const platform::WriteResult noFolder =
      platform::ReplaceFile(Path("missing").string() + "/target", "x");
  EXPECT_EQ(noFolder.error, ENOENT);
  EXPECT_EQ(noFolder.failed, platform::WriteStep::kOpenFolder);
  // A path ending in a slash names no file within the folder, which is reported as EISDIR.
  EXPECT_EQ(platform::ReplaceFile(folder_.Path().string() + "/", "x").error, EISDIR);
  EXPECT_EQ(Entries(), std::set<std::string>{});
}

TEST_F(FileTest, ReplaceAtWritesInTheOpenFolderWhereverItHasMoved) {
  fs::create_directory(Path("served"));
  // Starts at a value that is not success, so the 0 checked below must have been set by
  // OpenFolder.
  int error = -1;
  const platform::FileDescriptor folder = platform::OpenFolder(Path("served").string(), error);
  ASSERT_TRUE(folder.IsOpen());
  EXPECT_EQ(error, 0);
  fs::rename(Path("served"), Path("moved"));
  // The descriptor stands for the folder itself and not its path, so the file lands under the new
  // name and no folder called served comes back.
  EXPECT_EQ(platform::ReplaceFileAt(folder.Get(), "state", "marks").error, 0);
  EXPECT_EQ(ReadFile(Path("moved") / "state"), "marks");
  EXPECT_EQ(Entries(), std::set<std::string>{"moved"});
}

TEST_F(FileTest, RemoveStaleTemporariesTakesOnlyWhatAKilledReplaceLeft) {
  // A replace stopped before its rename, and before it could tidy up, as a kill stops it.
  platform::FileCalls stopped = platform::CurrentFileCalls();
  stopped.renameat = [](int, const char*, int, const char*) {
    errno = EIO;
    return -1;
  };
  // Without this the failed rename would be followed by removing the temporary, and nothing stale
  // would be left to find.
  stopped.unlinkat = [](int, const char*, int) {
    errno = EIO;
    return -1;
  };
  // With a dot, a number and .new around it, this name takes at least 257 characters, over the
  // usual limit of 255 for a file name. The temporary's name must therefore be formed differently,
  // and the clean-up must still recognise it.
  const std::string longName(250, 'n');
  for (const std::string& name : {std::string("target"), longName}) {
    // Ends with each round, so that the clean-up below runs with an unlinkat that works.
    const platform::ScopedFileCalls scope(stopped);
    ASSERT_EQ(platform::ReplaceFile(Path(name).string(), "half").failed,
              platform::WriteStep::kRename);
  }
  ASSERT_EQ(Entries().size(), 2u);
  // Near misses that must survive: the target, names with no number or with x1 or ten digits in
  // its place, one without the leading dot, one with more after .new, and those of other targets.
  const std::set<std::string> kept = {
      "target",          ".target.new",  ".target.x1.new",         "target.5.new",
      ".target.5.new.1", ".other.5.new", ".target.1234567890.new", ".targets.5.new"};
  for (const std::string& name : kept)
    Put(name, "someone's");
  Put(".target.5.new", "stale");

  EXPECT_EQ(platform::RemoveStaleTemporaries(Path("target").string()), 0);
  EXPECT_EQ(platform::RemoveStaleTemporaries(Path(longName).string()), 0);
  // The two temporaries left by the stopped replaces are gone as well as .target.5.new.
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(platform::RemoveStaleTemporaries(Path("missing/target").string()), ENOENT);
}

// ---- Reading a file ----

TEST_F(FileTest, ReadGivesTheWholeFile) {
  const std::string bytes = ManyBytes();
  Put("big", bytes);
  Put("empty", "");
  // Old content must be replaced and not appended to; the empty file below must likewise clear the
  // big one's bytes.
  std::string read = "left over";
  EXPECT_TRUE(platform::ReadWholeFile(Path("big").string(), read).Read());
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(platform::ReadWholeFile(Path("empty").string(), read).Read());
  EXPECT_EQ(read, "");
}

TEST_F(FileTest, ReadSaysWhatKeptItFromTheFile) {
  Put("plain", "bytes");
  Put("unreadable", "secret");
  ASSERT_EQ(chmod(Path("unreadable").c_str(), 0), 0);
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("plain"), Path("link"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);

  struct Case {
    const char* name;
    bool plainFileOnly;
    platform::ReadStatus status;
    int error;
  };
  // With plainFileOnly a link is not followed, and a link, folder or pipe gives kNotAFile with
  // error 0, since no system call is to blame. Without it the link is followed and a folder is a
  // failure with EISDIR.
  const Case cases[] = {
      {"missing", false, platform::ReadStatus::kMissing, ENOENT},
      {"unreadable", false, platform::ReadStatus::kFailed, EACCES},
      {"folder", false, platform::ReadStatus::kFailed, EISDIR},
      {"link", false, platform::ReadStatus::kRead, 0},
      {"plain", true, platform::ReadStatus::kRead, 0},
      {"missing", true, platform::ReadStatus::kMissing, ENOENT},
      {"link", true, platform::ReadStatus::kNotAFile, 0},
      {"folder", true, platform::ReadStatus::kNotAFile, 0},
      // Would wait for a writer forever if the open blocked.
      {"pipe", true, platform::ReadStatus::kNotAFile, 0},
  };
  const OwnerPermissions asUser;  // so that the bits bind when the suite runs as root too
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.plainFileOnly ? ", plain files only" : ""));
    std::string bytes = "left over";
    platform::ReadOptions options;
    options.plainFileOnly = c.plainFileOnly;
    const platform::ReadResult read =
        platform::ReadWholeFile(Path(c.name).string(), bytes, options);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.error, c.error);
    // Whatever the reason for not reading, the earlier content of the string must be gone.
    EXPECT_EQ(bytes, read.Read() ? "bytes" : "");
  }
}

TEST_F(FileTest, AReadThatFailsHalfwayGivesNoBytes) {
  Put("big", ManyBytes());
  static int reads = 0;
  // The counter is static because the lambda captures nothing, so it keeps its value if the test
  // is run again in the same process.
  reads = 0;
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.read = [](int descriptor, void* buffer, size_t size) -> ssize_t {
    // The file is larger than one read, so a second one is certain to come. By then the first
    // chunk has been read and must be thrown away.
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return platform::SystemFileCalls().read(descriptor, buffer, size);
  };
  const platform::ScopedFileCalls faulty(calls);
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(Path("big").string(), bytes);
  EXPECT_EQ(read.status, platform::ReadStatus::kFailed);
  EXPECT_EQ(read.error, EIO);
  EXPECT_EQ(bytes, "");
}

TEST_F(FileTest, ReadAtStaysInTheFolder) {
  Put("plain", "bytes");
  int error = 0;
  const platform::FileDescriptor folder = platform::OpenFolder(folder_.Path().string(), error);
  ASSERT_TRUE(folder.IsOpen());
  std::string bytes;
  // The name is looked up relative to the open folder, not the working directory.
  EXPECT_TRUE(platform::ReadWholeFileAt(folder.Get(), "plain", bytes).Read());
  EXPECT_EQ(bytes, "bytes");
}

// ---- Folders and descriptors ----

TEST_F(FileTest, MakeFoldersMakesTheMissingOnesWithTheMode) {
  const fs::path deep = Path("a") / "b" / "c";
  EXPECT_EQ(platform::MakeFolders(deep.string(), 0700), 0);
  // The mode applies to the folders made on the way and not just to the last one.
  for (const fs::path& folder : {Path("a"), Path("a") / "b", deep})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  EXPECT_EQ(platform::MakeFolders(deep.string(), 0700), 0) << "folders that exist are fine";
  Put("file", "");
  // A file in the way gives ENOTDIR whether it is the last part of the path or an earlier one.
  EXPECT_EQ(platform::MakeFolders(Path("file").string(), 0700), ENOTDIR);
  EXPECT_EQ(platform::MakeFolders((Path("file") / "below").string(), 0700), ENOTDIR);
}

// F_GETFD fails for a number that is not open. The answer holds while nothing else has been opened
// since, as the system hands closed numbers out again.
bool IsOpen(int descriptor) {
  return fcntl(descriptor, F_GETFD) != -1;
}

TEST_F(FileTest, ADescriptorIsClosedOnceByItsLastOwner) {
  int raw = -1;
  {
    platform::FileDescriptor first(open(folder_.Path().c_str(), O_RDONLY | O_CLOEXEC));
    raw = first.Get();
    ASSERT_TRUE(first.IsOpen());
    platform::FileDescriptor second(std::move(first));
    // A move must empty its source; otherwise both destructors would close the same number.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Get(), raw);
    platform::FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  // Checked before the next open, which could be given the same number.
  EXPECT_FALSE(IsOpen(raw));

  platform::FileDescriptor released(open(folder_.Path().c_str(), O_RDONLY | O_CLOEXEC));
  raw = released.Release();
  EXPECT_FALSE(released.IsOpen());
  EXPECT_TRUE(IsOpen(raw));
  // Release has handed ownership back, so the test must close the descriptor itself.
  close(raw);
}

TEST_F(FileTest, CloseReportsItsFailure) {
  // Opened write-only because FaultyClose fails just those descriptors.
  platform::FileDescriptor file(
      open(Path("written").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.IsOpen());
  const int raw = file.Get();
  {
    const InjectedFault fault(Fault::kClose, EIO);
    EXPECT_EQ(file.Close(), EIO);
  }
  // The number counts as gone even after a failed close; closing it again could hit a file opened
  // meanwhile under the same number.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(IsOpen(raw)) << "closed even though the close reported a failure";
  EXPECT_EQ(file.Close(), 0) << "nothing left to close";
}

}  // namespace
