// The program's SQL dialect on SQLite.
//
// The program writes its statements the way its original engine took them: dateadd and
// DATEPART with a bare unit word (dateadd(day,-4,'2007-3-5')), date texts without leading
// zeros compared with datetime columns, and column types that the engine enforces. This unit
// turns such a statement into one SQLite runs with the same meaning, and installs on each
// connection the functions and the collation that the translated statements rely on:
//
// - the unit word of dateadd and datepart becomes a text argument, so it can never be taken
//   for a column (the games table has a column named day);
// - datetime columns compare and sort by time whatever way their texts are written
//   ('2007-3-5' equals '2007-03-05 00:00:00'), through the collation "sl_datetime";
// - CREATE TABLE checks its column types: a column without a type, or with a type the engine
//   does not know, fails the statement; NVARCHAR(n) texts longer than n, non-numbers in
//   integer, bit and float columns and non-dates in datetime columns fail their INSERT or
//   UPDATE; a table with a column "id" also gets an index on it.
//
// The statement is cut into tokens by a small tokenizer of this unit rather than by SQLite:
// SQLite offers no tokenizer of its own (sqlite3_complete only tells whether a statement is
// whole), and the translation must give back every byte it does not rewrite, blanks and
// comments included, and must never take a word inside a string literal or a comment for a
// keyword. Dates are those of the proleptic Gregorian calendar, through std::chrono.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace sqldialect {

struct Translation {
  std::string sql;       // the statement for SQLite, UTF-8
  std::string indexSql;  // for a CREATE TABLE with an "id" column: the index to create with it
};

// Translates one statement. False when the statement is one the engine refuses before running
// it (a CREATE TABLE column without a known type, an empty column list); error then says why.
bool TranslateStatement(std::wstring_view statement, Translation& out,
                        std::string* error = nullptr);
// The same for a statement already in UTF-8.
bool TranslateUtf8Statement(std::string_view statement, Translation& out,
                            std::string* error = nullptr);

// What the engine makes of a column type word ("NVARCHAR", "int", ...), compared ignoring case;
// no value for a word it does not know. TypeClassOfDeclared reads the type of a declaration
// such as "nvarchar(40)".
enum class TypeClass { kInteger, kBit, kFloat, kText, kDatetime, kUnchecked };
std::optional<TypeClass> TypeClassOf(std::string_view word);
std::optional<TypeClass> TypeClassOfDeclared(std::string_view declared);

// Installs the dialect's functions and collation on a connection.
bool InstallDialect(sqlite3* db);

// A point in time as the dialect reads date texts: "Y-M-D", optionally followed by a blank
// or "T" and "H:M", "H:M:S" or "H:M:S.fraction". Years 1 to 9999, no leading zeros needed.
// An empty (or blank) text reads as 1900-01-01 00:00:00, the zero date of the original engine,
// so a row whose date is unknown is stored rather than refused.
struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t fraction = 0;  // billionths of a second
};

bool ParseDateTime(std::string_view text, DateTime& out);

// "YYYY-MM-DD HH:MM:SS", with ".fff" when the fraction has milliseconds.
std::string FormatDateTime(const DateTime& value);

// Adds n units ("year", "quarter", "month", "week", "day", "hour", "minute", "second" and
// their abbreviations) to a point in time. Months and years clamp to the end of the month.
bool AddToDateTime(std::string_view unit, long long n, DateTime& value);

// One part of a point in time, as datepart gives it; false for an unknown unit.
bool PartOfDateTime(std::string_view unit, const DateTime& value, long long& out);

}  // namespace sqldialect
