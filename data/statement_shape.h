// A statement's shape: its text with the literal values that can stand as bound values taken
// out, each replaced by a place (?), and those values beside it. Statements that differ only in
// such values have one shape, so one translated, compiled statement serves them all.
//
// A literal is taken out only where a bound value means exactly what the literal meant: in the
// conditions (WHERE, ON, HAVING), in SET, VALUES, LIMIT and OFFSET, at any depth of
// parentheses opened there. Everything else stays in the shape as written: the result columns
// (their texts are the columns' names), ORDER BY and GROUP BY (a bare number there names a
// column), FROM, the pattern of LIKE, GLOB, REGEXP and MATCH and its ESCAPE (the engine plans
// by a literal pattern), numbers that are not plain integers of at most 18 digits, a blob
// (X'..') and the unit word of dateadd and datepart, which is no literal. Only queries and
// changes of rows have shapes (SELECT, INSERT, UPDATE, DELETE, REPLACE, WITH): definitions and
// PRAGMA take no bound values. A statement that holds places of its own (?, :name, @name,
// $name) or an unterminated text has none either.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sqlshape {

struct Literal {
  enum class Kind { kInteger, kText } kind = Kind::kInteger;
  long long integer = 0;
  std::string text;  // UTF-8, quotes removed and doubled quotes made single
};

struct Shape {
  std::string key;  // UTF-8: the statement with a ? in each literal's place
  std::vector<Literal> literals;
};

// The statement's shape into out; false when it has none (out is then unspecified).
bool ShapeOf(std::wstring_view statement, Shape& out);

}  // namespace sqlshape
