// Statements prepared once and run with bound values: a bound number literal is the value the
// literal has in a statement's text, a statement the engine refuses fails every run, a lock
// held elsewhere is told apart from the statement's own failure, and runs reach the observer
// only when reported.
#include "data/prepared_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/scratch_database.h"

namespace {

using PreparedStatementTest = ProcessDatabaseTest;

// One row per line: each value's type and exact value (reals with 17 significant digits).
std::vector<std::wstring> Values(const std::wstring& table) {
  CRowset rowset;
  std::vector<std::wstring> lines;
  EXPECT_TRUE(
      rowset.Execute(L"SELECT typeof(x) || ':' || CASE typeof(x) WHEN 'real' THEN "
                     L"printf('%!.17g', x) ELSE quote(x) END AS v FROM " +
                     table + L" ORDER BY k"));
  rowset.ForEachRow([&] { lines.emplace_back(rowset.TextOf(L"v")); });
  return lines;
}

// Into an untyped column and into columns of each kind the engine converts to, bound and
// written out must store the same: integers, integers past 64 bits, leading zeros, minus zero,
// fractions no double holds exactly.
TEST_F(PreparedStatementTest, ANumberLiteralBindsTheValueItHasInAStatementsText) {
  const std::vector<std::string> literals = {
      "0",
      "-0",
      "007",
      "-12",
      "123456789012345678",
      "1234567890123456789",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "99999999999999999999",
      "1.5",
      "-0.0",
      "1.0",
      "0.1000000000000000055511151231257827",
      "123456789012345678901234.5",
  };
  for (const wchar_t* type : {L"image", L"nvarchar", L"float", L"integer"}) {
    SCOPED_TRACE(platform::ToUtf8(type));
    Run({L"DROP TABLE IF EXISTS written", L"DROP TABLE IF EXISTS bound",
         L"CREATE TABLE written ( k integer, x " + std::wstring(type) + L")",
         L"CREATE TABLE bound ( k integer, x " + std::wstring(type) + L")"});
    CPreparedStatement insert;
    ASSERT_TRUE(insert.Prepare(L"INSERT INTO bound (k, x) VALUES (?1, ?2)"));
    for (std::size_t k = 0; k < literals.size(); ++k) {
      const std::wstring literal = platform::FromUtf8(literals[k]);
      CRowset written;
      const bool wrote = written.Execute(L"INSERT INTO written (k, x) VALUES (" +
                                         std::to_wstring(k) + L", " + literal + L")");
      insert.BindInteger(1, static_cast<long long>(k));
      ASSERT_TRUE(insert.BindNumberLiteral(2, literals[k])) << literals[k];
      EXPECT_EQ(insert.Run(), wrote) << literals[k];
    }
    EXPECT_EQ(Values(L"bound"), Values(L"written"));
  }
  CPreparedStatement any;
  ASSERT_TRUE(any.Prepare(L"SELECT ?1"));
  for (const char* notANumber : {"", "-", "1e5", "12a", "1) OR (1", "--1"}) {
    EXPECT_FALSE(any.BindNumberLiteral(1, notANumber)) << notANumber;
  }
}

TEST_F(PreparedStatementTest, RunsAgainWithNewValuesAndTellsWhetherAQueryGaveARow) {
  Run({L"CREATE TABLE t ( id integer, name nvarchar(3))"});
  CPreparedStatement insert;
  CPreparedStatement probe;
  ASSERT_TRUE(insert.Prepare(L"INSERT INTO t (id, name) VALUES (?1, ?2);"));
  ASSERT_TRUE(probe.Prepare(L"SELECT id FROM t WHERE id=?1"));
  insert.BindInteger(1, 1);
  insert.BindText(2, "abc");
  EXPECT_TRUE(insert.Run());
  insert.BindInteger(1, 2);
  insert.BindText(2, "abcd");
  EXPECT_FALSE(insert.Run()) << "the column's check still holds";
  EXPECT_FALSE(insert.FailedForLock());
  insert.BindNull(2);
  EXPECT_TRUE(insert.Run());
  for (const auto& [id, found] :
       std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, false}}) {
    probe.BindInteger(1, id);
    EXPECT_TRUE(probe.Run());
    EXPECT_EQ(probe.GaveRow(), found) << id;
  }
  EXPECT_EQ(Rows(L"SELECT id FROM t"), 2);
}

TEST_F(PreparedStatementTest, AStatementTheEngineRefusesFailsEveryRun) {
  for (const wchar_t* sql : {L"SELECT id FROM missing WHERE id=?1", L"INSERT INTO t () VALUES ()",
                             L"SELECT 1; SELECT 2", L"CREATE TABLE u ( id integer)"}) {
    SCOPED_TRACE(platform::ToUtf8(sql));
    CPreparedStatement statement;
    EXPECT_FALSE(statement.Prepare(sql));
    EXPECT_FALSE(statement.Prepared());
    for (int run = 0; run < 2; ++run) {
      EXPECT_FALSE(statement.Run());
      EXPECT_FALSE(statement.FailedForLock());
    }
  }
  EXPECT_EQ(Rows(L"SELECT * FROM u"), -1);
}

TEST_F(PreparedStatementTest, ALockHeldElsewhereIsToldApartFromTheStatementsOwnFailure) {
  Run({L"CREATE TABLE t ( id integer)"});
  const ShortBusyWait shortWait;
  CPreparedStatement insert;
  ASSERT_TRUE(insert.Prepare(L"INSERT INTO t (id) VALUES (?1)"));
  LockHolder holder(folder_.Wide("maindb.sdf"));
  ASSERT_TRUE(holder.Hold());
  insert.BindInteger(1, 1);
  EXPECT_FALSE(insert.Run());
  EXPECT_TRUE(insert.FailedForLock());
  holder.Release();
  EXPECT_TRUE(insert.Run()) << "once the lock is given up";
  EXPECT_FALSE(insert.FailedForLock());
}

TEST_F(PreparedStatementTest, RunsReachTheObserverOnlyWhenReported) {
  Run({L"CREATE TABLE t ( id integer)"});
  std::vector<std::wstring> seen;
  CPreparedStatement insert;
  ASSERT_TRUE(insert.Prepare(L"INSERT INTO t (id) VALUES (?1)"));
  EXPECT_FALSE(insert.Observed());
  ProcessDatabase().SetStatementObserver([&](std::wstring_view statement, bool ran) {
    seen.push_back((ran ? L"ok " : L"failed ") + std::wstring(statement));
  });
  EXPECT_TRUE(insert.Observed());
  insert.BindInteger(1, 5);
  const bool ran = insert.Run();
  insert.Report(L"INSERT INTO t (id) VALUES (5)", ran);
  ProcessDatabase().SetStatementObserver(nullptr);
  EXPECT_EQ(seen, std::vector<std::wstring>{L"ok INSERT INTO t (id) VALUES (5)"});
}

}  // namespace
