/*
 * Checks which database file the start-up code picks and opens, and that a failed opening leaves
 * no file behind. Each case starts with the executable placed in one temporary folder and
 * XDG_DATA_HOME set to another, so the template beside the program and the user's own database are
 * two separate files. The cases put files in either folder, call OpenDatabase and then look at the
 * connection and the disk. The process-wide database and the executable override outlive a case,
 * so both are reset after it.
 */
#include "data/bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/database.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace {

class BootstrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Neither the database engine nor std::ofstream makes a missing parent folder, so it has to
    // exist before a case writes a file there.
    std::filesystem::create_directories(dataHome_.Path() / "scorelane");
    platform::SetExecutablePathForTesting(programFolder_.Wide("scorelane"));
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the connection is closed before
    // the folder objects go.
    ProcessDatabase().Close();
    platform::SetExecutablePathForTesting(std::nullopt);
  }

  std::wstring UserDatabase() const { return dataHome_.Wide("scorelane/maindb.sdf"); }

  TempFolder programFolder_;
  TempFolder dataHome_;
  // Must stay below dataHome_: members are initialised in order of declaration, and this one reads
  // that folder's path.
  ScopedEnvironment dataHomeVariable_{"XDG_DATA_HOME", dataHome_.Path().string()};
};

struct FolderCase {
  const wchar_t* executable;
  const wchar_t* folder;
  const wchar_t* database;
};

TEST_F(BootstrapTest, ProgramFolderIsTheExecutablesFolder) {
  const FolderCase cases[] = {
      {L"/opt/scorelane/scorelane", L"/opt/scorelane", L"/opt/scorelane/maindb.sdf"},
      {L"/home/ann/my games/scorelane", L"/home/ann/my games", L"/home/ann/my games/maindb.sdf"},
      {L"/scorelane", L"", L"/maindb.sdf"},
      {L"/usr/lib/sc\u00f6relane/bin/scorelane", L"/usr/lib/sc\u00f6relane/bin",
       L"/usr/lib/sc\u00f6relane/bin/maindb.sdf"},
  };
  for (const FolderCase& c : cases) {
    platform::SetExecutablePathForTesting(c.executable);
    EXPECT_EQ(ProgramFolder(), c.folder) << platform::ToUtf8(c.executable);
    EXPECT_EQ(TemplateDatabasePath(), c.database) << platform::ToUtf8(c.executable);
  }
}

TEST_F(BootstrapTest, ProgramFolderOfTheRunningProgram) {
  // Drops the path that SetUp put in place, so the answer comes from the running process and can
  // be compared with Linux's /proc/self/exe link.
  platform::SetExecutablePathForTesting(std::nullopt);
  const auto executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramFolder(), platform::FromUtf8(executable.parent_path().string()));
}

TEST_F(BootstrapTest, TheEngineIsUsableWithoutRegistration) {
  EXPECT_TRUE(DatabaseComponentsRegistered());
  EXPECT_TRUE(RegisterDatabaseComponents());
}

TEST_F(BootstrapTest, OpensTheUsersDatabaseAndNotTheTemplate) {
  ASSERT_TRUE(CDatabase::Create(UserDatabase()));
  ASSERT_TRUE(CDatabase::Create(programFolder_.Wide("maindb.sdf")));
  const auto templateChanged = std::filesystem::last_write_time(programFolder_ / "maindb.sdf");

  EXPECT_TRUE(OpenDatabase(ProcessDatabase()));
  EXPECT_TRUE(ProcessDatabase().IsOpen());
  CRowset rowset;
  EXPECT_TRUE(rowset.Execute(L"CREATE TABLE t (id integer)"));
  // The table is then looked for through a separate connection to the user's path, which shows
  // which file the statement above changed.
  ProcessDatabase().Close();
  CDatabase user;
  ASSERT_TRUE(user.Open(UserDatabase()));
  CRowset check(user);
  EXPECT_TRUE(check.Execute(L"SELECT id FROM t"));
  EXPECT_EQ(std::filesystem::last_write_time(programFolder_ / "maindb.sdf"), templateChanged);
}

TEST_F(BootstrapTest, AMissingDatabaseIsNotCreatedNorCopied) {
  // Copying the template is the desktop program's first start, not the opening's.
  ASSERT_TRUE(CDatabase::Create(programFolder_.Wide("maindb.sdf")));

  EXPECT_FALSE(OpenDatabase(ProcessDatabase()));
  EXPECT_FALSE(ProcessDatabase().IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dataHome_.Path() / "scorelane" / "maindb.sdf"));
  CRowset rowset;
  EXPECT_FALSE(rowset.Execute(L"CREATE TABLE t (id integer)"));
}

TEST_F(BootstrapTest, WithoutADataFolderNothingOpens) {
  ASSERT_TRUE(CDatabase::Create(programFolder_.Wide("maindb.sdf")));
  dataHomeVariable_.Set("relative/data");
  ScopedEnvironment home("HOME", "");

  EXPECT_EQ(DatabasePath(), L"");
  EXPECT_FALSE(OpenDatabase(ProcessDatabase()));
  EXPECT_FALSE(ProcessDatabase().IsOpen());
}

TEST_F(BootstrapTest, AFileThatIsNotADatabaseDoesNotOpen) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // opening.
  std::ofstream(dataHome_.Path() / "scorelane" / "maindb.sdf")
      << "not a database, just some text\n";

  EXPECT_FALSE(OpenDatabase(ProcessDatabase()));
  EXPECT_FALSE(ProcessDatabase().IsOpen());
}

}  // namespace
