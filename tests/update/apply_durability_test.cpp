// What stays of a document, and of what others write beside it, when its apply is cut short or
// runs alongside the user: a result saved on the process connection while a document is being
// applied on a connection of its own (as the update run applies them) lands and stays whether
// the document then commits or rolls back; and a process killed at any moment of an apply
// leaves the database intact, with the document in it whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "tests/data/scratch_database.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

// A teams document of rows rows, each name carrying the version.
std::string TeamsDocument(int rows, int version) {
  std::string bytes = "$teams;id,integer,0;name,string,40;version,integer,0;$";
  for (int id = 1; id <= rows; ++id) {
    bytes +=
        std::to_string(id) + ",Team " + std::to_string(id) + "," + std::to_string(version) + ";";
  }
  return bytes + "$";
}

// The game page's save: the result and what follows from it, in a transaction of its own on
// the process connection.
bool SaveResult(const std::wstring& result) {
  CTransaction transaction;
  CRowset rowset;
  const bool updated = rowset.Execute(L"UPDATE games SET result='" + result + L"' WHERE id=1");
  return transaction.Commit() && updated;
}

using ApplyDurabilityTest = ProcessDatabaseTest;

TEST_F(ApplyDurabilityTest, AResultSavedDuringADocumentStaysWhetherTheDocumentCommitsOrNot) {
  constexpr int kRows = 3000;
  CDataTable table;
  const std::string bytes = TeamsDocument(kRows, 1);
  table.Parse(bytes.c_str());
  struct Case {
    const char* name;
    bool documentCommits;
    int teamsAfterwards;  // -1: the table is not there
  };
  const std::vector<Case> cases = {{"the document commits", true, kRows},
                                   {"the document rolls back", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run({L"DROP TABLE IF EXISTS teams", L"DROP TABLE IF EXISTS games",
         L"CREATE TABLE games ( id integer, result nvarchar(10));",
         L"INSERT INTO games (id, result) VALUES (1, '0:0')"});
    CDatabase worker;
    ASSERT_TRUE(worker.Open(ProcessDatabase().Path()));
    std::atomic<bool> applying = false;
    std::atomic<bool> saving = false;
    // Halfway through the rows the document waits until the save has begun, and a little more,
    // so that the save meets the document's transaction still open.
    worker.SetStatementObserver([&](std::wstring_view statement, bool) {
      if (statement.find(L"VALUES (1500,") == std::wstring_view::npos) return;
      applying = true;
      while (!saving)
        std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    bool applied = false;
    std::thread apply([&] {
      // A document that rolls back: inside a transaction of the worker's that is dropped.
      CTransaction outer(worker, CTransaction::Nesting::kRefused);
      if (c.documentCommits) outer.Commit();
      applied = ApplyDataTable(worker, table);
    });
    while (!applying)
      std::this_thread::yield();
    // The window thread still reads what was committed before the document.
    EXPECT_EQ(Rows(L"SELECT id FROM teams"), -1);
    saving = true;
    EXPECT_TRUE(SaveResult(L"2:1"));
    apply.join();
    worker.SetStatementObserver(nullptr);
    worker.Close();
    EXPECT_TRUE(applied);
    CRowset rowset;
    ASSERT_TRUE(rowset.Execute(L"SELECT result FROM games WHERE id=1"));
    ASSERT_EQ(rowset.FirstRow(), S_OK);
    EXPECT_STREQ(rowset.TextOf(L"result"), L"2:1");
    EXPECT_EQ(Rows(L"SELECT id FROM teams"), c.teamsAfterwards);
  }
}

// The rows of the table and the versions among them, or none when it cannot be read; and
// whether the engine finds the file intact.
struct Held {
  int rows = -1;
  int versions = -1;
  int version = -1;
  bool intact = false;
};

Held WhatIsHeld(const std::wstring& path) {
  Held held;
  CDatabase database;
  if (!database.Open(path)) return held;
  CRowset rowset(database);
  if (rowset.Execute(L"PRAGMA integrity_check") && rowset.FirstRow() == S_OK) {
    held.intact = rowset.TextAt(0) == std::wstring(L"ok");
  }
  if (rowset.Execute(L"SELECT COUNT(*) AS n, COUNT(DISTINCT version) AS v, MAX(version) AS m "
                     L"FROM teams") &&
      rowset.FirstRow() == S_OK) {
    rowset.IntOf(L"n", held.rows);
    rowset.IntOf(L"v", held.versions);
    rowset.IntOf(L"m", held.version);
  }
  return held;
}

TEST(ApplyKillTest, AProcessKilledWhileApplyingLeavesTheDocumentWholeOrNotAtAll) {
  constexpr int kRows = 20000;
  constexpr int kKills = 8;
  const TempFolder folder;
  const std::wstring path = folder.Wide("maindb.sdf");
  ASSERT_TRUE(CDatabase::Create(path));
  {
    CDatabase database;
    ASSERT_TRUE(database.Open(path));
    CDataTable first;
    const std::string bytes = TeamsDocument(kRows, 0);
    first.Parse(bytes.c_str());
    ASSERT_TRUE(ApplyDataTable(database, first));
  }
  std::mt19937 random(20261218);
  int version = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Made before the fork, so that the child only applies.
    CDataTable next;
    const std::string bytes = TeamsDocument(kRows, kill);
    next.Parse(bytes.c_str());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CDatabase database;
      const bool applied = database.Open(path) && ApplyDataTable(database, next);
      database.Close();
      ::_exit(applied ? 0 : 1);
    }
    // From at once to past the apply's likely end, so that some kills come before, some in
    // the middle and some after the commit.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 250000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Held held = WhatIsHeld(path);
    EXPECT_TRUE(held.intact);
    EXPECT_EQ(held.rows, kRows);
    EXPECT_EQ(held.versions, 1) << "the document is there in part";
    EXPECT_TRUE(held.version == version || held.version == kill) << held.version;
    version = held.version;
  }
}

}  // namespace
