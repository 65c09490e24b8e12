// The database layer as the program uses it: statements in the program's dialect, results
// read by column name, and the engine behaviours the pages and the update rely on.
#include "data/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Apart from the program's settings table, the cases make small tables of their own, with just
// the columns (and the column types) that each case is about.
class DatabaseTest : public ::testing::Test {
 protected:
  // A failed assertion in SetUp makes GoogleTest skip the body of the case, so no case runs on a
  // database that did not open.
  void SetUp() override {
    ASSERT_TRUE(CDatabase::Create(path_));
    ASSERT_TRUE(db_.Open(path_));
  }

  // Runs statements that must succeed.
  void Run(const std::vector<std::wstring>& statements) {
    // The assertion below returns from this helper alone: statements after a failed one are
    // skipped, but the calling case goes on with its failure recorded.
    CRowset rs(db_);
    for (const auto& sql : statements)
      ASSERT_TRUE(rs.Execute(sql)) << platform::ToUtf8(sql);
  }

  // For statements whose refusal may be the expected outcome: it reports the result to the caller
  // and records no failure itself.
  bool Runs(const std::wstring& sql) {
    CRowset rs(db_);
    return rs.Execute(sql);
  }

  // The values of one column, row by row, as texts.
  std::vector<std::wstring> Column(const std::wstring& sql, const std::wstring& name) {
    CRowset rs(db_);
    std::vector<std::wstring> values;
    EXPECT_TRUE(rs.Execute(sql)) << platform::ToUtf8(sql);
    // The end of the rows is a success code, so a test for negative values alone would not stop
    // the loop. A negative code means that no result is held.
    for (HRESULT s = rs.FirstRow(); s != DB_S_ENDOFROWSET && s >= 0; s = rs.NextRow()) {
      const wchar_t* text = rs.TextOf(name);
      // An SQL NULL reads as empty text. A null pointer means that the result has no column of
      // this name, so the marker shows a misspelt name in the comparison.
      values.push_back(text == nullptr ? L"<null>" : text);
    }
    return values;
  }

  // Seven games whose id equals their day, with dates written in mixed forms. Games 3 and 4 share
  // 5 March and games 6 and 7 share 17 March, each pair differing only in the time; game 5 lies a
  // century earlier. The expected lists in the cases depend on these values.
  void MakeGames() {
    Run(
        {L"CREATE TABLE games ( id integer, league integer, season integer, day integer, date "
         L"datetime);",
         L"INSERT INTO games (id, league, season, day, date) VALUES (1, 1, 2007, 1, '2007-03-01 "
         L"15:30:00');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (2, 1, 2007, 2, '2007-3-4');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (3, 1, 2007, 3, '2007-3-5');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (4, 1, 2007, 4, '2007-03-05 "
         L"20:45');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (5, 1, 2007, 5, '1905-05-01');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (6, 1, 2007, 6, '2007-3-17');",
         L"INSERT INTO games (id, league, season, day, date) VALUES (7, 1, 2007, 7, '2007-03-17 "
         L"15:30:00');"});
  }

  TempFolder folder_;
  // The order of these members matters: the path is built from folder_, and db_, declared last, is
  // destroyed first, so the connection ends before the folder object does.
  std::wstring path_ = folder_.Wide("maindb.sdf");
  CDatabase db_;
};

// The unit, such as day, is also the name of a column in games, so it must be read as a keyword
// inside the date functions and as a column elsewhere.
TEST_F(DatabaseTest, DateFunctionsTakeTheUnitAsAKeywordEvenBesideADayColumn) {
  MakeGames();
  struct Case {
    std::wstring expression;
    std::wstring expected;
  };
  // A month step keeps the day where it can and otherwise takes the last day of the month: 31
  // March less one month is 28 February in 2007 and 29 February in 2008. Thirteen months from 15
  // December 2006 pass December 2007 and end on 15 January 2008. A time of day is kept, and a date
  // without one counts as midnight.
  const std::vector<Case> cases = {
      {L"dateadd(day,-4,'2007-3-5')", L"2007-03-01 00:00:00"},
      {L"dateadd(day,60,'2007-3-5')", L"2007-05-04 00:00:00"},
      {L"dateadd(month,-1,'2007-3-5')", L"2007-02-05 00:00:00"},
      {L"dateadd(month,-1,'2007-3-31')", L"2007-02-28 00:00:00"},
      {L"dateadd(month,-1,'2008-3-31')", L"2008-02-29 00:00:00"},
      {L"dateadd(month,1,'2007-1-31 18:15')", L"2007-02-28 18:15:00"},
      {L"dateadd(month,13,'2006-12-15')", L"2008-01-15 00:00:00"},
      {L"dateadd(DAY, 1, '2007-12-31')", L"2008-01-01 00:00:00"},
      {L"DATEPART(month,date)", L"3"},
      {L"DATEPART(day,date)", L"17"},
      {L"DATEPART(year,date)", L"2007"},
  };
  for (const auto& c : cases) {
    // Selecting the plain column day beside the expression puts both meanings of the word into one
    // statement. Game 7 is dated 17 March 2007, hence 3, 17 and 2007 for the three parts.
    const auto values =
        Column(L"SELECT " + c.expression + L" AS v, day FROM games WHERE id=7", L"v");
    ASSERT_EQ(values.size(), 1u) << platform::ToUtf8(c.expression);
    EXPECT_EQ(values[0], c.expected) << platform::ToUtf8(c.expression);
  }
  // The alias "day" of a DATEPART does not hide the column in WHERE.
  EXPECT_EQ(
      Column(L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day FROM games "
             L"WHERE league=1 AND season=2007 AND day=6 ORDER BY date ASC",
             L"day"),
      std::vector<std::wstring>{L"17"});
}

// Comparing the texts would fail here: '2007-3-4' sorts after '2007-03-05 20:45' by its
// characters, because '3' follows '0', although it is the earlier day.
TEST_F(DatabaseTest, DatetimesCompareAndSortByTimeWhateverTheirWrittenForm) {
  MakeGames();
  // From midnight four days before 2007-3-5 up to midnight of 2007-3-5: the game at 20:45 on
  // the 5th is later than midnight and stays out.
  EXPECT_EQ(Column(L"SELECT day FROM games WHERE league=1 AND season=2007 AND "
                   L"date>=dateadd(day,-4,'2007-3-5') "
                   L"AND date <='2007-3-5' ORDER BY date DESC",
                   L"day"),
            (std::vector<std::wstring>{L"3", L"2", L"1"}));
  EXPECT_EQ(Column(L"SELECT id FROM games ORDER BY date ASC", L"id"),
            (std::vector<std::wstring>{L"5", L"1", L"2", L"3", L"4", L"6", L"7"}));
  // A date without a time equals midnight in the full form, so game 6 matches and game 7, at 15:30
  // on the same day, does not.
  EXPECT_EQ(Column(L"SELECT id FROM games WHERE date='2007-03-17 00:00:00'", L"id"),
            std::vector<std::wstring>{L"6"});
  EXPECT_EQ(Column(L"SELECT id FROM games WHERE date>'2007-3-17 12:00'", L"id"),
            std::vector<std::wstring>{L"7"});
  // The literal is the left operand here, so the dates' order has to apply whichever side the
  // column stands on.
  EXPECT_EQ(Column(L"SELECT id FROM games WHERE '1906-1-1' > date", L"id"),
            std::vector<std::wstring>{L"5"});
}

// Points in time a fraction of a second apart are as far apart as the fraction says, whatever
// the number of its digits; the same point written two ways is one point.
TEST_F(DatabaseTest, DatetimesThatDifferOnlyInFractionsCompareByTheFraction) {
  Run({L"CREATE TABLE moments ( first datetime, second datetime, label integer)"});
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* order;  // of first against second: "<", "=" or ">"
  };
  // The pair .1 and .09 fails if the digits are read as whole numbers, since 1 is less than 9. The
  // last two pairs need all nine digits to be kept.
  const std::vector<Case> cases = {
      {L"2007-3-5 10:00:00.250", L"2007-3-5 10:00:00.500", L"<"},
      {L"2007-3-5 10:00:00.5", L"2007-03-05 10:00:00.500", L"="},
      {L"2007-3-5 10:00:00", L"2007-3-5 10:00:00.000", L"="},
      {L"2007-3-5 10:00", L"2007-3-5 10:00:00.001", L"<"},
      {L"2007-3-5 10:00:00.999", L"2007-3-5 10:00:01", L"<"},
      {L"2007-3-5 10:00:00.1", L"2007-3-5 10:00:00.09", L">"},
      {L"2007-3-5 10:00:00.000000001", L"2007-3-5 10:00:00", L">"},
      {L"2007-3-5 10:00:00.123456789", L"2007-3-5 10:00:00.123456788", L">"},
  };
  // Gives the sign expected once the two columns are swapped; "=" stays as it is.
  const auto reversed = [](const std::wstring& order) {
    return order == L"<" ? L">" : (order == L">" ? L"<" : L"=");
  };
  // If none of the three comparisons held, CASE would give NULL, which reads as empty text and so
  // matches no expected sign.
  const std::wstring query =
      L"SELECT CASE WHEN first < second THEN '<' WHEN first = second THEN '=' "
      L"WHEN first > second THEN '>' END AS o FROM moments";
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(std::wstring(c.first) + L" against " + c.second));
    Run({L"DELETE FROM moments", L"INSERT INTO moments (first, second) VALUES ('" +
                                     std::wstring(c.first) + L"', '" + c.second + L"')"});
    EXPECT_EQ(Column(query, L"o"), std::vector<std::wstring>{c.order});
    // SQL takes the right-hand sides of an UPDATE from the row as it was, so this one statement
    // swaps the two values and each pair is also compared the other way round.
    Run({L"UPDATE moments SET first=second, second=first"});
    EXPECT_EQ(Column(query, L"o"), std::vector<std::wstring>{reversed(c.order)});
  }
  // Sorting and equality in WHERE use the same order.
  Run({L"DELETE FROM moments",
       L"INSERT INTO moments (first, label) VALUES ('2007-3-5 10:00:00.5', 3)",
       L"INSERT INTO moments (first, label) VALUES ('2007-3-5 10:00:00.25', 2)",
       L"INSERT INTO moments (first, label) VALUES ('2007-3-5 10:00:00.75', 4)",
       L"INSERT INTO moments (first, label) VALUES ('2007-3-5 10:00', 1)"});
  // The rows went in as 3, 2, 4, 1, so the order of insertion cannot pass for a sorted one. The
  // time written without seconds comes first, as 10:00:00 with no fraction.
  EXPECT_EQ(Column(L"SELECT label FROM moments ORDER BY first", L"label"),
            (std::vector<std::wstring>{L"1", L"2", L"3", L"4"}));
  EXPECT_EQ(Column(L"SELECT label FROM moments WHERE first='2007-03-05 10:00:00.500'", L"label"),
            std::vector<std::wstring>{L"3"});
}

// Dates in the form the engine stores them are compared by their bytes; that must give the order
// and the equality that reading them gives, and a text of that shape that names no real moment
// is still no date.
TEST_F(DatabaseTest, DatetimesInTheStoredFormCompareAsTheirMoments) {
  // Texts, compared by the dates' collation: stored as written, past a datetime column's checks,
  // which refuse what is no date.
  Run({L"CREATE TABLE moments ( first nvarchar(40), second nvarchar(40))"});
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* order;  // of first against second: "<", "=" or ">"
  };
  // The pairs cover both stored forms, one stored form against a freely written one, and texts
  // that name no moment. By bytes 2007-02-30 would come before 2099-01-01, but it is no date and
  // so sorts after it. With 2007-02-30 and 2007-02-31 neither is a date, so the bytes decide and
  // '0' comes before '1'.
  const std::vector<Case> cases = {
      {L"2007-03-05 10:00:00", L"2007-03-05 10:00:00", L"="},
      {L"2007-03-05 10:00:00", L"2007-03-05 10:00:01", L"<"},
      {L"2007-12-31 23:59:59", L"2008-01-01 00:00:00", L"<"},
      {L"0999-12-31 23:59:59", L"1000-01-01 00:00:00", L"<"},
      {L"2007-03-05 10:00:00", L"2007-3-5 10:00", L"="},
      {L"2007-03-05 10:00:00", L"2007-3-5 9:59:59", L">"},
      {L"2007-03-05 10:00:00", L"2007-03-05 10:00:00.001", L"<"},
      // Not dates, though shaped like them: after every date, then byte by byte.
      {L"2007-02-30 10:00:00", L"2099-01-01 00:00:00", L">"},
      {L"2007-13-01 00:00:00", L"2007-12-31 00:00:00", L">"},
      {L"2007-01-01 24:00:00", L"2007-01-02 00:00:00", L">"},
      {L"0000-01-01 00:00:00", L"0001-01-01 00:00:00", L">"},
      {L"2007-02-30 10:00:00", L"2007-02-31 10:00:00", L"<"},
  };
  // An nvarchar column does not bring the dates' collation with it, so each comparison names it.
  // SQLite applies a collation written on one operand to the whole comparison.
  const std::wstring query =
      L"SELECT CASE WHEN first COLLATE sl_datetime < second THEN '<' WHEN first COLLATE "
      L"sl_datetime = second THEN '=' WHEN first COLLATE sl_datetime > second THEN '>' END AS o "
      L"FROM moments";
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(std::wstring(c.first) + L" against " + c.second));
    Run({L"DELETE FROM moments", L"INSERT INTO moments (first, second) VALUES ('" +
                                     std::wstring(c.first) + L"', '" + c.second + L"')"});
    EXPECT_EQ(Column(query, L"o"), std::vector<std::wstring>{c.order});
  }
}

TEST_F(DatabaseTest, ColumnTypesAreEnforced) {
  Run({program_tables::kSettings,
       L"CREATE TABLE t ( id integer, score float, flag bit, born datetime, label nvarchar(5))"});
  struct Case {
    std::wstring statement;
    bool runs;
  };
  // The cases run in this order on the same tables. The first insert makes the row that both
  // updates need, because an UPDATE that matches no row would succeed even with a value that is
  // too long. The last CREATE TABLE u can run only if the refused ones before it left no table u.
  const std::vector<Case> cases = {
      {L"INSERT INTO settings (name,value) VALUES ('lastchange','" + std::wstring(255, L'x') +
           L"');",
       true},
      {L"INSERT INTO settings (name,value) VALUES ('lastchange','" + std::wstring(256, L'x') +
           L"');",
       false},
      {L"UPDATE settings SET value='" + std::wstring(256, L'y') + L"' WHERE name='lastchange'",
       false},
      {L"UPDATE settings SET value='" + std::wstring(255, L'y') + L"' WHERE name='lastchange'",
       true},
      {L"INSERT INTO t (id, label) VALUES (1, 'abcde')", true},
      {L"INSERT INTO t (id, label) VALUES (2, 'abcdef')", false},
      {L"INSERT INTO t (id, label) VALUES (3, 'äöüßé')", true},  // characters, not bytes
      {L"INSERT INTO t (id, label) VALUES (14, 'äöüßéa')", false},
      {L"INSERT INTO t (id, label) VALUES (15, "
       L"'\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600')",  // four bytes each
       true},
      {L"INSERT INTO t (id) VALUES ('12a')", false},
      {L"INSERT INTO t (id) VALUES ('12')", true},
      {L"INSERT INTO t (id) VALUES (1.5)", false},
      {L"INSERT INTO t (id, score) VALUES (4, 1.5)", true},
      {L"INSERT INTO t (id, score) VALUES (5, 'fast')", false},
      {L"INSERT INTO t (id, flag) VALUES (6, 1)", true},
      {L"INSERT INTO t (id, flag) VALUES (7, 'yes')", false},
      {L"INSERT INTO t (id, born) VALUES (8, '1905-05-01')", true},
      {L"INSERT INTO t (id, born) VALUES (9, NULL)", true},
      {L"INSERT INTO t (id, born) VALUES (10, 'soon')", false},
      {L"INSERT INTO t (id, born) VALUES (13, '')", true},  // an unknown date
      {L"INSERT INTO t (id, born) VALUES (11, '2007-2-30')", false},
      {L"CREATE TABLE u ( id integer, name );", false},
      {L"CREATE TABLE u ( id integer, name NOT NULL );", false},
      {L"CREATE TABLE u ( );", false},
      {L"CREATE TABLE u ( id integer, );", false},
      {L"CREATE TABLE u ( id widget );", false},
      {L"CREATE TABLE u ( id integer(4), name nvarchar(40), founded datetime);", true},
  };
  // A failure does not stop the loop, so one run lists each statement that behaved otherwise than
  // expected.
  for (const auto& c : cases)
    EXPECT_EQ(Runs(c.statement), c.runs) << platform::ToUtf8(c.statement);
  CRowset rs(db_);
  // Row 13 was stored with an unknown date, and that reads back as 1 January 1900. A NULL date is
  // different: it reads as year 0, as the case on static results shows.
  ASSERT_TRUE(rs.Execute(L"SELECT born FROM t WHERE id=13"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  DBTIMESTAMP born;
  ASSERT_TRUE(rs.TimestampOf(L"born", born));
  EXPECT_EQ(born.year, 1900);
  EXPECT_EQ(born.month, 1);
  EXPECT_EQ(born.day, 1);
  // A refused CREATE TABLE leaves no table behind.
  EXPECT_EQ(Column(L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", L"name"),
            (std::vector<std::wstring>{L"settings", L"t", L"u"}));
}

TEST_F(DatabaseTest, ProbesFailForAMissingTableOrColumn) {
  // Fails because there is no settings table yet; the same statement fails again below because the
  // table, once made, has no id column.
  EXPECT_FALSE(Runs(L"SELECT * FROM settings WHERE id=0;"));
  Run({program_tables::kSettings});
  EXPECT_FALSE(Runs(L"SELECT * FROM settings WHERE id=0;"));
  // SQLite can take an unknown name in double quotes for a text literal, and the statement would
  // then run. The probe has to fail in this form too.
  EXPECT_FALSE(Runs(L"SELECT * FROM settings WHERE \"id\"=0;"));
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40))"});
  // The table is still empty: a probe succeeds when its table and columns exist, whether or not a
  // row matches.
  EXPECT_TRUE(Runs(L"SELECT * FROM teams WHERE id=0;"));
  EXPECT_FALSE(Runs(L"SELECT nickname FROM teams"));
}

// A page asks again and again for a table only some databases hold; the refusal is told the
// same each time, and once the table is made, by another connection or this one, the same
// statements run.
TEST_F(DatabaseTest, AMissingTableIsToldEachTimeUntilItIsMade) {
  // Gives the row count if the statement ran and the engine's message if not, so one text
  // comparison tells "ran without rows" from "refused".
  const auto ask = [this](int season) {
    CRowset rs(db_);
    const bool ran =
        rs.Execute(L"SELECT points FROM deductions WHERE season=" + std::to_wstring(season));
    return ran ? L"ran " + std::to_wstring(rs.RowCount()) : rs.LastError();
  };
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ask(2024), L"no such table: deductions");

  // The table is made through a second connection to the same file, so db_ has to notice a change
  // that it did not make itself.
  CDatabase other;
  ASSERT_TRUE(other.Open(path_));
  CRowset rs(other);
  ASSERT_TRUE(rs.Execute(L"CREATE TABLE deductions ( season integer, points integer)"));
  ASSERT_TRUE(rs.Execute(L"INSERT INTO deductions (season, points) VALUES (2024, 8)"));
  // The one row belongs to season 2024, so asking for 2025 runs as well but finds nothing.
  EXPECT_EQ(ask(2024), L"ran 1");
  EXPECT_EQ(ask(2025), L"ran 0");

  // The same statement has just run on db_. After the drop it must be refused again with the same
  // message, not answered from the earlier success.
  ASSERT_TRUE(rs.Execute(L"DROP TABLE deductions"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ask(2024), L"no such table: deductions");
  // This time db_ makes the table itself, which must end the refusals just as the other
  // connection's change did.
  Run({L"CREATE TABLE deductions ( season integer, points integer)",
       L"INSERT INTO deductions (season, points) VALUES (2025, 2)"});
  EXPECT_EQ(ask(2025), L"ran 1");
}

TEST_F(DatabaseTest, OneStatementWithOrWithoutClosingSemicolon) {
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40))",
       L"INSERT INTO teams (id, name) VALUES (1, 'A');",
       L"INSERT INTO teams (id, name) VALUES (2, 'B') ;  -- trailing note", L"SELECT id FROM teams",
       L"SELECT id FROM teams;"});
  CRowset rs(db_);
  // Neither half may take effect: the names read below are still A and B, without the C of the
  // first half or the deletion of the second.
  EXPECT_FALSE(rs.Execute(L"INSERT INTO teams (id, name) VALUES (3, 'C'); DELETE FROM teams"));
  EXPECT_EQ(rs.LastError(), L"more than one statement");
  ASSERT_TRUE(rs.Execute(L"SELECT id FROM teams"));
  // A statement that runs clears the message left in the same rowset by the one that failed.
  EXPECT_EQ(rs.LastError(), L"");
  EXPECT_EQ(Column(L"SELECT name FROM teams ORDER BY id", L"name"),
            (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_FALSE(Runs(L""));
  EXPECT_FALSE(Runs(L"this is not sql"));
}

TEST_F(DatabaseTest, ResultColumnsAreNamedAsTheProgramReadsThem) {
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40), stadium integer)",
       L"CREATE TABLE stadiums ( id integer, name nvarchar(40))",
       L"CREATE TABLE goals ( id integer, player integer, league integer)",
       L"CREATE TABLE translations ( english nvarchar(50), german nvarchar(50))",
       L"INSERT INTO teams (id, name, stadium) VALUES (1, 'Nordstadt', 5)",
       L"INSERT INTO stadiums (id, name) VALUES (5, 'Arena')",
       L"INSERT INTO goals (id, player, league) VALUES (1, 9, 1)",
       L"INSERT INTO goals (id, player, league) VALUES (2, 9, 1)",
       L"INSERT INTO translations (english, german) VALUES ('Games', 'Spiele')"});
  CRowset rs(db_);
  // A column selected as teams.name is read by its bare name, so the stadium's name needs an alias
  // to be reachable beside it.
  ASSERT_TRUE(rs.Execute(
      L"SELECT teams.id, teams.name, teams.stadium, stadiums.name AS stadiumname FROM teams, "
      L"stadiums WHERE stadiums.id=teams.stadium ORDER BY teams.name ASC"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"name"), L"Nordstadt");
  EXPECT_STREQ(rs.TextOf(L"stadiumname"), L"Arena");
  // Names are matched letter for letter, unlike in SQL itself, so "Name" does not find the column
  // name.
  EXPECT_EQ(rs.TextOf(L"Name"), nullptr);
  int out = -1;
  // A failed read leaves the caller's variable alone: out keeps its -1.
  EXPECT_FALSE(rs.IntOf(L"ID", out));
  EXPECT_EQ(out, -1);
  ASSERT_TRUE(rs.IntOf(L"stadium", out));
  EXPECT_EQ(out, 5);

  // Two columns of one name: the first wins.
  ASSERT_TRUE(rs.Execute(L"SELECT stadiums.name, teams.name FROM teams, stadiums"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"name"), L"Arena");

  // Both goals belong to player 9 and fall into one group, so the counted column, reached by its
  // alias, holds 2.
  ASSERT_TRUE(
      rs.Execute(L"SELECT COUNT(id) AS ngoals, player FROM goals WHERE league=1 GROUP BY player "
                 L"ORDER BY ngoals DESC"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  ASSERT_TRUE(rs.IntOf(L"ngoals", out));
  EXPECT_EQ(out, 2);

  // The language "english" selects its column twice, once under the alias.
  ASSERT_TRUE(rs.Execute(L"SELECT english AS word, english FROM translations;"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"word"), L"Games");
  EXPECT_STREQ(rs.TextOf(L"english"), L"Games");
}

TEST_F(DatabaseTest, ResultsAreStaticAndWholeOnceExecuted) {
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40), founded datetime)",
       L"INSERT INTO teams (id, name, founded) VALUES (1, 'A', '1905-05-01')",
       L"INSERT INTO teams (id, name, founded) VALUES (2, NULL, NULL)",
       L"INSERT INTO teams (id, name) VALUES (3, 'C')"});
  CRowset outer(db_);
  ASSERT_TRUE(outer.Execute(L"SELECT id, name, founded FROM teams ORDER BY id"));
  // The count is known before a row has been asked for, because Execute has already fetched the
  // whole result.
  EXPECT_EQ(outer.RowCount(), 3u);
  // Rows added while the result is held do not show in it.
  Run({L"INSERT INTO teams (id, name) VALUES (4, 'D')"});
  std::vector<std::wstring> seen;
  for (HRESULT s = outer.FirstRow(); s == S_OK; s = outer.NextRow()) {
    int id = 0;
    ASSERT_TRUE(outer.IntOf(L"id", id));
    CRowset inner(db_);  // a second result open at the same time
    ASSERT_TRUE(inner.Execute(L"SELECT name FROM teams WHERE id=" + std::to_wstring(id)));
    ASSERT_EQ(inner.FirstRow(), S_OK);
    seen.push_back(inner.TextOf(L"name"));
  }
  // Row 2 has a NULL name, which reads as empty text, and the row D added after Execute is
  // missing.
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"A", L"", L"C"}));
  // Asking again past the end gives the same answer and does not start over; only FirstRow does
  // that, below.
  EXPECT_EQ(outer.NextRow(), DB_S_ENDOFROWSET);
  EXPECT_EQ(outer.TextOf(L"name"), nullptr);  // no current row

  ASSERT_EQ(outer.FirstRow(), S_OK);  // restart after the end
  DBTIMESTAMP founded;
  ASSERT_TRUE(outer.TimestampOf(L"founded", founded));
  EXPECT_EQ(founded.year, 1905);
  EXPECT_EQ(founded.month, 5);
  EXPECT_EQ(founded.day, 1);
  ASSERT_EQ(outer.NextRow(), S_OK);  // the row with NULLs
  EXPECT_STREQ(outer.TextOf(L"name"), L"");
  // Starts at 7 so that the 0 below proves that the read wrote it. A NULL counts as a successful
  // read of zero, unlike a column that is not there.
  int number = 7;
  ASSERT_TRUE(outer.IntOf(L"founded", number));
  EXPECT_EQ(number, 0);
  ASSERT_TRUE(outer.TimestampOf(L"founded", founded));
  EXPECT_EQ(founded.year, 0);
  EXPECT_EQ(founded.month, 0);

  // A query without rows still holds a result: FirstRow reports the end. The UPDATE below holds
  // none, and there FirstRow gives a negative code.
  ASSERT_TRUE(outer.Execute(L"SELECT id FROM teams WHERE id=99"));
  EXPECT_EQ(outer.RowCount(), 0u);
  EXPECT_EQ(outer.FirstRow(), DB_S_ENDOFROWSET);

  ASSERT_TRUE(outer.Execute(L"UPDATE teams SET name='Z' WHERE id=1"));
  EXPECT_EQ(outer.RowCount(), 0u);
  EXPECT_EQ(outer.TextOf(L"name"), nullptr);
  EXPECT_LT(outer.FirstRow(), 0);

  // A failed statement also gives up the previous result, so the counts and reads that follow find
  // nothing of it, and the message names the unknown column.
  EXPECT_FALSE(outer.Execute(L"SELECT nickname FROM teams"));
  EXPECT_NE(outer.LastError().find(L"nickname"), std::wstring::npos);
  EXPECT_EQ(outer.RowCount(), 0u);
  EXPECT_LT(outer.FirstRow(), 0);
  EXPECT_LT(outer.NextRow(), 0);
  EXPECT_FALSE(outer.IntOf(L"id", number));
  EXPECT_FALSE(outer.TimestampOf(L"founded", founded));
}

// Each value reads back as stored whatever its length and its letters, numbers as their text
// too; a text read stays valid while others are read; columns are found by name in any order,
// the first of a name winning.
TEST_F(DatabaseTest, ValuesReadBackAsStoredInAnyOrderOfTheirColumns) {
  Run({L"CREATE TABLE t (id integer, name nvarchar(60), score float)"});
  const std::vector<std::wstring> names = {
      L"",
      L"Bayern",
      L"Dortmund",                       // eight characters
      L"Borussia M\u00f6nchengladbach",  // beyond ASCII past the first eight
      L"\u00dcrd\u00fcngen 05",          // beyond ASCII among the first eight
      L"1. FC K\u00f6ln",
      L"FC \U0001F600 United",  // four bytes in UTF-8
  };
  // Row i gets the score i.5, for instance 2.5 for row 2. A half is exact in binary, so the text
  // read back has no stray digits.
  for (std::size_t i = 0; i < names.size(); ++i) {
    CRowset insert(db_);
    ASSERT_TRUE(insert.Execute(L"INSERT INTO t (id, name, score) VALUES (" + std::to_wstring(i) +
                               L", '" + names[i] + L"', " + std::to_wstring(i) + L".5)"));
  }
  CRowset rs(db_);
  // The name id occurs twice, and the second one holds the negated value, so taking the wrong
  // column would show from row 1 on. ORDER BY says t.id because a plain id could also mean the
  // alias.
  ASSERT_TRUE(rs.Execute(L"SELECT id, name, score, -id AS id, name AS label FROM t ORDER BY t.id"));
  std::size_t row = 0;
  rs.ForEachRow([&] {
    SCOPED_TRACE(row);
    // These two pointers are taken first and compared near the end, after other columns have been
    // read, to show that later reads leave them valid.
    const wchar_t* label = rs.TextOf(L"label");
    const wchar_t* id = rs.TextOf(L"id");
    EXPECT_EQ(rs.TextOf(L"score"), std::to_wstring(row) + L".5");
    EXPECT_EQ(rs.TextViewOf(L"name"), std::optional<std::wstring_view>(names[row]));
    int number = -1;
    EXPECT_TRUE(rs.IntOf(L"id", number));
    EXPECT_EQ(number, static_cast<int>(row)) << "the first column of a name";
    EXPECT_EQ(id, std::to_wstring(row));
    // Both sides are pointers, so this compares addresses and not letters: the second read must
    // hand out the same text.
    EXPECT_EQ(rs.TextOf(L"id"), id) << "a number's text is written once";
    EXPECT_EQ(label, names[row]);
    EXPECT_EQ(rs.TextViewOf(L"nickname"), std::nullopt);
    ++row;
  });
  // Without this a walk that visited no row would pass, since the checks stand inside the visit.
  EXPECT_EQ(row, names.size());
}

TEST_F(DatabaseTest, ForEachRowVisitsEveryRowInOrderAndStopsWhereTheVisitAsks) {
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40))",
       L"INSERT INTO teams (id, name) VALUES (1, 'A')",
       L"INSERT INTO teams (id, name) VALUES (2, 'B')",
       L"INSERT INTO teams (id, name) VALUES (3, 'C')"});
  CRowset rs(db_);
  // The visit goes on while it returns true. With stopAt 2, index 0 gives 1 != 2 and continues,
  // and index 1 gives 2 != 2, which is false and stops after B. With 0 the walk never stops early,
  // since index + 1 is at least 1.
  const auto names = [&rs](int stopAt) {
    std::wstring seen;
    rs.ForEachRow([&](int index) {
      seen += std::to_wstring(index) + rs.TextOf(L"name");
      return index + 1 != stopAt;
    });
    return seen;
  };
  ASSERT_TRUE(rs.Execute(L"SELECT name FROM teams ORDER BY id"));
  EXPECT_EQ(names(0), L"0A1B2C");
  EXPECT_EQ(rs.TextOf(L"name"), nullptr) << "a whole walk leaves no row current";
  // The statement is not run again: each walk starts from the first row of the result held.
  EXPECT_EQ(names(2), L"0A1B");
  EXPECT_STREQ(rs.TextOf(L"name"), L"B") << "a stopped walk leaves its last row current";

  int visits = 0;
  rs.ForEachRow([&] { ++visits; });
  EXPECT_EQ(visits, 3) << "a visit without an index";
  ASSERT_TRUE(rs.Execute(L"SELECT name FROM teams WHERE id=99"));
  EXPECT_EQ(names(0), L"") << "no rows";
  ASSERT_TRUE(rs.Execute(L"UPDATE teams SET name='Z' WHERE id=1"));
  // ForEachRow itself returns no status, so an empty result, a statement without a result and a
  // failed statement look alike here: the visit is not called.
  EXPECT_EQ(names(0), L"") << "no result held";
  EXPECT_FALSE(rs.Execute(L"SELECT nickname FROM teams"));
  EXPECT_EQ(names(0), L"") << "a statement that failed";
}

TEST_F(DatabaseTest, TwoThreadsRunStatementsAtOnceAndSeeWholeResults) {
  Run({L"CREATE TABLE tables ( id integer, team integer, points integer)"});
  constexpr int kRows = 400;
  // The writer has a rowset of its own and shares only the connection. Ids rise one by one and
  // points equals id, so what has been written at a given moment is a run from 1 without gaps.
  std::thread writer([&] {
    CRowset rs(db_);
    for (int i = 1; i <= kRows; ++i) {
      rs.Execute(L"INSERT INTO tables (id, team, points) VALUES (" + std::to_wstring(i) + L", 1, " +
                 std::to_wstring(i) + L")");
    }
  });
  // Each result is a consistent snapshot: its rows are the ids 1..n without a gap.
  bool torn = false;
  for (int round = 0; round < 200 && !torn; ++round) {
    CRowset rs(db_);
    if (!rs.Execute(L"SELECT id, points FROM tables ORDER BY id")) continue;
    int expected = 1;
    for (HRESULT s = rs.FirstRow(); s == S_OK; s = rs.NextRow(), ++expected) {
      int id = 0;
      int points = 0;
      rs.IntOf(L"id", id);
      rs.IntOf(L"points", points);
      // Rows 1, 2, 4 would give id 4 where 3 is expected. A row whose points differ from its id
      // also counts as torn.
      torn = torn || id != expected || points != expected;
    }
  }
  // The writer must be done before the rows are counted. The count then shows whether one of its
  // inserts was lost, as the thread does not check them itself.
  writer.join();
  EXPECT_FALSE(torn);
  CRowset count(db_);
  ASSERT_TRUE(count.Execute(L"SELECT COUNT(id) AS n FROM tables"));
  ASSERT_EQ(count.FirstRow(), S_OK);
  int n = 0;
  count.IntOf(L"n", n);
  EXPECT_EQ(n, kRows);
}

TEST_F(DatabaseTest, TablesWithAnIdColumnGetAnIndexOnIt) {
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(40), founded datetime);",
       program_tables::kSettings});
  // Only teams is listed: settings has no id column, so no index is made for it.
  EXPECT_EQ(Column(L"SELECT tbl_name FROM sqlite_master WHERE type='index' ORDER BY tbl_name",
                   L"tbl_name"),
            std::vector<std::wstring>{L"teams"});
  // EXPLAIN QUERY PLAN returns one row for each step, and its detail text names an index when the
  // step uses one.
  const auto plan = Column(L"EXPLAIN QUERY PLAN SELECT id FROM teams WHERE id=7", L"detail");
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_NE(plan[0].find(L"INDEX"), std::wstring::npos) << platform::ToUtf8(plan[0]);
  // A second CREATE fails without harm.
  EXPECT_FALSE(Runs(L"CREATE TABLE teams ( id integer, name nvarchar(40));"));
}

TEST(DatabaseOpenTest, OpensOnlyAnExistingDatabase) {
  TempFolder folder;
  CDatabase db;
  // SQLite's plain opening makes a missing file, so the check below makes sure that a failed Open
  // left nothing on the disk.
  EXPECT_FALSE(db.Open(folder.Wide("missing.sdf")));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.sdf"));

  std::ofstream(folder / "text.sdf") << "This is a shopping list, not a database.\n";
  EXPECT_FALSE(db.Open(folder.Wide("text.sdf")));
  std::ofstream(folder / "empty.sdf").close();
  // To SQLite a file of no bytes is a valid database without tables, so the refusal cannot be left
  // to the engine's own check of the file.
  EXPECT_FALSE(db.Open(folder.Wide("empty.sdf")));
  EXPECT_FALSE(db.Open(folder.Path().wstring()));  // a folder
  EXPECT_FALSE(db.IsOpen());
  // Bound to db while it is closed. The same rowset runs its statement after the opening below, so
  // it does not need to be made anew.
  CRowset rs(db);
  EXPECT_FALSE(rs.Execute(L"SELECT 1 AS one"));

  ASSERT_TRUE(CDatabase::Create(folder.Wide("new.sdf")));
  // Create does not take over a file that is already there, so an existing database is not emptied
  // by a second call.
  EXPECT_FALSE(CDatabase::Create(folder.Wide("new.sdf")));
  EXPECT_TRUE(db.Open(folder.Wide("new.sdf")));
  EXPECT_TRUE(rs.Execute(L"SELECT 1 AS one"));
}

TEST(DatabaseOpenTest, ADatabaseSurvivesReopeningWithItsRows) {
  TempFolder folder;
  const auto path = folder.Wide("maindb.sdf");
  ASSERT_TRUE(CDatabase::Create(path));
  {
    // The scope ends this connection before the file is opened again, so the rows read below come
    // from the file.
    CDatabase db;
    ASSERT_TRUE(db.Open(path));
    CRowset rs(db);
    ASSERT_TRUE(rs.Execute(L"CREATE TABLE teams ( id integer, name nvarchar(40))"));
    // Two single quotes inside an SQL text stand for one, so the stored name is Köln 'North', with
    // letters beyond ASCII as well.
    ASSERT_TRUE(rs.Execute(L"INSERT INTO teams (id, name) VALUES (1, 'Köln ''North''')"));
  }
  CDatabase db;
  ASSERT_TRUE(db.Open(path));
  CRowset rs(db);
  ASSERT_TRUE(rs.Execute(L"SELECT name FROM teams"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"name"), L"Köln 'North'");
}

// The observer sees each statement as the caller wrote it, with whether it ran, from every
// thread, one call at a time; once cleared it sees nothing more.
TEST_F(DatabaseTest, StatementObserverSeesEveryStatementOneAtATime) {
  std::vector<std::wstring> seen;
  std::atomic<int> inside = 0;
  bool overlapped = false;
  // The observer keeps references to locals of this case, while db_ belongs to the fixture and
  // outlives them. It therefore has to be cleared before the case ends.
  db_.SetStatementObserver([&](std::wstring_view statement, bool ran) {
    // The counter becomes 1 for a call that is alone and 2 if another thread is still inside.
    overlapped = overlapped || ++inside != 1;
    // The vector has no lock of its own; adding to it from two threads relies on the calls coming
    // one at a time.
    seen.push_back((ran ? L"ok " : L"failed ") + std::wstring(statement));
    --inside;
  });
  Run({L"CREATE TABLE teams ( id integer, name nvarchar(4));"});
  // The text has eight characters and the column takes four, so the engine refuses it, and the
  // observer is told of the failure.
  EXPECT_FALSE(Runs(L"INSERT INTO teams (id, name) VALUES (1, 'too long')"));
  EXPECT_FALSE(Runs(L"CREATE TABLE t ( )"));  // refused before it reaches the engine
  EXPECT_EQ(seen, (std::vector<std::wstring>{
                      L"ok CREATE TABLE teams ( id integer, name nvarchar(4));",
                      L"failed INSERT INTO teams (id, name) VALUES (1, 'too long')",
                      L"failed CREATE TABLE t ( )",
                  }));

  seen.clear();
  constexpr int kEach = 200;
  // The two threads insert ids from 1000 to 1199 and from 2000 to 2199, so their rows do not
  // overlap, and 400 statements must have been seen.
  auto insert = [&](int first) {
    CRowset rs(db_);
    for (int i = first; i < first + kEach; ++i)
      rs.Execute(L"INSERT INTO teams (id, name) VALUES (" + std::to_wstring(i) + L", 'x')");
  };
  std::thread other(insert, 1000);
  insert(2000);
  other.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(seen.size(), 2u * kEach);

  db_.SetStatementObserver(nullptr);
  seen.clear();
  EXPECT_TRUE(Runs(L"SELECT id FROM teams"));
  EXPECT_TRUE(seen.empty());
}

}  // namespace

namespace {

// A transaction's outcome by how it ends: committed, dropped, or rolled back to its mark.
class TransactionTest : public DatabaseTest {
 protected:
  // The base class has to open db_ first. The cases then start from a single game with the result
  // 0:0.
  void SetUp() override {
    DatabaseTest::SetUp();
    Run({L"CREATE TABLE games ( id integer, result nvarchar(10))",
         L"INSERT INTO games (id, result) VALUES (1, '0:0')"});
  }
  // Reads through db_ itself, so while the calling thread has a transaction open it would see that
  // transaction's uncommitted changes.
  std::vector<std::wstring> Results() { return Column(L"SELECT result FROM games", L"result"); }
};

}  // namespace

TEST_F(TransactionTest, ChangesStayOnlyWhenCommitted) {
  {
    CTransaction transaction(db_);
    ASSERT_TRUE(transaction.Active());
    // Run uses the same connection on the same thread, so its statements belong to the transaction
    // without being handed it.
    Run({L"UPDATE games SET result='1:0' WHERE id=1"});
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.Active());
  }
  EXPECT_EQ(Results(), std::vector<std::wstring>{L"1:0"});
  {
    // This one leaves its scope without a commit, and both the update and the insert are undone:
    // neither 2:0 nor 5:5 appears below.
    CTransaction transaction(db_);
    Run({L"UPDATE games SET result='2:0' WHERE id=1",
         L"INSERT INTO games (id, result) VALUES (2, '5:5')"});
  }
  EXPECT_EQ(Results(), std::vector<std::wstring>{L"1:0"}) << "dropped without a commit";
}

TEST_F(TransactionTest, RollingBackToTheMarkKeepsWhatCameBefore) {
  CTransaction transaction(db_);
  Run({L"UPDATE games SET result='3:1' WHERE id=1"});
  // The mark stands after the update and before the insert, so rolling back to it undoes the
  // insert alone.
  ASSERT_TRUE(transaction.Mark());
  Run({L"INSERT INTO games (id, result) VALUES (2, '9:9')"});
  EXPECT_TRUE(transaction.RollBackToMark());
  // Rolling back to the mark does not end the transaction; the update still needs this commit to
  // stay.
  EXPECT_TRUE(transaction.Commit());
  EXPECT_EQ(Results(), std::vector<std::wstring>{L"3:1"});
}

TEST_F(TransactionTest, DoesNotNestAndNeedsAnOpenDatabase) {
  CTransaction outer(db_);
  ASSERT_TRUE(outer.Active());
  // Made without asking for a savepoint, so it is refused while the outer one is active, and its
  // calls report failure.
  CTransaction inner(db_);
  EXPECT_FALSE(inner.Active());
  EXPECT_FALSE(inner.Commit());
  EXPECT_FALSE(inner.Mark());
  EXPECT_TRUE(outer.Active()) << "the refused one leaves the active one alone";

  // This database was never opened. The transaction is simply inactive, and using it reports
  // failure.
  CDatabase closed;
  CTransaction none(closed);
  EXPECT_FALSE(none.Active());
  EXPECT_FALSE(none.RollBackToMark());
}

// Another thread's statement neither joins the transaction nor sees its changes: it runs once
// the transaction has ended, and sees all of it.
TEST_F(TransactionTest, AnotherThreadWaitsForTheEnd) {
  std::atomic<bool> committed = false;
  std::wstring seen;
  // Declared outside the block so that it can be joined after the transaction has ended; the
  // thread's statement waits for that end.
  std::thread reader;
  {
    CTransaction transaction(db_);
    Run({L"UPDATE games SET result='4:0' WHERE id=1"});
    reader = std::thread([&] {
      CRowset rs(db_);
      if (rs.Execute(L"SELECT result FROM games") && rs.FirstRow() == S_OK) {
        // The flag tells when the statement finished: if it is still false, the reader got through
        // while the transaction was open, and the text says so.
        seen = committed ? rs.TextOf(L"result") : L"ran inside the transaction";
      }
    });
    // Gives the reader time to reach its statement while the transaction is still open. Without
    // the pause it might start after the commit and prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A second change after the pause: a reader that saw the transaction half done would report
    // 4:0 and not 4:2.
    Run({L"UPDATE games SET result='4:2' WHERE id=1"});
    // Set before the commit, because the reader may go on as soon as the transaction ends and
    // would otherwise find the flag still false.
    committed = true;
    ASSERT_TRUE(transaction.Commit());
  }
  reader.join();
  EXPECT_EQ(seen, L"4:2");
}

namespace {

// Serves both as the busy wait given to db_ and as the least time that a refused transaction must
// have taken.
constexpr std::chrono::milliseconds kShortWait{200};

}  // namespace

// A lock that another connection keeps past the busy wait is told apart from every other
// failure, for a statement and for a transaction's beginning; once it is given up, both run.
TEST_F(TransactionTest, ALockHeldPastTheWaitIsToldApartFromOtherFailures) {
  db_.SetBusyWait(kShortWait);
  LockHolder holder(path_);
  ASSERT_TRUE(holder.Hold());

  CRowset rowset(db_);
  EXPECT_FALSE(rowset.Execute(L"UPDATE games SET result='1:1' WHERE id=1"));
  EXPECT_TRUE(rowset.FailedForLock()) << platform::ToUtf8(rowset.LastError());
  // Reading succeeds although the other connection holds its lock, and the success also clears the
  // mark of the failure before it.
  EXPECT_TRUE(rowset.Execute(L"SELECT result FROM games")) << "readers are never kept waiting";
  EXPECT_FALSE(rowset.FailedForLock());
  // This fails for an unknown column while the lock is still held, so the flag must follow the
  // cause of the failure and not the state of the lock.
  EXPECT_FALSE(rowset.Execute(L"SELECT nothing FROM games"));
  EXPECT_FALSE(rowset.FailedForLock());
  {
    const auto start = std::chrono::steady_clock::now();
    CTransaction transaction(db_);
    EXPECT_FALSE(transaction.Active());
    EXPECT_TRUE(transaction.FailedForLock());
    // Shows that the transaction waited its full time before giving up and did not fail at the
    // first refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait);
  }

  holder.Release();
  CTransaction transaction(db_);
  ASSERT_TRUE(transaction.Active());
  EXPECT_FALSE(transaction.FailedForLock());
  Run({L"UPDATE games SET result='2:2' WHERE id=1"});
  EXPECT_TRUE(transaction.Commit());
  EXPECT_EQ(Results(), std::vector<std::wstring>{L"2:2"});
}

// While a transaction waits for another connection's lock, the connection is not held: another
// thread's statement runs at once rather than after the wait.
TEST_F(TransactionTest, WaitingForTheLockLeavesTheConnectionToOtherThreads) {
  LockHolder holder(path_);
  ASSERT_TRUE(holder.Hold());
  std::atomic<bool> began = false;
  std::thread writer([&] {
    // Waits here until the main thread releases the lock, so began stays false until then.
    CTransaction transaction(db_);
    began = transaction.Active();
    CRowset(db_).Execute(L"UPDATE games SET result='5:0' WHERE id=1");
    transaction.Commit();
  });
  // Lets the writer reach its wait before the main thread reads. The test depends on that wait
  // lasting longer than this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Column(L"SELECT result FROM games", L"result"), std::vector<std::wstring>{L"0:0"});
  // Proves that the read above finished while the writer was still waiting; had the read been held
  // up until the writer got through, began would be true.
  EXPECT_FALSE(began);
  holder.Release();
  writer.join();
  EXPECT_TRUE(began);
  EXPECT_EQ(Results(), std::vector<std::wstring>{L"5:0"});
}

// Made as a savepoint of the active transaction, a nested one keeps its changes for the outer
// commit, or undoes only its own.
TEST_F(TransactionTest, ANestedSavepointCommitsWithTheOuterOrUndoesOnlyItsOwn) {
  CTransaction outer(db_);
  ASSERT_TRUE(outer.Active());
  Run({L"UPDATE games SET result='1:0' WHERE id=1"});
  {
    // Leaves its scope without a commit, which undoes row 2 and leaves the outer transaction's 1:0
    // in place.
    CTransaction dropped(db_, CTransaction::Nesting::kSavepoint);
    ASSERT_TRUE(dropped.Active());
    Run({L"INSERT INTO games (id, result) VALUES (2, '9:9')"});
  }
  {
    CTransaction kept(db_, CTransaction::Nesting::kSavepoint);
    ASSERT_TRUE(kept.Active());
    // A mark can be set inside a savepoint too, and the commit below works with the mark still
    // standing.
    ASSERT_TRUE(kept.Mark());
    Run({L"INSERT INTO games (id, result) VALUES (3, '3:3')"});
    // Hands row 3 to the outer transaction, which stays active and has to commit before the row is
    // kept.
    EXPECT_TRUE(kept.Commit());
  }
  EXPECT_TRUE(outer.Active());
  EXPECT_TRUE(outer.Commit());
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"1:0", L"3:3"}));

  // The object outer still exists but has committed, so no transaction is active, and this one's
  // own commit makes 4:4 final.
  CTransaction alone(db_, CTransaction::Nesting::kSavepoint);
  EXPECT_TRUE(alone.Active()) << "without an outer one it is a transaction of its own";
  Run({L"UPDATE games SET result='4:4' WHERE id=1"});
  EXPECT_TRUE(alone.Commit());
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"4:4", L"3:3"}));
}
