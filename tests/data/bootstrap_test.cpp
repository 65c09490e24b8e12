#include "data/bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/database.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/temp_folder.h"

namespace {

class BootstrapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ProcessDatabase().Close();
    platform::SetExecutablePathForTesting(std::nullopt);
  }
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
    EXPECT_EQ(DatabasePath(), c.database) << platform::ToUtf8(c.executable);
  }
}

TEST_F(BootstrapTest, ProgramFolderOfTheRunningProgram) {
  const auto executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramFolder(), platform::FromUtf8(executable.parent_path().string()));
}

TEST_F(BootstrapTest, TheEngineIsUsableWithoutRegistration) {
  EXPECT_TRUE(DatabaseComponentsRegistered());
  EXPECT_TRUE(RegisterDatabaseComponents());
}

TEST_F(BootstrapTest, OpensTheDatabaseInTheProgramFolder) {
  TempFolder folder;
  ASSERT_TRUE(CDatabase::Create(folder.Wide("maindb.sdf")));
  platform::SetExecutablePathForTesting(folder.Wide("scorelane"));

  EXPECT_TRUE(OpenDatabase());
  EXPECT_TRUE(ProcessDatabase().IsOpen());
  CRowset rowset;
  EXPECT_TRUE(rowset.Execute(L"CREATE TABLE t (id integer)"));
}

TEST_F(BootstrapTest, AMissingDatabaseIsNotCreated) {
  TempFolder folder;
  platform::SetExecutablePathForTesting(folder.Wide("scorelane"));

  EXPECT_FALSE(OpenDatabase());
  EXPECT_FALSE(ProcessDatabase().IsOpen());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "maindb.sdf"));
  CRowset rowset;
  EXPECT_FALSE(rowset.Execute(L"CREATE TABLE t (id integer)"));
}

TEST_F(BootstrapTest, AFileThatIsNotADatabaseDoesNotOpen) {
  TempFolder folder;
  std::ofstream(folder.Path() / "maindb.sdf") << "not a database, just some text\n";
  platform::SetExecutablePathForTesting(folder.Wide("scorelane"));

  EXPECT_FALSE(OpenDatabase());
  EXPECT_FALSE(ProcessDatabase().IsOpen());
}

}  // namespace
