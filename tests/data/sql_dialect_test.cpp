// The dialect's date reading and arithmetic, and what its statement translation leaves alone.
#include "data/sql_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace {

using sqldialect::DateTime;

TEST(SqlDialectTest, ReadsTheDateTextsTheProgramWrites) {
  struct Case {
    std::string text;
    bool valid;
    std::string canonical;
  };
  const std::vector<Case> cases = {
      {"2007-3-5", true, "2007-03-05 00:00:00"},
      {"2007-03-17 15:30:00", true, "2007-03-17 15:30:00"},
      {" 2007-3-17 15:30 ", true, "2007-03-17 15:30:00"},
      {"2007-03-17T15:30:05.250", true, "2007-03-17 15:30:05.250"},
      {"1905-05-01", true, "1905-05-01 00:00:00"},
      {"2008-2-29", true, "2008-02-29 00:00:00"},
      {"2007/3/5", true, "2007-03-05 00:00:00"},
      {"2007-2-29", false, ""},
      {"2007-13-1", false, ""},
      {"2007-0-1", false, ""},
      {"2007-3-5 24:00", false, ""},
      {"2007-3-5 12", false, ""},
      {"2007-3-5x", false, ""},
      {"2007-3/5", false, ""},
      {"12345-1-1", false, ""},
      {"0-1-1", false, ""},
      {"", true, "1900-01-01 00:00:00"},
      {"  ", true, "1900-01-01 00:00:00"},
      {"soon", false, ""},
  };
  for (const auto& c : cases) {
    DateTime value;
    EXPECT_EQ(sqldialect::ParseDateTime(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(sqldialect::FormatDateTime(value), c.canonical) << c.text;
    }
  }
}

struct AddCase {
  std::string start;
  std::string unit;
  long long n;
  std::string result;  // empty: no valid result
};

void ExpectSums(const std::vector<AddCase>& cases) {
  for (const auto& c : cases) {
    DateTime value;
    ASSERT_TRUE(sqldialect::ParseDateTime(c.start, value)) << c.start;
    const bool ok = sqldialect::AddToDateTime(c.unit, c.n, value);
    EXPECT_EQ(ok, !c.result.empty()) << c.start << " + " << c.n << " " << c.unit;
    if (ok) {
      EXPECT_EQ(sqldialect::FormatDateTime(value), c.result)
          << c.start << " + " << c.n << " " << c.unit;
    }
  }
}

TEST(SqlDialectTest, AddsUnitsWithMonthsClampedToTheirEnd) {
  ExpectSums({
      {"2007-3-5", "day", -4, "2007-03-01 00:00:00"},
      {"2007-3-5", "dd", 60, "2007-05-04 00:00:00"},
      {"2007-3-1", "day", -1, "2007-02-28 00:00:00"},
      {"2008-3-1", "d", -1, "2008-02-29 00:00:00"},
      {"2007-3-31", "month", -1, "2007-02-28 00:00:00"},
      {"2007-1-31", "mm", 3, "2007-04-30 00:00:00"},
      {"2007-1-15", "month", -13, "2005-12-15 00:00:00"},
      {"2008-2-29", "year", 1, "2009-02-28 00:00:00"},
      {"2007-11-30", "quarter", 1, "2008-02-29 00:00:00"},
      {"2007-3-5 23:30", "minute", 45, "2007-03-06 00:15:00"},
      {"2007-3-5", "hour", -1, "2007-03-04 23:00:00"},
      {"2007-3-5", "week", 2, "2007-03-19 00:00:00"},
      {"2007-3-5", "second", 86399, "2007-03-05 23:59:59"},
      {"9999-12-31", "day", 1, ""},
      {"0001-01-01", "month", -1, ""},
      {"2007-3-5", "day", 9000000000000000000LL, ""},
      {"2007-3-5", "fortnight", 1, ""},
  });
}

TEST(SqlDialectTest, GivesThePartsOfADate) {
  DateTime value;
  ASSERT_TRUE(sqldialect::ParseDateTime("2007-03-17 15:30:05", value));  // a Saturday
  struct Case {
    std::string unit;
    long long part;
  };
  const std::vector<Case> cases = {{"year", 2007}, {"quarter", 1},    {"month", 3},   {"MONTH", 3},
                                   {"day", 17},    {"dayofyear", 76}, {"weekday", 7}, {"week", 11},
                                   {"hour", 15},   {"minute", 30},    {"second", 5}};
  for (const auto& c : cases) {
    long long part = -1;
    ASSERT_TRUE(sqldialect::PartOfDateTime(c.unit, value, part)) << c.unit;
    EXPECT_EQ(part, c.part) << c.unit;
  }
  long long part = -1;
  EXPECT_FALSE(sqldialect::PartOfDateTime("fortnight", value, part));
  // The first of January is in week 1 whatever its weekday; 2007-01-07 was a Sunday, week 2.
  ASSERT_TRUE(sqldialect::ParseDateTime("2007-1-7", value));
  ASSERT_TRUE(sqldialect::PartOfDateTime("week", value, part));
  EXPECT_EQ(part, 2);
  ASSERT_TRUE(sqldialect::PartOfDateTime("weekday", value, part));
  EXPECT_EQ(part, 1);
}

// The Gregorian leap rule in full: every fourth year, except whole centuries, except every
// fourth century.
TEST(SqlDialectTest, FebruaryTheTwentyNinthFollowsTheCenturyRule) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"1900-2-29", false}, {"2000-2-29", true},   {"2100-2-29", false}, {"2400-2-29", true},
      {"1600-2-29", true},  {"1700-2-29", false},  {"2004-2-29", true},  {"2001-2-29", false},
      {"2100-2-28", true},  {"2000-2-30", false},  {"2007-4-30", true},  {"2007-4-31", false},
      {"2007-12-31", true}, {"2007-12-32", false}, {"2007-1-0", false},  {"1-1-1", true},
      {"9999-12-31", true},
  };
  for (const auto& c : cases) {
    DateTime value;
    EXPECT_EQ(sqldialect::ParseDateTime(c.text, value), c.valid) << c.text;
  }
}

// dateadd where the calendar is uneven: from the ends of months, over year ends, over leap days
// and the century years that have none.
TEST(SqlDialectTest, AddsAcrossMonthEndsYearEndsAndCenturies) {
  ExpectSums({
      // Months from the 31st clamp to the end of the month they reach.
      {"2007-1-31", "month", 1, "2007-02-28 00:00:00"},
      {"2008-1-31", "month", 1, "2008-02-29 00:00:00"},
      {"1900-1-31", "month", 1, "1900-02-28 00:00:00"},
      {"2000-1-31", "month", 1, "2000-02-29 00:00:00"},
      {"2100-3-31", "month", -1, "2100-02-28 00:00:00"},
      {"2007-3-31", "month", 1, "2007-04-30 00:00:00"},
      {"2007-5-31", "month", -1, "2007-04-30 00:00:00"},
      {"2007-8-31", "month", 1, "2007-09-30 00:00:00"},
      {"2007-1-31 18:15:30.250", "month", 1, "2007-02-28 18:15:30.250"},
      // Over the end of a year, both ways.
      {"2007-12-31", "month", 1, "2008-01-31 00:00:00"},
      {"2008-1-31", "month", -1, "2007-12-31 00:00:00"},
      {"2007-11-30", "month", 3, "2008-02-29 00:00:00"},
      {"2007-12-15", "month", 12, "2008-12-15 00:00:00"},
      {"2007-12-15", "month", -12, "2006-12-15 00:00:00"},
      {"2007-1-15", "month", -1, "2006-12-15 00:00:00"},
      // Years from a leap day.
      {"2004-2-29", "year", 4, "2008-02-29 00:00:00"},
      {"2000-2-29", "year", 100, "2100-02-28 00:00:00"},
      {"2000-2-29", "year", 400, "2400-02-29 00:00:00"},
      {"2000-2-29", "month", -1200, "1900-02-28 00:00:00"},
      // Days over century years.
      {"1900-2-28", "day", 1, "1900-03-01 00:00:00"},
      {"2000-2-28", "day", 1, "2000-02-29 00:00:00"},
      {"2000-2-28", "day", 2, "2000-03-01 00:00:00"},
      {"2100-2-28", "day", 1, "2100-03-01 00:00:00"},
      {"2100-3-1", "day", -1, "2100-02-28 00:00:00"},
      {"1899-12-31", "day", 1, "1900-01-01 00:00:00"},
      {"1900-1-1", "day", 365, "1901-01-01 00:00:00"},
      {"2000-1-1", "day", 365, "2000-12-31 00:00:00"},
      {"2000-1-1", "day", 366, "2001-01-01 00:00:00"},
      {"1600-1-1", "day", 146097, "2000-01-01 00:00:00"},  // 400 years
      {"2007-3-5 10:00:00.250", "day", 1, "2007-03-06 10:00:00.250"},
      {"1999-12-31 23:59:59", "second", 1, "2000-01-01 00:00:00"},
      {"2000-3-1 00:00", "minute", -1, "2000-02-29 23:59:00"},
      {"1900-3-1", "hour", -24, "1900-02-28 00:00:00"},
      // The ends of the calendar.
      {"9999-11-30", "month", 1, "9999-12-30 00:00:00"},
      {"9999-12-1", "month", 1, ""},
      {"9999-12-30 23:59:59", "second", 1, "9999-12-31 00:00:00"},
      {"9999-12-31 23:59:59", "second", 1, ""},
      {"0001-01-02", "day", -1, "0001-01-01 00:00:00"},
      {"0001-01-01", "day", -1, ""},
      {"0001-01-01", "year", 9998, "9999-01-01 00:00:00"},
      {"0001-01-01", "year", 9999, ""},
  });
}

TEST(SqlDialectTest, GivesDayOfYearAndWeekdayInCenturyYears) {
  struct Case {
    std::string date;
    std::string unit;
    long long part;
  };
  const std::vector<Case> cases = {
      {"1900-12-31", "dayofyear", 365}, {"2000-12-31", "dayofyear", 366},
      {"2100-3-1", "dayofyear", 60},    {"2000-3-1", "dayofyear", 61},
      {"1900-1-1", "weekday", 2},  // a Monday
      {"2000-1-1", "weekday", 7},  // a Saturday
      {"2100-1-1", "weekday", 6},  // a Friday
      {"2000-1-2", "week", 2},          {"2100-1-3", "week", 2},
      {"2000-12-31", "week", 54},
  };
  for (const auto& c : cases) {
    DateTime value;
    ASSERT_TRUE(sqldialect::ParseDateTime(c.date, value)) << c.date;
    long long part = -1;
    ASSERT_TRUE(sqldialect::PartOfDateTime(c.unit, value, part)) << c.date << " " << c.unit;
    EXPECT_EQ(part, c.part) << c.date << " " << c.unit;
  }
}

TEST(SqlDialectTest, QuotesUnitWordsOnlyWhereTheyAreUnitWords) {
  struct Case {
    std::wstring statement;
    std::string translated;
  };
  const std::vector<Case> cases = {
      {L"SELECT day FROM games WHERE date>=dateadd(day,-4,'2007-3-5')",
       "SELECT day FROM games WHERE date>=dateadd('day',-4,'2007-3-5')"},
      {L"SELECT DATEPART( month , date) AS month FROM games",
       "SELECT DATEPART( 'month' , date) AS month FROM games"},
      // Texts and comments are not statements.
      {L"SELECT 'dateadd(day,1,x)' AS t -- dateadd(day,1,x)",
       "SELECT 'dateadd(day,1,x)' AS t -- dateadd(day,1,x)"},
      {L"INSERT INTO t (name) VALUES ('it''s dateadd(day,1,''x'')')",
       "INSERT INTO t (name) VALUES ('it''s dateadd(day,1,''x'')')"},
      // A column named like a unit in another place stays a column.
      {L"SELECT day, month FROM days", "SELECT day, month FROM days"},
      {L"SELECT dateadd(day, day, date) AS d FROM games",
       "SELECT dateadd('day', day, date) AS d FROM games"},
  };
  for (const auto& c : cases) {
    sqldialect::Translation t;
    ASSERT_TRUE(sqldialect::TranslateStatement(c.statement, t));
    EXPECT_EQ(t.sql, c.translated);
    EXPECT_TRUE(t.indexSql.empty());
  }
}

TEST(SqlDialectTest, RefusesColumnsWithoutAKnownTypeAndSaysWhich) {
  struct Case {
    std::wstring statement;
    std::string error;
  };
  const std::vector<Case> cases = {
      {L"CREATE TABLE teams ( id integer, name );", "column name has no type"},
      {L"CREATE TABLE teams ( id integer, name DEFAULT 'x');", "column name has no type"},
      {L"CREATE TABLE teams ( id integer, logo picture);",
       "column logo has an unknown type picture"},
      {L"CREATE TABLE teams ( );", "empty column definition"},
  };
  for (const auto& c : cases) {
    sqldialect::Translation t;
    std::string error;
    EXPECT_FALSE(sqldialect::TranslateStatement(c.statement, t, &error));
    EXPECT_EQ(error, c.error);
  }
  sqldialect::Translation t;
  ASSERT_TRUE(sqldialect::TranslateStatement(
      L"create table [my teams] ( [id] int, \"full name\" nvarchar(60), "
      L"PRIMARY KEY (id))",
      t));
  EXPECT_EQ(t.indexSql, "CREATE INDEX IF NOT EXISTS \"sl_id_my teams\" ON [my teams] (id)");
}

}  // namespace

namespace {

// A column added to a table gets the checks of its type, as one of its definition does, and
// one without a known type is refused.
TEST(SqlDialectTest, AnAddedColumnIsCheckedAsADefinedOne) {
  struct Case {
    std::wstring statement;
    std::string sql;  // empty: refused
  };
  const std::vector<Case> cases = {
      {L"ALTER TABLE teams ADD city nvarchar(40)",
       "ALTER TABLE teams ADD COLUMN city nvarchar(40) CHECK (length(city) <= 40)"},
      {L"alter table teams add column n integer;",
       "ALTER TABLE teams ADD COLUMN n integer CHECK (typeof(n) IN ('integer','null'));"},
      {L"ALTER TABLE teams ADD founded datetime",
       "ALTER TABLE teams ADD COLUMN founded datetime COLLATE sl_datetime CHECK "
       "(sl_isdatetime(founded))"},
      {L"ALTER TABLE teams ADD logo ", ""},
      {L"ALTER TABLE teams ADD logo picture", ""},
      {L"ALTER TABLE teams RENAME TO clubs", "ALTER TABLE teams RENAME TO clubs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.statement));
    sqldialect::Translation t;
    EXPECT_EQ(sqldialect::TranslateStatement(c.statement, t), !c.sql.empty());
    if (!c.sql.empty()) {
      EXPECT_EQ(t.sql, c.sql);
    }
  }
}

}  // namespace
