// Applying update documents to the process database, observed statement by statement: each
// statement is logged as "ok " or "failed " followed by its text, in the order it ran.
#include "update/apply_data_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/data/scratch_database.h"
#include "tests/update/memory_limited_child.h"
#include "update/data_table.h"

namespace {

using Statements = std::vector<std::wstring>;

const char kWorkedExample[] =
    R"(junk$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$)"
    R"(7,"Club \"North\", 1905",1905-05-01,0;9,Rovers,NULL,1;$)";

class ApplyDataTableTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    ProcessDatabase().SetStatementObserver([this](std::wstring_view statement, bool ran) {
      log_.push_back((ran ? L"ok " : L"failed ") + std::wstring(statement));
    });
  }
  void TearDown() override {
    ProcessDatabase().SetStatementObserver(nullptr);
    ProcessDatabaseTest::TearDown();
  }

  // Parses the bytes as an update run does (the parse result does not matter), applies the
  // document, and gives the statements that ran for it.
  Statements Apply(const char* bytes, bool expectedResult = true) {
    CDataTable table;
    table.Parse(bytes);
    log_.clear();
    EXPECT_EQ(ApplyDataTable(table), expectedResult) << bytes;
    return log_;
  }

  // One row per line, its values joined by '|'; NULL as <null>.
  static std::vector<std::wstring> Stored(const std::wstring& query) {
    CRowset rowset;
    std::vector<std::wstring> lines;
    EXPECT_TRUE(rowset.Execute(query)) << platform::ToUtf8(query);
    rowset.ForEachRow([&] {
      std::wstring line;
      for (int i = 0; i < rowset.ColumnCount(); ++i) {
        if (i > 0) line += L'|';
        line += rowset.IsNullAt(i) ? L"<null>" : rowset.TextAt(i);
      }
      lines.push_back(line);
    });
    return lines;
  }

  Statements log_;
};

TEST_F(ApplyDataTableTest, WorkedExampleCreatesTheTableAndSkipsTheInactiveRow) {
  EXPECT_EQ(Apply(kWorkedExample),
            (Statements{
                L"failed SELECT * FROM teams WHERE id=0;",
                L"ok CREATE TABLE teams ( id integer, name nvarchar(40), founded datetime);",
                L"ok SELECT id FROM teams WHERE id=7",
                L"ok INSERT INTO teams (id, name, founded) VALUES (7, 'Club \"North\", 1905', "
                L"'1905-05-01');",
                L"ok SELECT id FROM teams WHERE id=9",
            }));
  EXPECT_EQ(Stored(L"SELECT id, name, founded FROM teams"),
            (std::vector<std::wstring>{L"7|Club \"North\", 1905|1905-05-01"}));
}

TEST_F(ApplyDataTableTest, RowsReplaceAndWithdrawStoredRowsOfTheSameId) {
  Apply(kWorkedExample);
  // Again: the table stays, row 7 is deleted and stored anew.
  EXPECT_EQ(Apply(kWorkedExample),
            (Statements{
                L"ok SELECT * FROM teams WHERE id=0;",
                L"ok SELECT id FROM teams WHERE id=7",
                L"ok DELETE FROM teams WHERE id=7",
                L"ok INSERT INTO teams (id, name, founded) VALUES (7, 'Club \"North\", 1905', "
                L"'1905-05-01');",
                L"ok SELECT id FROM teams WHERE id=9",
            }));
  Apply(
      "$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$"
      "7,North,NULL,0;8,South,2001-2-3,;");
  EXPECT_EQ(Stored(L"SELECT id, name, founded FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"7|North|<null>", L"8|South|2001-2-3"}));
  // Withdrawn, it is only deleted; any non-zero number withdraws, a leading-digit text too.
  EXPECT_EQ(Apply("$teams;id,integer,0;_inactive,bool,0;$7,1;8,-2x;"),
            (Statements{
                L"ok SELECT * FROM teams WHERE id=0;",
                L"ok SELECT id FROM teams WHERE id=7",
                L"ok DELETE FROM teams WHERE id=7",
                L"ok SELECT id FROM teams WHERE id=8",
                L"ok DELETE FROM teams WHERE id=8",
            }));
  EXPECT_TRUE(Stored(L"SELECT id FROM teams").empty());
}

// A name that cannot stand in a statement as it is refuses the whole document before
// anything runs; an empty table name means there is nothing to apply.
TEST_F(ApplyDataTableTest, RefusesNamesThatAreNotPlainIdentifiers) {
  struct Case {
    const char* document;
    bool result;
  };
  const std::vector<Case> cases = {
      {"$my teams;id,integer,0;$1;$", false},
      {"$teams-2;id,integer,0;$1;$", false},
      {"$caf\xE9;id,integer,0;$1;$", false},
      {"$t';id,integer,0;$1;$", false},
      {"$\"t x\";id,integer,0;$1;$", false},
      {"$t;id,integer,0;first name,string,9;$1,a;$", false},
      {"$t;id,integer,0;name\\\",string,9;$1,a;$", false},
      {"$t;id,integer,0;name),string,9;$1,a;$", false},
      // The flag column is left out before names are checked; names past the first empty
      // one are not part of the document.
      {"$t;id,integer,0;,string,9;first name,string,9;$1,a;$", true},
      // No document at all, or one without a name.
      {"", true},
      {"<html>Service unavailable</html>", true},
      {"$;bad name,integer,0;$1;$", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const Statements statements = Apply(c.document, c.result);
    if (!c.result || statements.empty()) {
      EXPECT_TRUE(statements.empty());
      continue;
    }
    EXPECT_EQ(statements.front(), L"failed SELECT * FROM t WHERE id=0;");
  }
}

// A string column's size in the document is the most characters its values may have; size 0
// leaves them unbounded. A row with a longer value is not stored, and the others are.
TEST_F(ApplyDataTableTest, StringSizesHoldValuesUpToTheSizeExactly) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::wstring> stored;
  };
  const std::vector<Case> cases = {
      {"at the size and one past it",
       "$t;id,integer,0;v,string,5;$1,abcde;2,abcdef;3,;$",
       {L"1|abcde", L"3|"}},
      {"characters of ISO 8859-1 count one each",
       "$t;id,integer,0;v,string,5;$1,\xE4\xF6\xFC\xDF\xE9;2,\xE4\xF6\xFC\xDF\xE9"
       "a;$",
       {L"1|\u00E4\u00F6\u00FC\u00DF\u00E9"}},
      {"size one", "$t;id,integer,0;v,string,1;$1,a;2,ab;$", {L"1|a"}},
      {"size 0 is unbounded",
       "$t;id,integer,0;v,string,0;$1," + std::string(300, 'y') + ";$",
       {L"1|" + std::wstring(300, L'y')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run({L"DROP TABLE IF EXISTS t"});
    Apply(c.document.c_str());
    EXPECT_EQ(Stored(L"SELECT id, v FROM t ORDER BY id"), c.stored);
  }
}

// How each column value is written into the INSERT, by the column's type word.
TEST_F(ApplyDataTableTest, ValuesAreWrittenByTheirColumnType) {
  struct Case {
    const char* type;
    const char* value;  // as it stands in the document's row
    const wchar_t* written;
  };
  const std::vector<Case> cases = {
      {"string", "it's", L"'it''s'"},
      {"string", "''", L"''''''"},
      {"string", "NULL", L"NULL"},
      {"string", "null", L"'null'"},
      {"string", "", L"''"},
      {"string", "12", L"'12'"},
      {"date", "NULL", L"NULL"},
      {"date", "1905-05-01", L"'1905-05-01'"},
      {"date", "", L"''"},
      {"timestamp", "NULL", L"NULL"},
      {"timestamp", "2007-3-5 15:30", L"'2007-3-5 15:30'"},
      {"integer", "", L"0"},
      {"integer", "-7", L"-7"},
      {"integer", "NULL", L"NULL"},
      {"integer", "12a", L"'12a'"},
      {"integer", "\" 5\"", L"' 5'"},
      {"integer", "--1", L"'--1'"},
      {"integer", "1e5", L"'1e5'"},
      {"integer", "1) OR (1", L"'1) OR (1'"},
      {"integer", "o'clock", L"'o''clock'"},
      {"float", "1.5", L"1.5"},
      {"float", "-0.25", L"-0.25"},
      {"float", "1.", L"'1.'"},
      {"float", ".5", L"'.5'"},
      {"float", "1.2.3", L"'1.2.3'"},
      {"float", "-", L"'-'"},
      {"bool", "1", L"1"},
      {"bool", "", L"0"},
      // Type words compare exactly, and an unknown word writes like a number column.
      {"String", "", L"0"},
      {"String", "NULL", L"NULL"},
      {"String", "x", L"'x'"},
      {"", "", L"0"},
      {"blob", "ab", L"'ab'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    const std::string document =
        std::string("$t;id,integer,0;v,") + c.type + ",0;$1," + c.value + ";$";
    const Statements statements = Apply(document.c_str());
    ASSERT_FALSE(statements.empty());
    const std::wstring insert = statements.back();
    EXPECT_EQ(insert.substr(insert.find(L' ') + 1),
              L"INSERT INTO t (id, v) VALUES (1, " + std::wstring(c.written) + L");");
    Run({L"DROP TABLE IF EXISTS t"});
  }
}

// The whole sequence of statements for documents that stretch the column and row rules.
TEST_F(ApplyDataTableTest, TableDefinitionsAndRowWalks) {
  struct Case {
    const char* name;
    std::vector<std::wstring> before;  // run on the database first
    const char* document;
    Statements statements;
  };
  const std::vector<Case> cases = {
      {"type words, sizes and the flag as column 0",
       {},
       "$t;_inactive,bool,0;id,integer,4;a,bool,0;b,timestamp,0;c,float,0;d,string,3;$"
       "0,1,1,2007-3-5,1.5,abc;",
       {L"failed SELECT * FROM t WHERE id=0;",
        L"ok CREATE TABLE t ( id integer(4), a bit, b datetime, c float, d nvarchar(3));",
        L"ok SELECT id FROM t WHERE id=1",
        L"ok INSERT INTO t (id, a, b, c, d) VALUES (1, 1, '2007-3-5', 1.5, 'abc');"}},
      {"an empty column name ends the included columns",
       {},
       "$t;id,integer,0;a,string,5;,integer,0;b,integer,0;$1,x,2,3;",
       {L"failed SELECT * FROM t WHERE id=0;", L"ok CREATE TABLE t ( id integer, a nvarchar(5));",
        L"ok SELECT id FROM t WHERE id=1", L"ok INSERT INTO t (id, a) VALUES (1, 'x');"}},
      {"values past the last column are left out",
       {},
       "$t;id,integer,0;$1,x;$",
       {L"failed SELECT * FROM t WHERE id=0;", L"ok CREATE TABLE t ( id integer);",
        L"ok SELECT id FROM t WHERE id=1", L"ok INSERT INTO t (id) VALUES (1);"}},
      {"an unknown type word fails the table, and the rows are still walked",
       {},
       "$t;id,integer,0;x,blob,8;y,,0;$1,a,b;",
       {L"failed SELECT * FROM t WHERE id=0;", L"failed CREATE TABLE t ( id integer, x (8), y );",
        L"failed SELECT id FROM t WHERE id=1",
        L"failed INSERT INTO t (id, x, y) VALUES (1, 'a', 'b');"}},
      {"no columns: an empty definition, empty inserts, id 0",
       {},
       "$t$1,2;3;$",
       {L"failed SELECT * FROM t WHERE id=0;", L"failed CREATE TABLE t ( );",
        L"failed SELECT id FROM t WHERE id=0", L"failed INSERT INTO t () VALUES ();",
        L"failed SELECT id FROM t WHERE id=0", L"failed INSERT INTO t () VALUES ();"}},
      {"columns but no rows: only the table is made",
       {},
       "$t;id,integer,0;$",
       {L"failed SELECT * FROM t WHERE id=0;", L"ok CREATE TABLE t ( id integer);"}},
      {"a row without an id value uses id 0",
       {L"CREATE TABLE t ( id integer, a nvarchar(5));", L"INSERT INTO t (id, a) VALUES (0, 'z')"},
       "$t;id,integer,0;a,string,5;$,x;",
       {L"ok SELECT * FROM t WHERE id=0;", L"ok SELECT id FROM t WHERE id=0",
        L"ok DELETE FROM t WHERE id=0", L"ok INSERT INTO t (id, a) VALUES (0, 'x');"}},
      {"an existing table gets the columns it lacks, and the rows then fit it",
       {L"CREATE TABLE t ( id integer, a nvarchar(5));", L"INSERT INTO t (id, a) VALUES (1, 'z')"},
       "$t;id,integer,0;A,string,5;city,string,20;founded,date,0;$1,x,Rome,1905-5-1;2,y,Oslo,;",
       {L"ok SELECT * FROM t WHERE id=0;", L"ok ALTER TABLE t ADD city nvarchar(20)",
        L"ok ALTER TABLE t ADD founded datetime", L"ok SELECT id FROM t WHERE id=1",
        L"ok DELETE FROM t WHERE id=1",
        L"ok INSERT INTO t (id, A, city, founded) VALUES (1, 'x', 'Rome', '1905-5-1');",
        L"ok SELECT id FROM t WHERE id=2",
        L"ok INSERT INTO t (id, A, city, founded) VALUES (2, 'y', 'Oslo', '');"}},
      {"a column it lacks whose type is unknown is not added, and fails the inserts",
       {L"CREATE TABLE t ( id integer);"},
       "$t;id,integer,0;x,blob,0;x,string,4;$1,a,b;",
       {L"ok SELECT * FROM t WHERE id=0;", L"failed ALTER TABLE t ADD x ",
        L"ok SELECT id FROM t WHERE id=1",
        L"failed INSERT INTO t (id, x, x) VALUES (1, 'a', 'b');"}},
      {"ids and whole numbers past 32 bits run nothing for their row",
       {L"CREATE TABLE t ( id integer, n integer);"},
       "$t;id,integer,0;n,integer,0;$4294967297,1;-2147483649,2;2147483647,4294967296;"
       "-2147483648,-2147483648;99999999999999999999999x,3;7,1.5;",
       {L"ok SELECT * FROM t WHERE id=0;", L"ok SELECT id FROM t WHERE id=-2147483648",
        L"ok INSERT INTO t (id, n) VALUES (-2147483648, -2147483648);",
        L"ok SELECT id FROM t WHERE id=7", L"failed INSERT INTO t (id, n) VALUES (7, 1.5);"}},
      {"a failing insert leaves the next rows their turn",
       {},
       "$t;id,integer,0;n,integer,0;$1,abc;2,5;",
       {L"failed SELECT * FROM t WHERE id=0;", L"ok CREATE TABLE t ( id integer, n integer);",
        L"ok SELECT id FROM t WHERE id=1", L"failed INSERT INTO t (id, n) VALUES (1, 'abc');",
        L"ok SELECT id FROM t WHERE id=2", L"ok INSERT INTO t (id, n) VALUES (2, 5);"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run({L"DROP TABLE IF EXISTS t"});
    for (const std::wstring& sql : c.before)
      Run({sql});
    EXPECT_EQ(Apply(c.document), c.statements);
  }
}

TEST_F(ApplyDataTableTest, DocumentThereIsNoMemoryToApplyIsRefusedAndTheProcessGoesOn) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under a sanitizer";
  // One name of 16 MB: as wide text and in its statement it needs far more than the room.
  CDataTable huge;
  ASSERT_TRUE(huge.Parse(
      ("$crowds;id,integer,0;name,string,40;$1," + std::string(16 << 20, 'n') + ";$").c_str()));
  CDataTable small;
  ASSERT_TRUE(small.Parse(kWorkedExample));
  const int code = ExitCodeWithMemoryRoom(8 << 20, [&huge, &small] {
    ProcessDatabase().SetStatementObserver(nullptr);
    if (ApplyDataTable(huge)) return 1;
    if (!ApplyDataTable(small)) return 2;
    CRowset rowset;
    if (!rowset.Execute(L"SELECT id FROM teams")) return 3;
    return rowset.RowCount() == 1 ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

// A replacement whose insert fails is skipped whole: the stored row of its id stays as it was,
// and the rows after it are applied. The statements are the same as ever.
TEST_F(ApplyDataTableTest, ARowWhoseInsertFailsKeepsItsStoredRow) {
  Run({L"CREATE TABLE t ( id integer, n integer);", L"INSERT INTO t (id, n) VALUES (1, 10)",
       L"INSERT INTO t (id, n) VALUES (2, 20)"});
  EXPECT_EQ(Apply("$t;id,integer,0;n,integer,0;$1,abc;2,21;3,30;"),
            (Statements{
                L"ok SELECT * FROM t WHERE id=0;",
                L"ok SELECT id FROM t WHERE id=1",
                L"ok DELETE FROM t WHERE id=1",
                L"failed INSERT INTO t (id, n) VALUES (1, 'abc');",
                L"ok SELECT id FROM t WHERE id=2",
                L"ok DELETE FROM t WHERE id=2",
                L"ok INSERT INTO t (id, n) VALUES (2, 21);",
                L"ok SELECT id FROM t WHERE id=3",
                L"ok INSERT INTO t (id, n) VALUES (3, 30);",
            }));
  EXPECT_EQ(Stored(L"SELECT id, n FROM t ORDER BY id"),
            (std::vector<std::wstring>{L"1|10", L"2|21", L"3|30"}));
}

// A column that a server declares after the clients' tables were made reaches them: the stored
// rows hold nothing in it, the new rows their values, and the column holds to its type.
TEST_F(ApplyDataTableTest, AColumnTheStoredTableLacksIsAddedWithItsType) {
  Run({L"CREATE TABLE t ( id integer, a nvarchar(5));", L"INSERT INTO t (id, a) VALUES (1, 'z')",
       L"INSERT INTO t (id, a) VALUES (2, 'w')"});
  Apply(
      "$t;id,integer,0;a,string,5;city,string,4;founded,date,0;n,integer,0;$"
      "2,y,Oslo,1905-5-1,3;3,v,Rome,,;4,u,Lisbon,,;5,q,Bern,soon,;6,p,Linz,,x;");
  EXPECT_EQ(Stored(L"SELECT id, a, city, founded, n FROM t ORDER BY id"),
            (std::vector<std::wstring>{L"1|z|<null>|<null>|<null>", L"2|y|Oslo|1905-5-1|3",
                                       L"3|v|Rome||0"}));
  // The next document finds the columns there and adds nothing.
  EXPECT_EQ(Apply("$t;id,integer,0;CITY,string,4;$1,Graz;"),
            (Statements{L"ok SELECT * FROM t WHERE id=0;", L"ok SELECT id FROM t WHERE id=1",
                        L"ok DELETE FROM t WHERE id=1",
                        L"ok INSERT INTO t (id, CITY) VALUES (1, 'Graz');"}));
  EXPECT_EQ(Stored(L"SELECT id, city FROM t WHERE id=1"), (std::vector<std::wstring>{L"1|Graz"}));
}

// More columns than a table can hold could never be stored: the document is refused before a
// statement is written, however many it declares; one at the limit is applied.
TEST_F(ApplyDataTableTest, ADocumentOfMoreColumnsThanATableHoldsIsRefused) {
  const auto wide = [](int columns) {
    std::string document = "$wide;id,integer,0;_inactive,bool,0;";
    for (int column = 1; column < columns; ++column)
      document += "c" + std::to_string(column) + ",integer,0;";
    return document + "$1,0,2;$";
  };
  const int limit = ProcessDatabase().ColumnLimit();
  ASSERT_GT(limit, 0);
  for (const int columns : {limit + 1, 300000}) {
    SCOPED_TRACE(columns);
    CDataTable table;
    table.Parse(wide(columns).c_str());
    log_.clear();
    ApplyFailure failure{};
    EXPECT_FALSE(ApplyDataTable(table, &failure));
    EXPECT_EQ(failure, ApplyFailure::kRefused);
    EXPECT_EQ(log_, Statements{});
  }
  EXPECT_EQ(Apply(wide(limit).c_str()).size(), 4u);
  EXPECT_EQ(Stored(L"SELECT id, c1 FROM wide"), (std::vector<std::wstring>{L"1|2"}));
}

// An id past 32 bits is no other row's: read into range, 4294967297 would have deleted the
// stored row 2147483647, and applied twice would have stored it twice.
TEST_F(ApplyDataTableTest, AnIdOrNumberPastItsColumnsRangeIsThatRowsFailure) {
  Run({L"CREATE TABLE t ( id integer, a nvarchar(5));",
       L"INSERT INTO t (id, a) VALUES (2147483647, 'keep')",
       L"INSERT INTO t (id, a) VALUES (-2147483648, 'low')"});
  for (int time = 0; time < 2; ++time) {
    Apply("$t;id,integer,0;a,string,5;$4294967297,big;-4294967297,small;1,one;");
    EXPECT_EQ(Stored(L"SELECT id, a FROM t ORDER BY id"),
              (std::vector<std::wstring>{L"-2147483648|low", L"1|one", L"2147483647|keep"}));
  }
}

// A lock that is not given up within the busy wait is no refused row: the document ends there,
// nothing of it stays, and the caller learns that the database did not take it. The lock is
// met when the document's transaction begins, or, inside a caller's transaction that has not
// taken the write lock yet, at the document's first write.
TEST_F(ApplyDataTableTest, ALockNotGivenUpInTimeEndsTheDocumentWithNothingKept) {
  struct Case {
    const char* name;
    bool insideDeferredTransaction;
    Statements statements;
  };
  const std::vector<Case> cases = {
      {"at the beginning", false, {}},
      {"at the first write",
       true,
       {L"ok SELECT * FROM t WHERE id=0;", L"ok SELECT id FROM t WHERE id=1",
        L"failed DELETE FROM t WHERE id=1"}},
  };
  const ShortBusyWait shortWait;
  CDataTable table;
  table.Parse("$t;id,integer,0;n,integer,0;$1,11;2,20;$");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run({L"DROP TABLE IF EXISTS t", L"CREATE TABLE t ( id integer, n integer);",
         L"INSERT INTO t (id, n) VALUES (1, 10)"});
    CRowset caller;
    // A deferred transaction takes no lock before its first write.
    if (c.insideDeferredTransaction) {
      ASSERT_TRUE(caller.Execute(L"BEGIN"));
    }
    LockHolder holder(folder_.Wide("maindb.sdf"));
    ASSERT_TRUE(holder.Hold());
    log_.clear();
    ApplyFailure failure = ApplyFailure::kRefused;
    EXPECT_FALSE(ApplyDataTable(table, &failure));
    EXPECT_EQ(failure, ApplyFailure::kDatabaseUnavailable);
    EXPECT_EQ(log_, c.statements);
    if (c.insideDeferredTransaction) {
      EXPECT_TRUE(caller.Execute(L"COMMIT"));
    }
    holder.Release();
    EXPECT_EQ(Stored(L"SELECT id, n FROM t ORDER BY id"), std::vector<std::wstring>{L"1|10"});

    EXPECT_TRUE(ApplyDataTable(table)) << "once the lock is given up";
    EXPECT_EQ(Stored(L"SELECT id, n FROM t ORDER BY id"),
              (std::vector<std::wstring>{L"1|11", L"2|20"}));
  }
}

// A statement another thread runs on the connection while a document is being applied (a
// result the user saves on the game page, say) waits for the document's end: it sees all of
// the document, and its own change stays.
TEST_F(ApplyDataTableTest, AnotherThreadsStatementDuringTheApplyLandsAndStays) {
  Run({L"CREATE TABLE games ( id integer, result nvarchar(10));",
       L"INSERT INTO games (id, result) VALUES (1, '0:0')"});
  std::string bytes = "$teams;id,integer,0;name,string,40;$";
  const int rows = 3000;
  for (int id = 1; id <= rows; ++id)
    bytes += std::to_string(id) + ",Team " + std::to_string(id) + ";";
  CDataTable table;
  table.Parse(bytes.c_str());

  std::atomic<bool> inserting = false;
  ProcessDatabase().SetStatementObserver([&](std::wstring_view statement, bool) {
    if (statement.starts_with(L"INSERT")) inserting = true;
  });
  std::atomic<bool> applied = false;
  std::thread worker([&] { applied = ApplyDataTable(table); });
  while (!inserting)
    std::this_thread::yield();
  int seen = -1;
  bool saved = false;
  {
    CTransaction transaction;
    CRowset rowset;
    saved = rowset.Execute(L"UPDATE games SET result='2:0' WHERE id=1");
    if (rowset.Execute(L"SELECT COUNT(*) AS n FROM teams") && rowset.FirstRow() == S_OK)
      rowset.IntOf(L"n", seen);
    saved = transaction.Commit() && saved;
  }
  worker.join();
  ProcessDatabase().SetStatementObserver(nullptr);
  EXPECT_TRUE(applied);
  EXPECT_TRUE(saved);
  EXPECT_EQ(seen, rows) << "it ran inside the document's transaction";
  EXPECT_EQ(Stored(L"SELECT result FROM games"), std::vector<std::wstring>{L"2:0"});
  EXPECT_EQ(Stored(L"SELECT COUNT(*) FROM teams"), std::vector<std::wstring>{L"3000"});
}

// Inside a transaction of its caller the document becomes part of it, and goes with it.
TEST_F(ApplyDataTableTest, InsideTheCallersTransactionTheDocumentGoesWithIt) {
  CDataTable table;
  table.Parse("$t;id,integer,0;$1;2;$");
  {
    CTransaction caller;
    ASSERT_TRUE(caller.Active());
    EXPECT_TRUE(ApplyDataTable(table));
    EXPECT_EQ(Stored(L"SELECT id FROM t ORDER BY id"), (std::vector<std::wstring>{L"1", L"2"}));
  }
  EXPECT_EQ(Rows(L"SELECT id FROM t"), -1) << "rolled back with the caller's transaction";
}

}  // namespace
