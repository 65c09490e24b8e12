// Which literals a statement's shape takes out as bound values, and which it keeps in its text
// because a bound value there would mean something else or could not be bound at all.
#include "data/statement_shape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sqlshape::Literal;

// One row of the table. With a key, both key and literals are compared; without one, only the
// refusal is checked, so literals given there would go unread.
struct ShapeCase {
  const char* what;
  std::wstring statement;
  std::optional<std::string> key;          // none: the statement has no shape
  // Listed in the order of the question marks in key: for dateadd(day,-?,?) the 4 comes before the
  // date. The empty default lets rows without a shape leave it out; in a row with a key, an empty
  // list demands that no value is taken out.
  std::vector<std::string> literals = {};  // integers written out, texts as 't:text'
};

// Flattens kind and value into one string each, so a single vector comparison checks number,
// order, kind and value. The prefix keeps the integer 5, written "5", apart from the text '5',
// written "t:5".
std::vector<std::string> Written(const std::vector<Literal>& literals) {
  std::vector<std::string> out;
  for (const Literal& literal : literals) {
    // The number is compared by value, not by its digits in the statement: 007 is expected as "7".
    // Any kind other than kInteger is read through its text.
    out.push_back(literal.kind == Literal::Kind::kInteger ? std::to_string(literal.integer)
                                                          : "t:" + literal.text);
  }
  return out;
}

TEST(StatementShapeTest, TakesOutTheValuesOfConditionsAndChangesOnly) {
  const std::vector<ShapeCase> cases = {
      {"conditions",
       L"SELECT id FROM games WHERE league=1 AND season=2007 AND result='2:1'",
       "SELECT id FROM games WHERE league=? AND season=? AND result=?",
       {"1", "2007", "t:2:1"}},
      {"the unit word stays, the sign stays, the date goes",
       L"SELECT day FROM games WHERE date>=dateadd(day,-4,'2007-4-30') ORDER BY date DESC",
       "SELECT day FROM games WHERE date>=dateadd(day,-?,?) ORDER BY date DESC",
       {"4", "t:2007-4-30"}},
      {"result columns keep their literals, which name them",
       L"SELECT 'x', 5, (SELECT name FROM teams WHERE id=3) FROM t WHERE a=4",
       "SELECT 'x', 5, (SELECT name FROM teams WHERE id=3) FROM t WHERE a=?",
       {"4"}},
      {"a number in ORDER BY or GROUP BY names a column",
       L"SELECT a, COUNT(*) FROM t WHERE b=2 GROUP BY 1 ORDER BY 2 DESC LIMIT 10",
       "SELECT a, COUNT(*) FROM t WHERE b=? GROUP BY 1 ORDER BY 2 DESC LIMIT ?",
       {"2", "10"}},
      {"a subquery of a condition has its own conditions",
       L"SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d=7) AND e=8",
       "SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d=?) AND e=?",
       {"7", "8"}},
      {"a subquery in FROM stays whole",
       L"SELECT * FROM (SELECT 1 AS a WHERE 2=2) WHERE a=1",
       "SELECT * FROM (SELECT 1 AS a WHERE 2=2) WHERE a=?",
       {"1"}},
      {"patterns stay",
       L"SELECT name FROM t WHERE name NOT LIKE 'sl_id_%' ESCAPE '\\' AND n=1",
       "SELECT name FROM t WHERE name NOT LIKE 'sl_id_%' ESCAPE '\\' AND n=?",
       {"1"}},
      {"a blob, a real, a long number and a hex number stay",
       L"SELECT a FROM t WHERE b=X'41' OR c=1.5 OR d=1234567890123456789 OR e=0x10",
       "SELECT a FROM t WHERE b=X'41' OR c=1.5 OR d=1234567890123456789 OR e=0x10",
       {}},
      {"texts lose their quotes, doubled ones become single, beyond ASCII too",
       L"UPDATE teams SET name='K\u00f6ln ''05' WHERE id=007",
       "UPDATE teams SET name=? WHERE id=?",
       {"t:K\xc3\xb6ln '05", "7"}},
      {"inserted values",
       L"INSERT INTO t (a,b) VALUES (1,'x'), (2,NULL);",
       "INSERT INTO t (a,b) VALUES (?,?), (?,NULL);",
       {"1", "t:x", "2"}},
      {"comments and quoted names are kept as written",
       L"DELETE FROM \"t 'q'\" -- 'c'\nWHERE a=3 /* 4 */",
       "DELETE FROM \"t 'q'\" -- 'c'\nWHERE a=? /* 4 */",
       {"3"}},
      {"a definition has none", L"CREATE TABLE t (a integer DEFAULT 5)", std::nullopt},
      {"PRAGMA has none", L"PRAGMA user_version=3", std::nullopt},
      {"a plan has none", L"EXPLAIN QUERY PLAN SELECT a FROM t WHERE b=1", std::nullopt},
      {"places of its own", L"SELECT a FROM t WHERE b=?", std::nullopt},
      {"named places of its own", L"SELECT a FROM t WHERE b=:b", std::nullopt},
      {"an unterminated text", L"SELECT a FROM t WHERE b='x", std::nullopt},
      {"an unmatched parenthesis", L"SELECT a FROM t WHERE b=1)", std::nullopt},
  };
  for (const ShapeCase& c : cases) {
    // Made anew for each row, so nothing from the row before can show up in this one's key or
    // literals.
    sqlshape::Shape shape;
    const bool shaped = sqlshape::ShapeOf(c.statement, shape);
    // An assertion, not an expectation: past it, shaped means that c.key holds a value, which the
    // dereference below relies on. A mismatch ends the whole test, leaving later rows unrun.
    ASSERT_EQ(shaped, c.key.has_value()) << c.what;
    if (!shaped) continue;
    // A wrong key does not stop the row, so a failure shows the literals' mismatch beside it.
    EXPECT_EQ(shape.key, *c.key) << c.what;
    EXPECT_EQ(Written(shape.literals), c.literals) << c.what;
  }
}

}  // namespace
