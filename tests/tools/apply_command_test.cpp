// scorelane-tool apply, run as a process on document files and a database made by create-db.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/tools/tool_fixture.h"

namespace {

const std::string kWorkedExample =
    R"(junk$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$)"
    R"(7,"Club \"North\", 1905",1905-05-01,0;9,Rovers,NULL,1;$)";

class ApplyCommandTest : public ToolTest {
 protected:
  std::string WriteDocument(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_.Path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A document of the table teams with the ids 1 to rows.
  std::string WriteTeams(const std::string& name, int rows) {
    std::string bytes = "$teams;id,integer,0;name,string,40;$";
    for (int id = 1; id <= rows; ++id)
      bytes += std::to_string(id) + ",Team " + std::to_string(id) + ";";
    return WriteDocument(name, bytes + "$");
  }

  // The stored teams as "ROWS rows, IDS ids" (a duplicate makes the two differ), read through
  // a connection of this process; "no table" before the first apply.
  std::string Teams() {
    CDatabase database;
    if (!database.Open(platform::FromUtf8(db_))) return "cannot open";
    CRowset rowset(database);
    if (!rowset.Execute(L"SELECT COUNT(*) AS n, COUNT(DISTINCT id) AS ids FROM teams") ||
        rowset.FirstRow() != S_OK) {
      return "no table";
    }
    int rows = -1;
    int ids = -1;
    rowset.IntOf(L"n", rows);
    rowset.IntOf(L"ids", ids);
    return std::to_string(rows) + " rows, " + std::to_string(ids) + " ids";
  }

  // A database made anew, without what a killed run may have left beside the old one.
  void RecreateDb() {
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(db_ + suffix);
    CreateDb();
  }

  // Whether the started program is still running after the pause.
  static bool StillRunningAfter(const Running& running, std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    int status = 0;
    return waitpid(running.pid, &status, WNOHANG) == 0;
  }
};

TEST_F(ApplyCommandTest, TracesTheWorkedExampleStatementByStatement) {
  CreateDb();
  const std::string doc = WriteDocument("teams.txt", kWorkedExample);
  const Outcome outcome = Tool({"apply", "--db", db_, "--trace", doc});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "failed SELECT * FROM teams WHERE id=0;\n"
            "ok CREATE TABLE teams ( id integer, name nvarchar(40), founded datetime);\n"
            "ok SELECT id FROM teams WHERE id=7\n"
            "ok INSERT INTO teams (id, name, founded) VALUES (7, 'Club \"North\", 1905', "
            "'1905-05-01');\n"
            "ok SELECT id FROM teams WHERE id=9\n"
            "applied " +
                doc + "\n");
  EXPECT_EQ(Sql("SELECT id, name FROM teams").out, "id\tname\n7\tClub \"North\", 1905\n");

  // Without the option only the outcome of each document is printed.
  const Outcome again = Tool({"apply", doc, "--db", db_});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "applied " + doc + "\n");
}

TEST_F(ApplyCommandTest, AppliesEveryDocumentInOrderAndFailsWhenOneIsRefused) {
  CreateDb();
  const std::string first = WriteDocument("1.txt", "$t;id,integer,0;n,integer,0;$1,10;2,20;$");
  const std::string refused = WriteDocument("2.txt", "$t;id,integer,0;bad name,integer,0;$1,0;$");
  const std::string last = WriteDocument("3.txt", "$t;id,integer,0;n,integer,0;$2,21;$");
  const std::string empty = WriteDocument("4.txt", "");
  const Outcome outcome = Tool({"apply", "--db", db_, first, refused, last, empty});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "applied " + first + "\nrefused " + refused + "\napplied " + last +
                             "\napplied " + empty + "\n");
  EXPECT_EQ(Sql("SELECT id, n FROM t ORDER BY id").out, "id\tn\n1\t10\n2\t21\n");
}

// A server's documents change shape over the years: a column declared later is added to the
// client's table, and ids or numbers past 32 bits fail their own row and touch no other.
TEST_F(ApplyCommandTest, ANewColumnIsAddedAndNumbersPastTheirRangeFailOnlyTheirRow) {
  CreateDb();
  const std::string before = WriteDocument(
      "1.txt", "$teams;id,integer,0;name,string,40;$2147483647,canary;-2147483648,low;1,one;$");
  const std::string wider =
      WriteDocument("2.txt", "$teams;id,integer,0;name,string,40;city,string,20;$1,one,Rome;$");
  const std::string big = WriteDocument(
      "3.txt", "$teams;id,integer,0;name,string,40;$4294967297,big;-4294967296,small;$");
  const std::string bigValue =
      WriteDocument("4.txt",
                    "$teams;id,integer,0;name,string,40;city,string,20;founded,integer,0;$"
                    "-2147483648,lower,Oslo,4294967296;$");
  const Outcome outcome = Tool({"apply", "--db", db_, before, wider, big, big, bigValue});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(Sql("SELECT id, name, city, founded FROM teams ORDER BY id").out,
            "id\tname\tcity\tfounded\n-2147483648\tlow\t\t\n1\tone\tRome\t\n"
            "2147483647\tcanary\t\t\n");
}

// A statement keeps to one line whatever its values hold.
TEST_F(ApplyCommandTest, TraceWritesControlCharactersAsEscapes) {
  CreateDb();
  const std::string doc =
      WriteDocument("lines.txt", "$t;id,integer,0;a,string,20;$1,\"two\r\nlines\tand\x7F\";$");
  const Outcome outcome = Tool({"apply", "--trace", "--db", db_, doc});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("\nok INSERT INTO t (id, a) VALUES (1, "
                             "'two\\u000d\\u000alines\\u0009and\\u007f');\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(Sql("SELECT length(a) AS n FROM t").out, "n\n15\n");
}

TEST_F(ApplyCommandTest, AnUnreadableDocumentStopsEverythingBeforeTheDatabaseIsTouched) {
  CreateDb();
  const std::string doc = WriteDocument("teams.txt", kWorkedExample);
  const std::string missing = (folder_.Path() / "missing.txt").string();
  const Outcome outcome = Tool({"apply", "--db", db_, doc, missing});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find(missing), std::string::npos) << outcome.err;
  EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE name='teams'").out, "name\n");
  // A folder cannot be read as a document either.
  EXPECT_EQ(Tool({"apply", "--db", db_, folder_.Path().string()}).exitCode, 2);
}

TEST_F(ApplyCommandTest, ADatabaseThatCannotBeOpenedFails) {
  const std::string doc = WriteDocument("teams.txt", kWorkedExample);
  const Outcome outcome = Tool({"apply", "--db", db_, doc});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find(db_), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(db_));
}

TEST_F(ApplyCommandTest, ArgumentsThatDoNotFitPrintTheUsage) {
  CreateDb();
  const std::string doc = WriteDocument("teams.txt", kWorkedExample);
  const std::vector<std::vector<std::string>> cases = {
      {"apply"},
      {"apply", doc},
      {"apply", "--db", db_},
      {"apply", "--trace", doc, "--db"},
      {"apply", "--db", db_, "--db", db_, doc},
      {"apply", "--db", db_, "--json", doc},
      {"apply", "--db", db_, "-", doc},
      {"apply", "--db", "", doc},
  };
  for (const auto& args : cases) {
    const Outcome outcome = Tool(args);
    EXPECT_EQ(outcome.exitCode, 2) << args.size();
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("usage:"), std::string::npos);
  }
  EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE name='teams'").out, "name\n");
}

// Two processes applying the same document at once: each document is one write transaction
// taken before its first probe, so neither can insert a row between the other's probe and
// insert. Every round starts from a database without the table.
TEST_F(ApplyCommandTest, TwoRunsAtOnceNeverStoreARowTwice) {
  const std::string doc = WriteTeams("teams.txt", 400);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    RecreateDb();
    const Running first = StartTool({"apply", "--db", db_, doc});
    const Running second = StartTool({"apply", "--db", db_, doc});
    const Outcome one = Finish(first);
    const Outcome other = Finish(second);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(Teams(), "400 rows, 400 ids");
  }
}

// A writer that keeps the database for 10 s holds the run up, and the run then applies its
// document whole; what the writer committed stays beside it.
TEST_F(ApplyCommandTest, AWriteLockHeldForTenSecondsIsWaitedFor) {
  CreateDb();
  const std::string doc = WriteTeams("teams.txt", 50);
  CDatabase holder;
  ASSERT_TRUE(holder.Open(platform::FromUtf8(db_)));
  auto transaction = std::make_unique<CTransaction>(holder);
  ASSERT_TRUE(transaction->Active());
  CRowset(holder).Execute(L"CREATE TABLE held ( id integer)");

  const Running run = StartTool({"apply", "--db", db_, doc});
  EXPECT_TRUE(StillRunningAfter(run, std::chrono::seconds(10)));
  EXPECT_EQ(Teams(), "no table") << "nothing of the document before the lock is given up";
  EXPECT_TRUE(transaction->Commit());
  transaction.reset();

  const Outcome outcome = Finish(run);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "applied " + doc + "\n");
  EXPECT_EQ(Teams(), "50 rows, 50 ids");
  EXPECT_TRUE(CRowset(holder).Execute(L"SELECT id FROM held"));
}

// Killed at any moment, the run leaves its document applied whole or not at all.
TEST_F(ApplyCommandTest, AKillAtAnyMomentLeavesTheDocumentWholeOrAbsent) {
  const int rows = 20000;
  const std::string doc = WriteTeams("teams.txt", rows);
  const std::string whole = std::to_string(rows) + " rows, " + std::to_string(rows) + " ids";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    RecreateDb();
    const Running run = StartTool({"apply", "--db", db_, doc});
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * round));
    kill(run.pid, SIGKILL);
    Finish(run);
    const std::string stored = Teams();
    EXPECT_TRUE(stored == "no table" || stored == whole) << stored;
  }
}

}  // namespace
