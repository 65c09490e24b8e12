#include "data/user_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/bootstrap.h"
#include "data/database.h"
#include "platform/file.h"
#include "platform/program_path.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/platform/owner_permissions.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  return names;
}

struct FolderCase {
  const char* dataHome;  // nullptr: unset
  const char* home;      // nullptr: unset
  const char* folder;
};

TEST(UserDataFolderTest, FollowsTheBaseDirectoryRules) {
  const FolderCase cases[] = {
      {"/srv/ann/data", "/home/ann", "/srv/ann/data/scorelane"},
      {"/srv/ann/data/", "/home/ann", "/srv/ann/data/scorelane"},
      {nullptr, "/home/ann", "/home/ann/.local/share/scorelane"},
      {"", "/home/ann", "/home/ann/.local/share/scorelane"},
      // A relative XDG_DATA_HOME is ignored, wherever the program was started.
      {"data", "/home/ann", "/home/ann/.local/share/scorelane"},
      {"data", "relative/home", ""},
      {nullptr, nullptr, ""},
      {"/", nullptr, "/scorelane"},
  };
  ScopedEnvironment dataHome("XDG_DATA_HOME", "");
  ScopedEnvironment home("HOME", "");
  for (const FolderCase& c : cases) {
    c.dataHome ? dataHome.Set(c.dataHome) : (void)::unsetenv("XDG_DATA_HOME");
    c.home ? home.Set(c.home) : (void)::unsetenv("HOME");
    EXPECT_EQ(UserDataFolder(), c.folder)
        << (c.dataHome ? c.dataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

TEST(UserDataFolderTest, TheDatabasePathsAreTheUsersAndTheProgramFolders) {
  ScopedEnvironment dataHome("XDG_DATA_HOME", "/home/ann/data");
  platform::SetExecutablePathForTesting(L"/usr/lib/scorelane/scorelane");
  EXPECT_EQ(DatabasePath(), L"/home/ann/data/scorelane/maindb.sdf");
  EXPECT_EQ(TemplateDatabasePath(), L"/usr/lib/scorelane/maindb.sdf");
  ::unsetenv("XDG_DATA_HOME");
  ScopedEnvironment home("HOME", "");
  ::unsetenv("HOME");
  EXPECT_EQ(DatabasePath(), L"");
  platform::SetExecutablePathForTesting(std::nullopt);
}

// A program folder with its template, and a user's data folder that does not exist yet.
class EnsureUserDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program_);
    Write(template_, templateBytes_);
  }

  UserDatabaseResult Ensure() const { return EnsureUserDatabase(template_, user_); }

  // Nothing of a copy is left in the data folder.
  void ExpectNothingLeft() const {
    EXPECT_FALSE(fs::exists(user_));
    EXPECT_EQ(Names(fs::path(user_).parent_path()), std::vector<std::string>{});
  }

  // A zero byte among them: the copy is of bytes, not of a text.
  const std::string templateBytes_ = std::string("the template's bytes\0 and more", 30);
  TempFolder folder_;
  const fs::path program_ = folder_ / "program";
  const std::string template_ = (program_ / "maindb.sdf").string();
  const std::string user_ = (folder_ / "data" / "scorelane" / "maindb.sdf").string();
};

TEST_F(EnsureUserDatabaseTest, TheFirstStartCopiesTheTemplateAndLaterOnesKeepTheUsersFile) {
  const UserDatabaseResult first = Ensure();
  EXPECT_EQ(first.status, UserDatabaseStatus::kCopied);
  EXPECT_TRUE(first.Usable());
  EXPECT_EQ(Bytes(user_), Bytes(template_));
  EXPECT_EQ(Names(fs::path(user_).parent_path()), std::vector<std::string>{"maindb.sdf"});
  // The folder is the user's alone, as the base-directory rules ask of a folder they make.
  EXPECT_EQ(fs::status(fs::path(user_).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // Results the user entered; a changed template (a new version installed) does not replace them.
  Write(user_, "entered by the user");
  Write(template_, "a newer template");
  const UserDatabaseResult second = Ensure();
  EXPECT_EQ(second.status, UserDatabaseStatus::kPresent);
  EXPECT_EQ(Bytes(user_), "entered by the user");
}

TEST_F(EnsureUserDatabaseTest, AReadOnlyTemplateGivesAWritableCopy) {
  fs::permissions(template_,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(program_, fs::perms::owner_read | fs::perms::owner_exec);
  OwnerPermissions asNonOwner;
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
  EXPECT_TRUE((fs::status(user_).permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_EQ(Names(program_), std::vector<std::string>{"maindb.sdf"});
  fs::permissions(program_, fs::perms::owner_all);
}

TEST_F(EnsureUserDatabaseTest, AMissingTemplateMakesNothing) {
  fs::remove(template_);
  const UserDatabaseResult result = Ensure();
  EXPECT_EQ(result.status, UserDatabaseStatus::kNoTemplate);
  EXPECT_FALSE(result.Usable());
  ExpectNothingLeft();
}

TEST_F(EnsureUserDatabaseTest, NoDataFolderIsAFailure) {
  const UserDatabaseResult result = EnsureUserDatabase(template_, "");
  EXPECT_EQ(result.status, UserDatabaseStatus::kNoDataFolder);
  EXPECT_FALSE(result.Usable());
}

TEST_F(EnsureUserDatabaseTest, AFolderThatCannotBeMadeIsReported) {
  // A file where a folder of the path should be: refused even to root.
  Write(folder_ / "data", "a file, not a folder");
  const UserDatabaseResult blocked = Ensure();
  EXPECT_EQ(blocked.status, UserDatabaseStatus::kFolderFailed);
  EXPECT_EQ(blocked.error, ENOTDIR);
  EXPECT_EQ(Bytes(folder_ / "data"), "a file, not a folder");

  // A data home the user may not write to.
  fs::remove(folder_ / "data");
  fs::create_directories(folder_ / "data");
  fs::permissions(folder_ / "data", fs::perms::owner_read | fs::perms::owner_exec);
  {
    OwnerPermissions asNonOwner;
    const UserDatabaseResult refused = Ensure();
    EXPECT_EQ(refused.status, UserDatabaseStatus::kFolderFailed);
    EXPECT_EQ(refused.error, EACCES);
  }
  fs::permissions(folder_ / "data", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(folder_ / "data" / "scorelane"));
}

TEST_F(EnsureUserDatabaseTest, AFullDiskLeavesNoPartOfTheCopy) {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.write = [](int descriptor, const void* buffer, size_t size) -> ssize_t {
    // Part of the bytes fit, then the disk is full.
    if (size > 4) return platform::SystemFileCalls().write(descriptor, buffer, 4);
    errno = ENOSPC;
    return -1;
  };
  {
    platform::ScopedFileCalls fullDisk(calls);
    const UserDatabaseResult result = Ensure();
    EXPECT_EQ(result.status, UserDatabaseStatus::kCopyFailed);
    EXPECT_EQ(result.error, ENOSPC);
  }
  ExpectNothingLeft();
  EXPECT_EQ(Bytes(template_), templateBytes_);
  // Once there is room, the next start makes the copy.
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
  EXPECT_EQ(Bytes(user_), Bytes(template_));
}

TEST_F(EnsureUserDatabaseTest, ACopyCutShortEarlierIsClearedAway) {
  const fs::path folder = fs::path(user_).parent_path();
  fs::create_directories(folder);
  // What a copy killed before its rename leaves: a temporary file of the replacing write.
  Write(folder / ".maindb.sdf.123456.new", "half a cop");
  Write(folder / "notes.txt", "the user's own");
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
  std::vector<std::string> names = Names(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"maindb.sdf", "notes.txt"}));
}

TEST_F(EnsureUserDatabaseTest, StartsAtOnceMakeOneCopyThatAllUse) {
  // A template large enough that the copies overlap.
  Write(template_, std::string(8 << 20, 'x') + "end");
  constexpr int kStarts = 6;
  std::vector<UserDatabaseResult> results(kStarts);
  {
    std::vector<std::jthread> starts;
    for (int i = 0; i < kStarts; ++i)
      starts.emplace_back([this, &results, i] { results[i] = Ensure(); });
  }
  int copied = 0;
  for (const UserDatabaseResult& result : results) {
    EXPECT_TRUE(result.Usable());
    if (result.status == UserDatabaseStatus::kCopied) ++copied;
  }
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(Bytes(user_), Bytes(template_));
  EXPECT_EQ(Names(fs::path(user_).parent_path()), std::vector<std::string>{"maindb.sdf"});
}

}  // namespace

namespace {

// A sound database of several pages: the template of the checked start.
void MakeDatabase(const fs::path& path) {
  ASSERT_TRUE(CDatabase::Create(path.wstring()));
  CDatabase db;
  ASSERT_TRUE(db.Open(path.wstring()));
  CRowset rows(db);
  ASSERT_TRUE(
      rows.Execute(L"CREATE TABLE games (id INTEGER, result NVARCHAR(200), date datetime)"));
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(rows.Execute(L"INSERT INTO games (id, result, date) VALUES (" + std::to_wstring(i) +
                             L", '" + std::wstring(150, L'a' + i % 26) + L"', '2007-3-17 15:00')"));
  }
}  // the last connection's close writes the log back into the file

// The kinds of damage a user's database meets, each made at path from a sound copy there.
struct Damage {
  const char* what;
  void (*make)(const fs::path& path);
  DatabaseSoundness found;
};

const Damage kDamages[] = {
    {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 3); },
     DatabaseSoundness::kDamaged},
    {"bytes flipped",
     [](const fs::path& p) {
       std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
       file.seekp(4096);  // the header of the table's first page
       file << std::string(64, '\xA5');
     },
     DatabaseSoundness::kDamaged},
    {"zero length", [](const fs::path& p) { fs::resize_file(p, 0); },
     DatabaseSoundness::kNotADatabase},
    {"another file", [](const fs::path& p) { Write(p, std::string(8192, 'x')); },
     DatabaseSoundness::kNotADatabase},
    {"a folder in its place",
     [](const fs::path& p) {
       fs::remove(p);
       fs::create_directory(p);
     },
     DatabaseSoundness::kNotAFile},
    {"a FIFO in its place",
     [](const fs::path& p) {
       fs::remove(p);
       ::mkfifo(p.c_str(), 0600);
     },
     DatabaseSoundness::kNotAFile},
    {"a link to /dev/null",
     [](const fs::path& p) {
       fs::remove(p);
       fs::create_symlink("/dev/null", p);
     },
     DatabaseSoundness::kNotAFile},
    {"a link that leads nowhere",
     [](const fs::path& p) {
       fs::remove(p);
       fs::create_symlink(p.string() + ".gone", p);
     },
     DatabaseSoundness::kNotAFile},
    {"mode 000", [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
     DatabaseSoundness::kUnreadable},
};

class SoundUserDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program_);
    MakeDatabase(template_);
  }

  UserDatabaseResult Ensure() const {
    // Mode bits bind as for a user who is not root.
    OwnerPermissions asUser;
    return EnsureSoundUserDatabase(template_.string(), user_.string(), "2027-01-04");
  }

  // The data folder's entries with their kinds and contents, to see that nothing changed. The
  // engine's log and index beside a database, which any look at it may make, do not count.
  std::string FolderState() const {
    std::string state;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(user_.parent_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
      state += entry.path().filename().string() + " " +
               std::to_string(static_cast<int>(entry.symlink_status().type())) + " ";
      if (entry.symlink_status().type() == fs::file_type::regular) state += Bytes(entry.path());
      state += "\n";
    }
    return state;
  }

  TempFolder folder_;
  const fs::path program_ = folder_ / "program";
  const fs::path template_ = program_ / "maindb.sdf";
  const fs::path user_ = folder_ / "data" / "scorelane" / "maindb.sdf";
};

TEST_F(SoundUserDatabaseTest, ASoundTemplateIsCopiedAndASoundUsersDatabaseKept) {
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
  EXPECT_EQ(Bytes(user_), Bytes(template_));
  {
    CDatabase db;
    ASSERT_TRUE(db.Open(user_.wstring()));
    ASSERT_TRUE(CRowset(db).Execute(L"UPDATE games SET result='entered' WHERE id=7"));
  }
  const std::string entered = Bytes(user_);
  ASSERT_NE(entered, Bytes(template_));
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kPresent);
  EXPECT_EQ(Bytes(user_), entered);
}

TEST_F(SoundUserDatabaseTest, AnUnsoundUsersDatabaseIsMovedAsideAndCopiedAnew) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    fs::remove_all(user_.parent_path());
    ASSERT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
    damage.make(user_);
    const fs::file_type madeType = fs::symlink_status(user_).type();

    const UserDatabaseResult result = Ensure();
    EXPECT_EQ(result.status, UserDatabaseStatus::kReplaced);
    EXPECT_TRUE(result.Usable());
    EXPECT_EQ(result.found, damage.found);
    EXPECT_EQ(result.error, damage.found == DatabaseSoundness::kUnreadable ? EACCES : 0);
    EXPECT_EQ(result.setAside, user_.string() + ".damaged-2027-01-04");
    EXPECT_EQ(fs::symlink_status(result.setAside).type(), madeType) << "moved as it was";
    EXPECT_EQ(Bytes(user_), Bytes(template_));
    EXPECT_EQ(Ensure().status, UserDatabaseStatus::kPresent) << "the new copy is sound";

    // Damaged again the same day: the first one moved aside stays.
    fs::permissions(user_, fs::perms::owner_all);
    fs::resize_file(user_, 0);
    const UserDatabaseResult again = Ensure();
    EXPECT_EQ(again.status, UserDatabaseStatus::kReplaced);
    EXPECT_EQ(again.setAside, user_.string() + ".damaged-2027-01-04-2");
    EXPECT_EQ(fs::symlink_status(result.setAside).type(), madeType);
    // Only a file of the test's own gets its mode back: through a link the mode would go to the
    // file it leads to, /dev/null among them.
    std::error_code error;
    if (fs::symlink_status(result.setAside).type() == fs::file_type::regular)
      fs::permissions(result.setAside, fs::perms::owner_all, error);
  }
}

// The log of a database moved aside goes with it: left beside the fresh copy, the engine would
// read the old database's pages into the new one.
TEST_F(SoundUserDatabaseTest, TheLogOfAMovedDatabaseGoesWithIt) {
  ASSERT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
  fs::resize_file(user_, 100);
  Write(user_.string() + "-wal", "the old log");
  Write(user_.string() + "-shm", "the old index");
  const UserDatabaseResult result = Ensure();
  ASSERT_EQ(result.status, UserDatabaseStatus::kReplaced);
  EXPECT_EQ(Bytes(result.setAside + "-wal"), "the old log");
  EXPECT_FALSE(fs::exists(user_.string() + "-wal"));
  EXPECT_FALSE(fs::exists(user_.string() + "-shm"));
  EXPECT_EQ(Ensure().status, UserDatabaseStatus::kPresent);
}

// A template that is no sound database is never copied: not for a first start, nor in place of
// a user's damaged database, which then stays where it is.
TEST_F(SoundUserDatabaseTest, AnUnsoundTemplateIsNeverCopied) {
  const std::string sound = Bytes(template_);
  for (const Damage& damage : kDamages) {
    if (damage.found == DatabaseSoundness::kNotAFile) continue;    // the template is read as bytes
    if (damage.found == DatabaseSoundness::kUnreadable) continue;  // kReadFailed, tested above
    for (const bool usersThere : {false, true}) {
      SCOPED_TRACE(std::string(damage.what) + (usersThere ? ", a damaged user's file" : ""));
      fs::remove_all(user_.parent_path());
      Write(template_, sound);
      if (usersThere) {
        ASSERT_EQ(Ensure().status, UserDatabaseStatus::kCopied);
        fs::resize_file(user_, 4096);
      }
      damage.make(template_);
      const std::string before = FolderState();
      const UserDatabaseResult result = Ensure();
      EXPECT_EQ(result.status, UserDatabaseStatus::kTemplateUnsound);
      EXPECT_FALSE(result.Usable());
      EXPECT_EQ(result.found, damage.found);
      EXPECT_TRUE(FolderState() == before) << "the data folder changed";
    }
  }
}

}  // namespace
