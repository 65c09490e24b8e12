// Statements kept by their shapes: a statement run again with other literals gives what its text
// gives, whatever the literals are and whatever happened to the schema since it was compiled; the
// cache is bounded, and keeps only statements of its own connection.
#include "data/statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/data/scratch_database.h"

namespace {

class StatementCacheTest : public ProcessDatabaseTest {
 protected:
  // The first column of every row, as text, joined by commas; "failed: why" when it fails.
  static std::string Column(const std::wstring& sql, CDatabase& database = ProcessDatabase()) {
    CRowset rowset(database);
    if (!rowset.Execute(sql)) return "failed: " + platform::ToUtf8(rowset.LastError());
    std::string out;
    rowset.ForEachRow([&](int index) {
      if (index > 0) out += ',';
      out += platform::ToUtf8(rowset.IsNullAt(0) ? L"NULL" : rowset.TextAt(0));
    });
    return out;
  }

  static sqlite3_stmt* Compile(CDatabase& database, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(database.Handle(), sql, -1, &stmt, nullptr);
    return stmt;
  }
};

struct MeaningCase {
  const char* what;
  std::wstring statement;
  std::string rows;
};

TEST_F(StatementCacheTest, AStatementOfAKeptShapeMeansWhatItsTextMeans) {
  Run({L"CREATE TABLE t (id integer, n integer, name nvarchar(20), date datetime);",
       L"INSERT INTO t (id, n, name, date) VALUES (1, 5, '5', '2007-03-05 00:00:00'), "
       L"(2, 7, 'a_b', '2007-3-10'), (3, NULL, 'axb', NULL), (4, 10, 'x''y', '2007-04-01');"});
  // Each pair has one shape: the second runs the statement the first compiled and kept.
  const std::vector<MeaningCase> cases = {
      {"an integer", L"SELECT id FROM t WHERE n=5", "1"},
      {"another integer", L"SELECT id FROM t WHERE n=10", "4"},
      {"a text beside an integer column", L"SELECT id FROM t WHERE n='7'", "2"},
      {"a text beside a text column", L"SELECT id FROM t WHERE name='5'", "1"},
      {"an integer beside a text column", L"SELECT id FROM t WHERE name=5", "1"},
      {"a doubled quote", L"SELECT id FROM t WHERE name='x''y'", "4"},
      {"a date without leading zeros", L"SELECT id FROM t WHERE date='2007-3-5'", "1"},
      {"a date with them", L"SELECT id FROM t WHERE date='2007-03-10 00:00'", "2"},
      {"dates ordered by time", L"SELECT id FROM t WHERE date>'2007-3-9' ORDER BY date", "2,4"},
      {"from another day", L"SELECT id FROM t WHERE date>'2007-3-1' ORDER BY date", "1,2,4"},
      {"dateadd's unit", L"SELECT id FROM t WHERE date<dateadd(day,-25,'2007-4-1')", "1"},
      {"another unit", L"SELECT id FROM t WHERE date<dateadd(month,-1,'2007-5-1')", "1,2"},
      {"NULL stays NULL", L"SELECT id FROM t WHERE n IS NULL", "3"},
      {"a pattern with its underscore", L"SELECT id FROM t WHERE name LIKE 'a_b' ORDER BY id",
       "2,3"},
      {"another pattern", L"SELECT id FROM t WHERE name LIKE 'a\\_b' ESCAPE '\\'", "2"},
      {"a number that names a column", L"SELECT name, id FROM t WHERE id<3 ORDER BY 2 DESC",
       "a_b,5"},
      {"a limit", L"SELECT id FROM t WHERE id>0 ORDER BY id LIMIT 2", "1,2"},
      {"another limit", L"SELECT id FROM t WHERE id>0 ORDER BY id LIMIT 3", "1,2,3"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const MeaningCase& c : cases)
      EXPECT_EQ(Column(c.statement), c.rows) << c.what << ", round " << round;
  }
  // Result columns keep their literals and so their names.
  CRowset rowset;
  ASSERT_TRUE(rowset.Execute(L"SELECT 'x', 5 FROM t WHERE id=1"));
  EXPECT_EQ(rowset.ColumnName(0), L"'x'");
  EXPECT_EQ(rowset.ColumnName(1), L"5");
}

// The statements the connection holds compiled, by their text as SQLite has it.
std::vector<std::string> CompiledStatements(CDatabase& database = ProcessDatabase()) {
  std::vector<std::string> texts;
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(database.Handle(), nullptr); stmt != nullptr;
       stmt = sqlite3_next_stmt(database.Handle(), stmt)) {
    texts.emplace_back(sqlite3_sql(stmt));
  }
  return texts;
}

TEST_F(StatementCacheTest, AStatementMetAgainIsNotCompiledAgain) {
  Run({L"CREATE TABLE t (id integer, day integer, date datetime);",
       L"INSERT INTO t (id, day, date) VALUES (1, 3, '2007-3-5');"});
  const std::string shape = "SELECT day FROM t WHERE id=? AND date>dateadd('day',-?,?)";
  const std::size_t before = CompiledStatements().size();
  for (int id = 1; id <= 3; ++id) {
    Column(L"SELECT day FROM t WHERE id=" + std::to_wstring(id) +
           L" AND date>dateadd(day,-4,'2007-3-" + std::to_wstring(id) + L"')");
  }
  const std::vector<std::string> after = CompiledStatements();
  EXPECT_EQ(after.size(), before + 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), shape), 1);
  // A schema change of this connection lets them all go.
  Run({L"CREATE TABLE u (id integer);"});
  EXPECT_EQ(CompiledStatements(), std::vector<std::string>{});
}

TEST_F(StatementCacheTest, ChangesThroughAKeptShapeWriteEachTheirOwnValues) {
  Run({L"CREATE TABLE t (id integer, name nvarchar(3));"});
  for (int id = 1; id <= 3; ++id)
    Run({L"INSERT INTO t (id, name) VALUES (" + std::to_wstring(id) + L", 'n" +
         std::to_wstring(id) + L"')"});
  Run({L"UPDATE t SET name='up' WHERE id=2"});
  EXPECT_EQ(Column(L"SELECT name FROM t WHERE id>0 ORDER BY id"), "n1,up,n3");
  // A value the column refuses fails as its text does, and the next one is stored.
  EXPECT_EQ(Column(L"INSERT INTO t (id, name) VALUES (4, 'long')"),
            "failed: CHECK constraint failed: length(name) <= 3");
  EXPECT_EQ(Column(L"INSERT INTO t (id, name) VALUES (4, 'ok')"), "");
  EXPECT_EQ(Column(L"SELECT name FROM t WHERE id=4"), "ok");
}

TEST_F(StatementCacheTest, FailuresAreToldInTheWordsOfTheStatementsText) {
  Run({L"CREATE TABLE t (id integer);"});
  EXPECT_EQ(Column(L"SELECT id FROM nosuch WHERE id=1"), "failed: no such table: nosuch");
  EXPECT_EQ(Column(L"SELECT id FROM t WHERE id='a' 'b'"), "failed: near \"'b'\": syntax error");
  EXPECT_EQ(Column(L"SELECT id FROM t WHERE id=1; SELECT 2"), "failed: more than one statement");
}

TEST_F(StatementCacheTest, AKeptStatementFollowsSchemaChangesOfEitherConnection) {
  Run({L"CREATE TABLE t (id integer, a integer);", L"INSERT INTO t (id, a) VALUES (1, 10);"});
  CDatabase other;
  ASSERT_TRUE(other.Open(folder_.Wide("maindb.sdf")));
  EXPECT_EQ(Column(L"SELECT * FROM t WHERE id=1"), "1");
  // Another connection adds a column and puts the table's columns in another order.
  ASSERT_EQ(Column(L"DROP TABLE t", other), "");
  ASSERT_EQ(Column(L"CREATE TABLE t (a integer, id integer, b integer);", other), "");
  ASSERT_EQ(Column(L"INSERT INTO t (a, id, b) VALUES (20, 1, 30);", other), "");
  CRowset rowset;
  ASSERT_TRUE(rowset.Execute(L"SELECT * FROM t WHERE id=1"));
  ASSERT_EQ(rowset.ColumnCount(), 3);
  EXPECT_EQ(rowset.ColumnName(0), L"a");
  ASSERT_EQ(rowset.FirstRow(), S_OK);
  EXPECT_EQ(std::wstring(rowset.TextAt(0)), L"20");
  // This connection drops it: the statement fails as its text would.
  Run({L"DROP TABLE t"});
  EXPECT_EQ(Column(L"SELECT * FROM t WHERE id=1"), "failed: no such table: t");
}

TEST_F(StatementCacheTest, KeepsAtMostItsCapacityAndOnlyStatementsOfItsConnection) {
  CDatabase other;
  ASSERT_TRUE(other.Open(folder_.Wide("maindb.sdf")));
  StatementCache cache;
  cache.Attach(ProcessDatabase().Handle());
  for (std::size_t i = 0; i <= StatementCache::kCapacity; ++i) {
    const std::string sql = "SELECT " + std::to_string(i);
    cache.Give(sql, Compile(ProcessDatabase(), sql.c_str()));
  }
  // The least recently given back went; the others are there, once each.
  EXPECT_EQ(cache.Take("SELECT 0"), nullptr);
  sqlite3_stmt* kept = cache.Take("SELECT 1");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(cache.Take("SELECT 1"), nullptr);
  cache.Give("SELECT 1", kept);
  // A statement of another connection is not kept.
  cache.Give("SELECT 'other'", Compile(other, "SELECT 'other'"));
  EXPECT_EQ(cache.Take("SELECT 'other'"), nullptr);
  // Attached elsewhere, nothing of before is kept.
  cache.Attach(other.Handle());
  EXPECT_EQ(cache.Take("SELECT 1"), nullptr);
  cache.Attach(nullptr);
}

TEST_F(StatementCacheTest, ThreadsRunOneShapeAtOnceAndEachSeesItsOwnRows) {
  Run({L"CREATE TABLE t (id integer, n integer);"});
  for (int id = 1; id <= 8; ++id)
    Run({L"INSERT INTO t (id, n) VALUES (" + std::to_wstring(id) + L", " +
         std::to_wstring(id * 10) + L")"});
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        const int id = 1 + (i + t) % 8;
        if (Column(L"SELECT n FROM t WHERE id=" + std::to_wstring(id)) != std::to_string(id * 10))
          ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
