/*
 * Turns statements of the program's dialect into text that SQLite runs, and gives SQLite the date
 * functions and the collation that text relies on. A statement is cut into tokens, the unit words
 * of its date functions are quoted, and a CREATE TABLE or an added column gets checks for its
 * declared types; other statements are joined together again. The SQL functions are thin wrappers
 * that read their arguments with ParseDateTime and compute with AddToDateTime or PartOfDateTime. A
 * datetime column names sl_datetime and sl_isdatetime in its definition, so InstallDialect has to
 * run on a connection before such a column is used there.
 */
#include "data/sql_dialect.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace sqldialect {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class TokenKind { kSpace, kComment, kIdentifier, kQuoted, kString, kNumber, kPunct };

// The text is the exact run of bytes from the statement, quotes and blanks included, so joining
// all tokens gives the statement back unchanged. The translation relies on this for everything it
// does not rewrite.
struct Token {
  TokenKind kind;
  std::string text;
};

bool IsIdentifierStart(unsigned char c) {
  // Bytes from 0x80 up count as letters, which keeps a multi-byte UTF-8 character inside one
  // identifier. The parameter is unsigned because std::isalpha is undefined for negative values.
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsIdentifierPart(unsigned char c) {
  return IsIdentifierStart(c) || std::isdigit(c) || c == '$';
}

// Reads a quoted run that starts at s[i] and ends with close; a doubled close character
// stands for itself. An unterminated run takes the rest of the text, and SQLite then refuses it.
size_t QuotedEnd(std::string_view s, size_t i, char close) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != close) continue;
    // A bracketed name ends at its first closing bracket, while the other quotes can be doubled.
    // In 'a''b' the quote at index 2 is followed by another, so both are skipped and the run ends
    // after index 5, giving 6.
    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return s.size();
}

// Each byte lands in exactly one token, since end starts at i + 1 and the next token starts at
// end. Punctuation is cut one character at a time, so "<=" makes two tokens that Join puts side by
// side again.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t end = i + 1;
    TokenKind kind = TokenKind::kPunct;
    if (std::isspace(c)) {
      kind = TokenKind::kSpace;
      while (end < s.size() && std::isspace(static_cast<unsigned char>(s[end])))
        ++end;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      kind = TokenKind::kComment;
      // The newline stays outside the comment and becomes part of the following blank token.
      end = s.find('\n', i);
      end = end == std::string_view::npos ? s.size() : end;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      kind = TokenKind::kComment;
      end = s.find("*/", i + 2);
      end = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'') {
      kind = TokenKind::kString;
      end = QuotedEnd(s, i, '\'');
    } else if (c == '"' || c == '`' || c == '[') {
      kind = TokenKind::kQuoted;
      end = QuotedEnd(s, i, c == '[' ? ']' : static_cast<char>(c));
    } else if (IsIdentifierStart(c)) {
      kind = TokenKind::kIdentifier;
      while (end < s.size() && IsIdentifierPart(static_cast<unsigned char>(s[end])))
        ++end;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() &&
                                   std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      kind = TokenKind::kNumber;
      // Letters are taken along, so 0x1F and 1e5 are one token each. 1e+5 falls into three, which
      // does no harm because they are joined again as written.
      while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '.'))
        ++end;
    }
    tokens.push_back({kind, std::string(s.substr(i, end - i))});
    i = end;
  }
  return tokens;
}

bool IsBlank(const Token& t) {
  return t.kind == TokenKind::kSpace || t.kind == TokenKind::kComment;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsWord(const Token& t, std::string_view word) {
  // Only a bare word matches. A quoted name such as "table" or [check] has the kind kQuoted and so
  // is not taken for a keyword.
  return t.kind == TokenKind::kIdentifier && EqualsNoCase(t.text, word);
}

// Index of the next token at or after i that is not blank; tokens.size() when none.
size_t NextSignificant(const std::vector<Token>& tokens, size_t i) {
  while (i < tokens.size() && IsBlank(tokens[i]))
    ++i;
  return i;
}

std::string Join(const std::vector<Token>& tokens, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < tokens.size(); ++i)
    out += tokens[i].text;
  return out;
}

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// ---------------------------------------------------------------------------------------------
// Units of dateadd and datepart

enum class Unit {
  kYear,
  kQuarter,
  kMonth,
  kDayOfYear,
  kDay,
  kWeek,
  kWeekday,
  kHour,
  kMinute,
  kSecond,
  kMillisecond
};

std::optional<Unit> UnitOf(std::string_view word) {
  struct Name {
    std::string_view text;
    Unit unit;
  };
  // The short names are easy to mix up: m and mm are months while mi and n are minutes, and y is
  // the day of the year, not the year. The same table serves QuoteUnitWords and the date
  // functions, so a name added here works in both.
  static constexpr std::array<Name, 27> kNames{{
      {"year", Unit::kYear},       {"yy", Unit::kYear},
      {"yyyy", Unit::kYear},       {"quarter", Unit::kQuarter},
      {"qq", Unit::kQuarter},      {"q", Unit::kQuarter},
      {"month", Unit::kMonth},     {"mm", Unit::kMonth},
      {"m", Unit::kMonth},         {"dayofyear", Unit::kDayOfYear},
      {"dy", Unit::kDayOfYear},    {"y", Unit::kDayOfYear},
      {"day", Unit::kDay},         {"dd", Unit::kDay},
      {"d", Unit::kDay},           {"week", Unit::kWeek},
      {"wk", Unit::kWeek},         {"ww", Unit::kWeek},
      {"weekday", Unit::kWeekday}, {"dw", Unit::kWeekday},
      {"hour", Unit::kHour},       {"hh", Unit::kHour},
      {"minute", Unit::kMinute},   {"mi", Unit::kMinute},
      {"n", Unit::kMinute},        {"second", Unit::kSecond},
      {"ss", Unit::kSecond},
  }};
  for (const auto& name : kNames) {
    if (EqualsNoCase(name.text, word)) return name.unit;
  }
  if (EqualsNoCase(word, "s")) return Unit::kSecond;
  if (EqualsNoCase(word, "millisecond") || EqualsNoCase(word, "ms")) return Unit::kMillisecond;
  return std::nullopt;
}

// In dateadd(day, ...) and DATEPART(month, ...) the first argument is a keyword. It becomes a
// text literal, so SQLite hands it to our functions instead of resolving it as a column.
void QuoteUnitWords(std::vector<Token>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!IsWord(tokens[i], "dateadd") && !IsWord(tokens[i], "datepart")) continue;
    const size_t open = NextSignificant(tokens, i + 1);
    if (open >= tokens.size() || tokens[open].text != "(") continue;
    const size_t unit = NextSignificant(tokens, open + 1);
    if (unit >= tokens.size() || tokens[unit].kind != TokenKind::kIdentifier) continue;
    if (!UnitOf(tokens[unit].text)) continue;
    // The comma tells a unit word from an expression that starts with the same letter: in
    // dateadd(d.x, 1, y) the d is followed by a point and stays as written, while dateadd(day, 1,
    // y) becomes dateadd('day', 1, y).
    const size_t comma = NextSignificant(tokens, unit + 1);
    if (comma >= tokens.size() || tokens[comma].text != ",") continue;
    tokens[unit] = {TokenKind::kString, "'" + tokens[unit].text + "'"};
  }
}

// ---------------------------------------------------------------------------------------------
// CREATE TABLE

bool IsConstraintWord(const Token& t) {
  // These words can follow a column name directly when its type is left out. TranslateColumn uses
  // the list to report a missing type rather than an unknown one; the column is refused either
  // way.
  static constexpr std::array<std::string_view, 12> kWords{
      "constraint", "primary", "not",        "null",      "unique", "check",
      "default",    "collate", "references", "generated", "as",     "identity"};
  return t.kind == TokenKind::kIdentifier &&
         std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return EqualsNoCase(t.text, w); });
}

bool IsTableConstraint(const Token& t) {
  return IsWord(t, "constraint") || IsWord(t, "primary") || IsWord(t, "unique") ||
         IsWord(t, "check") || IsWord(t, "foreign");
}

// The checks that make a column behave as its declared type does in the original engine.
std::string ConstraintsFor(TypeClass type, const std::string& column,
                           std::optional<long long> size) {
  // The text is appended to a column definition, hence the leading blank. The typeof lists name
  // 'null' so that a column without a value passes; whether NULL is allowed at all is left to the
  // definition's own NOT NULL.
  switch (type) {
    case TypeClass::kInteger:
      return " CHECK (typeof(" + column + ") IN ('integer','null'))";
    case TypeClass::kBit:
      return " CHECK (typeof(" + column + ") IN ('integer','null'))";
    case TypeClass::kFloat:
      return " CHECK (typeof(" + column + ") IN ('integer','real','null'))";
    case TypeClass::kText:
      // Without a readable size, as for ntext or nvarchar(max), there is nothing to check. With
      // one, length() counts characters, and for NULL it gives NULL, which a CHECK lets pass.
      if (!size) return {};
      return " CHECK (length(" + column + ") <= " + std::to_string(*size) + ")";
    case TypeClass::kDatetime:
      // The collation makes comparisons, sorting and indexes of the column go through
      // CompareDateTimes, and the check keeps out text that ParseDateTime cannot read.
      return " COLLATE sl_datetime CHECK (sl_isdatetime(" + column + "))";
    case TypeClass::kUnchecked:
      return {};
  }
  return {};
}

// Rewrites one column definition (its tokens, blanks included). False when it lacks a type.
bool TranslateColumn(const std::vector<Token>& def, std::string& out, std::string& name,
                     std::string* error) {
  const size_t first = NextSignificant(def, 0);
  // A trailing comma or an empty list leads here, because SplitDefinitions gives a definition
  // without tokens for it.
  if (first >= def.size()) {
    if (error) *error = "empty column definition";
    return false;
  }
  // A table constraint is kept as written and leaves name empty, so PRIMARY KEY (id) does not
  // count as a column called id in TranslateCreateTable.
  if (IsTableConstraint(def[first])) {
    out = Trimmed(Join(def, first, def.size()));
    return true;
  }
  name = def[first].text;
  const size_t typeAt = NextSignificant(def, first + 1);
  if (typeAt >= def.size() || def[typeAt].kind != TokenKind::kIdentifier ||
      IsConstraintWord(def[typeAt])) {
    if (error) *error = "column " + name + " has no type";
    return false;
  }
  const auto type = TypeClassOf(def[typeAt].text);
  // SQLite itself takes almost any word as a type, so an unknown one has to be refused here or it
  // would go through without a check.
  if (!type) {
    if (error) *error = "column " + name + " has an unknown type " + def[typeAt].text;
    return false;
  }
  std::optional<long long> size;
  const size_t open = NextSignificant(def, typeAt + 1);
  if (open < def.size() && def[open].text == "(") {
    // Only the first number counts: decimal(10, 2) gives 10, which ConstraintsFor ignores because
    // it uses the size for text alone. A number too large for 64 bits leaves the size unset.
    const size_t number = NextSignificant(def, open + 1);
    if (number < def.size() && def[number].kind == TokenKind::kNumber) {
      long long n = 0;
      const auto& t = def[number].text;
      if (std::from_chars(t.data(), t.data() + t.size(), n).ec == std::errc()) size = n;
    }
  }
  // The definition stays as written and the checks follow its own constraints. The name goes into
  // them with its quotes, so [order] still works: "Name nvarchar(20) not null" becomes "Name
  // nvarchar(20) not null CHECK (length(Name) <= 20)".
  out = Trimmed(Join(def, first, def.size())) + ConstraintsFor(*type, name, size);
  return true;
}

// Splits the tokens between the parentheses of a column list at its top-level commas.
std::vector<std::vector<Token>> SplitDefinitions(const std::vector<Token>& tokens, size_t from,
                                                 size_t to) {
  // Starting with one empty definition makes n commas give n + 1 definitions. The depth keeps the
  // comma in decimal(10, 2) from splitting its column, and parentheses inside strings do not count
  // because they belong to kString tokens.
  std::vector<std::vector<Token>> defs(1);
  int depth = 0;
  for (size_t i = from; i < to; ++i) {
    const auto& t = tokens[i];
    if (t.kind == TokenKind::kPunct && t.text == "(") ++depth;
    if (t.kind == TokenKind::kPunct && t.text == ")") --depth;
    if (depth == 0 && t.kind == TokenKind::kPunct && t.text == ",") {
      defs.emplace_back();
      continue;
    }
    defs.back().push_back(t);
  }
  return defs;
}

// The index of the parenthesis that closes the one at open; tokens.size() when none does.
size_t MatchingParen(const std::vector<Token>& tokens, size_t open) {
  // The token at open raises the depth to 1, so the first parenthesis that brings it back to 0 is
  // the partner. Those within strings, quoted names and comments are passed over by their kind.
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::kPunct) continue;
    if (tokens[i].text == "(") ++depth;
    if (tokens[i].text == ")" && --depth == 0) return i;
  }
  return tokens.size();
}

std::string Unquoted(const std::string& identifier) {
  if (identifier.size() >= 2 &&
      (identifier[0] == '"' || identifier[0] == '[' || identifier[0] == '`')) {
    std::string inner = identifier.substr(1, identifier.size() - 2);
    if (identifier[0] != '[') {
      const std::string doubled(2, identifier[0]);
      // Each pair loses one quote and the search goes on behind the one that is kept, so four in a
      // row become two. Searching from the same place again would join the kept quote with the
      // next and remove too many.
      for (size_t at = inner.find(doubled); at != std::string::npos;
           at = inner.find(doubled, at + 1))
        inner.erase(at, 1);
    }
    return inner;
  }
  return identifier;
}

std::string QuotedIdentifier(const std::string& name) {
  // Doubling each inner quote is the reverse of what Unquoted does, so a table name with blanks or
  // quotes still gives one valid index name.
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// kTranslated alone does not promise new text: with out.sql left empty it means the statement goes
// to SQLite as written. TranslateAddColumn uses the same values, with kNotCreateTable for a
// statement that is not its own.
enum class CreateResult { kNotCreateTable, kTranslated, kRefused };

CreateResult TranslateCreateTable(const std::vector<Token>& tokens, Translation& out,
                                  std::string* error) {
  size_t at = NextSignificant(tokens, 0);
  if (at >= tokens.size() || !IsWord(tokens[at], "create")) return CreateResult::kNotCreateTable;
  at = NextSignificant(tokens, at + 1);
  if (at >= tokens.size() || !IsWord(tokens[at], "table")) return CreateResult::kNotCreateTable;
  const size_t head = at + 1;
  // The table name is the last significant token before the opening parenthesis; anything
  // unusual in between (IF NOT EXISTS, a schema name) is kept as written.
  size_t open = head;
  while (open < tokens.size() &&
         !(tokens[open].kind == TokenKind::kPunct && tokens[open].text == "("))
    ++open;
  if (open >= tokens.size()) return CreateResult::kTranslated;  // let SQLite report the syntax
  // Steps back over blanks and comments so that the token before nameAt is the table name.
  size_t nameAt = open;
  while (nameAt > head && IsBlank(tokens[nameAt - 1]))
    --nameAt;
  if (nameAt == head) return CreateResult::kTranslated;
  const std::string table = tokens[nameAt - 1].text;
  const size_t close = MatchingParen(tokens, open);
  if (close >= tokens.size()) return CreateResult::kTranslated;

  // As an example, "create table t (id int, n ntext)" gives "create table t (id int CHECK
  // (typeof(id) IN ('integer','null')), n ntext)" and an index on id. One refused column refuses
  // the whole table, before out is touched.
  std::string body;
  bool hasId = false;
  for (const auto& def : SplitDefinitions(tokens, open + 1, close)) {
    std::string text;
    std::string name;
    if (!TranslateColumn(def, text, name, error)) return CreateResult::kRefused;
    // The name is compared unquoted and in any case, so [ID] counts too. SQLite ignores the case
    // of column names, so the plain id in the index below finds that column.
    if (EqualsNoCase(Unquoted(name), "id")) hasId = true;
    body += (body.empty() ? "" : ", ") + text;
  }
  // What follows the closing parenthesis, a semicolon or a table option, is carried over.
  out.sql = Trimmed(Join(tokens, 0, nameAt - 1)) + " " + table + " (" + body + ")" +
            Join(tokens, close + 1, tokens.size());
  if (hasId) {
    // For a table Games the index is "sl_id_Games". It is a second statement, which the caller has
    // to run after the first, and IF NOT EXISTS lets it be repeated along with a CREATE TABLE IF
    // NOT EXISTS.
    out.indexSql = "CREATE INDEX IF NOT EXISTS " + QuotedIdentifier("sl_id_" + Unquoted(table)) +
                   " ON " + table + " (id)";
  }
  return CreateResult::kTranslated;
}

// ALTER TABLE name ADD [COLUMN] definition: the column gets the checks of its type, as in a
// table's definition, and a column without a known type is refused.
CreateResult TranslateAddColumn(const std::vector<Token>& tokens, Translation& out,
                                std::string* error) {
  size_t at = NextSignificant(tokens, 0);
  if (at >= tokens.size() || !IsWord(tokens[at], "alter")) return CreateResult::kNotCreateTable;
  at = NextSignificant(tokens, at + 1);
  if (at >= tokens.size() || !IsWord(tokens[at], "table")) return CreateResult::kNotCreateTable;
  const size_t nameAt = NextSignificant(tokens, at + 1);
  if (nameAt >= tokens.size()) return CreateResult::kNotCreateTable;
  const size_t add = NextSignificant(tokens, nameAt + 1);
  if (add >= tokens.size() || !IsWord(tokens[add], "add")) return CreateResult::kNotCreateTable;
  size_t from = add + 1;
  const size_t word = NextSignificant(tokens, from);
  // Without this step the optional word COLUMN would be read as the column's name.
  if (word < tokens.size() && IsWord(tokens[word], "column")) from = word + 1;
  // A closing semicolon stays after the checks.
  size_t to = tokens.size();
  while (to > from && (IsBlank(tokens[to - 1]) || tokens[to - 1].text == ";"))
    --to;
  const std::vector<Token> def(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                               tokens.begin() + static_cast<std::ptrdiff_t>(to));
  std::string text;
  std::string name;
  // The name is not used afterwards: a column called id that is added this way gets no index, as
  // only TranslateCreateTable fills indexSql.
  if (!TranslateColumn(def, text, name, error)) return CreateResult::kRefused;
  // "alter table t add n int;" comes out as "ALTER TABLE t ADD COLUMN n int CHECK (typeof(n) IN
  // ('integer','null'));".
  out.sql = "ALTER TABLE " + tokens[nameAt].text + " ADD COLUMN " + text +
            Join(tokens, to, tokens.size());
  return CreateResult::kTranslated;
}

// ---------------------------------------------------------------------------------------------
// Calendar
//
// The proleptic Gregorian calendar of std::chrono; a point in time is a count of seconds since
// 1970-01-01 00:00:00 with the fraction kept beside it. Only years 1 to 9999 are dates.

namespace chrono = std::chrono;

constexpr chrono::year kFirstYear{1};
constexpr chrono::year kLastYear{9999};
constexpr chrono::sys_days kFirstDay{kFirstYear / chrono::January / 1};
constexpr chrono::sys_days kLastDay{kLastYear / chrono::December / 31};

// The parts as read: month and day have at most two digits, so they fit the byte that chrono
// keeps of each, and ok() then says whether the date exists.
chrono::year_month_day DateOf(const DateTime& v) {
  return chrono::year{v.year} / chrono::month{static_cast<unsigned>(v.month)} /
         chrono::day{static_cast<unsigned>(v.day)};
}

// The date's day; only for a date that ok() accepts.
chrono::sys_days DayOf(const DateTime& v) {
  return chrono::sys_days{DateOf(v)};
}

// The fraction is left out, so callers compare it or carry it over separately. The date has to be
// a real one, as for DayOf. 1970-01-02 00:00:01 gives 86401.
long long SecondsOf(const DateTime& v) {
  const chrono::sys_seconds moment =
      DayOf(v) + chrono::hours{v.hour} + chrono::minutes{v.minute} + chrono::seconds{v.second};
  return moment.time_since_epoch().count();
}

bool FromSeconds(long long total, std::uint32_t fraction, DateTime& out) {
  const chrono::sys_seconds moment{chrono::seconds{total}};
  // Rounding down, not towards zero, keeps the time of day positive before 1970: a total of -1
  // falls on 1969-12-31 and leaves 23:59:59.
  const chrono::sys_days day = chrono::floor<chrono::days>(moment);
  if (day < kFirstDay || day > kLastDay) return false;
  const chrono::year_month_day date{day};
  const chrono::hh_mm_ss time{moment - day};
  DateTime v;
  v.year = static_cast<int>(date.year());
  v.month = static_cast<int>(static_cast<unsigned>(date.month()));
  v.day = static_cast<int>(static_cast<unsigned>(date.day()));
  v.hour = static_cast<int>(time.hours().count());
  v.minute = static_cast<int>(time.minutes().count());
  v.second = static_cast<int>(time.seconds().count());
  v.fraction = fraction;
  // Written only once the day is known to be in range, so on failure the caller's value stays as
  // it was, even when out is the value the total was computed from.
  out = v;
  return true;
}

bool AddMonths(long long months, DateTime& v) {
  // Past this no result is a date; the bound keeps the year within what chrono::year holds.
  constexpr long long kMonthsOfAllYears = 12 * 10000;
  if (months > kMonthsOfAllYears || months < -kMonthsOfAllYears) return false;
  const chrono::year_month shifted =
      chrono::year{v.year} / chrono::month{static_cast<unsigned>(v.month)} + chrono::months{months};
  if (shifted.year() < kFirstYear || shifted.year() > kLastYear) return false;
  const auto lastDay = static_cast<unsigned>((shifted / chrono::last).day());
  v.year = static_cast<int>(shifted.year());
  v.month = static_cast<int>(static_cast<unsigned>(shifted.month()));
  // A day the new month lacks moves back to its last day: 2007-01-31 plus one month is 2007-02-28.
  // The time of day is not touched.
  v.day = std::min(v.day, static_cast<int>(lastDay));
  return true;
}

// Reads 1 to maxDigits decimal digits at text[i].
bool ReadNumber(std::string_view text, size_t& i, int maxDigits, int& out) {
  const size_t start = i;
  int value = 0;
  // Reading stops at maxDigits even when more digits follow; the caller's check of the next
  // character then refuses the text. In 2007-123-1 the month is read as 12 and the 3 is not the
  // separator. When there is no digit, i and out stay unchanged.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
         static_cast<int>(i - start) < maxDigits) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == start) return false;
  out = value;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SQLite functions and collation

std::string_view TextArgument(sqlite3_value* value) {
  // The text is asked for before its length because sqlite3_value_text may convert the value, and
  // the byte count has to be that of the converted text. The view points into SQLite's own memory,
  // so it must not outlive the function call.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<size_t>(sqlite3_value_bytes(value))};
}

bool DateArgument(sqlite3_value* value, DateTime& out) {
  // Numbers and blobs are not dates, even where their text would read as one.
  if (sqlite3_value_type(value) != SQLITE_TEXT) return false;
  return ParseDateTime(TextArgument(value), out);
}

void DateAddFunction(sqlite3_context* context, int, sqlite3_value** args) {
  DateTime value;
  // The arguments are the unit, the count and the date. A NULL count or date, an unreadable date,
  // an unknown unit and a result outside years 1 to 9999 all give NULL instead of an error. An
  // empty text is a date, so dateadd(day, 1, '') is 1900-01-02 00:00:00.
  if (sqlite3_value_type(args[1]) == SQLITE_NULL || !DateArgument(args[2], value)) {
    sqlite3_result_null(context);
    return;
  }
  const long long n = sqlite3_value_int64(args[1]);
  if (!AddToDateTime(TextArgument(args[0]), n, value)) {
    sqlite3_result_null(context);
    return;
  }
  const std::string text = FormatDateTime(value);
  sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void DatePartFunction(sqlite3_context* context, int, sqlite3_value** args) {
  DateTime value;
  long long part = 0;
  if (!DateArgument(args[1], value) || !PartOfDateTime(TextArgument(args[0]), value, part)) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_int64(context, part);
}

void IsDateTimeFunction(sqlite3_context* context, int, sqlite3_value** args) {
  DateTime value;
  // NULL passes, so a column that allows it can stay empty. The answer is 1 or 0 and not NULL,
  // since a CHECK would accept NULL.
  const bool ok = sqlite3_value_type(args[0]) == SQLITE_NULL || DateArgument(args[0], value);
  sqlite3_result_int(context, ok ? 1 : 0);
}

// Whether text is a real moment written as the engine stores one, "YYYY-MM-DD HH:MM:SS": two
// such texts order by time exactly as they order byte by byte, and are equal only when their
// bytes are, so comparing them needs no reading of either.
bool IsStoredForm(std::string_view text) {
  // Each d stands for a digit and the rest must match as it is. A text with a fraction is longer
  // and takes the full comparison.
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  const auto number = [text](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i)
      value = value * 10 + (text[i] - '0');
    return value;
  };
  const DateTime value{number(0, 4),  number(5, 2),  number(8, 2),
                       number(11, 2), number(14, 2), number(17, 2)};
  // The shape alone is not enough: 2007-02-30 00:00:00 has it but is no date, and has to sort
  // after all dates rather than between two of them.
  return value.year >= 1 && DateOf(value).ok() && value.hour <= 23 && value.minute <= 59 &&
         value.second <= 59;
}

// Texts that are dates order by time and are equal when they name the same moment; texts that
// are not dates sort after all dates, byte by byte, so the order stays total. Both in the stored
// form, the common case of a column compared with a column or with a computed date, they are
// compared as they stand.
int CompareDateTimes(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const std::string_view textA(static_cast<const char*>(a), static_cast<size_t>(lengthA));
  const std::string_view textB(static_cast<const char*>(b), static_cast<size_t>(lengthB));
  if (IsStoredForm(textA) && IsStoredForm(textB)) {
    const int order = textA.compare(textB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  // Different spellings of a moment meet here: 2007-3-1 equals 2007-03-01 00:00:00, so DISTINCT,
  // GROUP BY and unique indexes on the column treat them as one value. Indexes on disk keep the
  // order they were built in, so a change to what ParseDateTime accepts calls for rebuilding them.
  DateTime valueA;
  DateTime valueB;
  const bool isDateA = ParseDateTime(textA, valueA);
  const bool isDateB = ParseDateTime(textB, valueB);
  if (isDateA && isDateB) {
    const long long secondsA = SecondsOf(valueA);
    const long long secondsB = SecondsOf(valueB);
    if (secondsA != secondsB) return secondsA < secondsB ? -1 : 1;
    if (valueA.fraction != valueB.fraction) return valueA.fraction < valueB.fraction ? -1 : 1;
    return 0;
  }
  if (isDateA != isDateB) return isDateA ? -1 : 1;
  const int order = textA.compare(textB);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::optional<TypeClass> TypeClassOf(std::string_view word) {
  struct Name {
    std::string_view text;
    TypeClass type;
  };
  // A word missing from this list makes TranslateColumn refuse the column. The kUnchecked types
  // are known and accepted, but get no check.
  static constexpr std::array<Name, 21> kTypes{{
      {"integer", TypeClass::kInteger},
      {"int", TypeClass::kInteger},
      {"smallint", TypeClass::kInteger},
      {"tinyint", TypeClass::kInteger},
      {"bigint", TypeClass::kInteger},
      {"bit", TypeClass::kBit},
      {"float", TypeClass::kFloat},
      {"real", TypeClass::kFloat},
      {"numeric", TypeClass::kFloat},
      {"decimal", TypeClass::kFloat},
      {"money", TypeClass::kFloat},
      {"nvarchar", TypeClass::kText},
      {"nchar", TypeClass::kText},
      {"ntext", TypeClass::kText},
      {"varchar", TypeClass::kText},
      {"char", TypeClass::kText},
      {"datetime", TypeClass::kDatetime},
      {"image", TypeClass::kUnchecked},
      {"varbinary", TypeClass::kUnchecked},
      {"binary", TypeClass::kUnchecked},
      {"uniqueidentifier", TypeClass::kUnchecked},
  }};
  for (const auto& type : kTypes) {
    if (EqualsNoCase(type.text, word)) return type.type;
  }
  return std::nullopt;
}

std::optional<TypeClass> TypeClassOfDeclared(std::string_view declared) {
  // Cuts the declaration at its first blank or parenthesis, so nvarchar(20) is looked up as
  // nvarchar. Without either, the whole text is used.
  const size_t end = declared.find_first_of(" (");
  return TypeClassOf(declared.substr(0, end));
}

bool ParseDateTime(std::string_view text, DateTime& out) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // An empty text is the engine's zero date, as an update writes an unknown date.
  if (text.empty()) {
    out = DateTime{1900, 1, 1};
    return true;
  }
  // Reads into a local value, so out is untouched when the text is refused. The accepted form is
  // year, month and day with - or / between them, then optionally hours and minutes, seconds, and
  // a fraction.
  DateTime v;
  size_t i = 0;
  if (!ReadNumber(text, i, 4, v.year)) return false;
  if (i >= text.size() || (text[i] != '-' && text[i] != '/')) return false;
  const char separator = text[i++];
  if (!ReadNumber(text, i, 2, v.month)) return false;
  // Both separators have to be the same, so 2007-01/02 is refused.
  if (i >= text.size() || text[i++] != separator) return false;
  if (!ReadNumber(text, i, 2, v.day)) return false;
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return false;
    ++i;
    while (i < text.size() && text[i] == ' ')
      ++i;
    if (!ReadNumber(text, i, 2, v.hour)) return false;
    if (i >= text.size() || text[i++] != ':') return false;
    if (!ReadNumber(text, i, 2, v.minute)) return false;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!ReadNumber(text, i, 2, v.second)) return false;
      if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t start = i;
        std::uint32_t fraction = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               i - start < 9) {
          fraction = fraction * 10 + static_cast<std::uint32_t>(text[i] - '0');
          ++i;
        }
        if (i == start) return false;
        // Pads the fraction to nine digits, that is to nanoseconds: .25 is read as 25 and
        // multiplied by ten seven times, giving 250000000. A tenth digit is not read and makes the
        // end-of-text check below fail.
        for (size_t k = i - start; k < 9; ++k)
          fraction *= 10;
        v.fraction = fraction;
      }
    }
    if (i != text.size()) return false;
  }
  if (v.year < 1 || !DateOf(v).ok()) return false;
  if (v.hour > 23 || v.minute > 59 || v.second > 59) return false;
  out = v;
  return true;
}

std::string FormatDateTime(const DateTime& v) {
  char buffer[40];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", v.year,
                             v.month, v.day, v.hour, v.minute, v.second);
  // Anything finer than a millisecond is cut off, and a fraction of zero milliseconds is not
  // written. The text then has the 19 characters that IsStoredForm recognises, which keeps later
  // comparisons short.
  const unsigned milliseconds = v.fraction / 1000000;
  if (milliseconds != 0 && length > 0) {
    length += std::snprintf(buffer + length, sizeof buffer - static_cast<size_t>(length), ".%03u",
                            milliseconds);
  }
  return std::string(buffer, static_cast<size_t>(std::max(length, 0)));
}

bool AddToDateTime(std::string_view unit, long long n, DateTime& value) {
  const auto which = UnitOf(unit);
  if (!which) return false;
  // Beyond this no result is a valid date; the bound also keeps the arithmetic in range.
  constexpr long long kLimit = 10000LL * 366 * 86400;
  if (n > kLimit || n < -kLimit) return false;
  // Years and quarters are turned into months, whose lengths vary, and the other units into
  // seconds. A day is 86400 seconds here, as no time zone is involved. The largest product, for
  // weeks, is about 1.9e17 and fits 64 bits.
  switch (*which) {
    case Unit::kYear:
      return AddMonths(n * 12, value);
    case Unit::kQuarter:
      return AddMonths(n * 3, value);
    case Unit::kMonth:
      return AddMonths(n, value);
    case Unit::kDayOfYear:
    case Unit::kDay:
    case Unit::kWeekday:
      return FromSeconds(SecondsOf(value) + n * 86400, value.fraction, value);
    case Unit::kWeek:
      return FromSeconds(SecondsOf(value) + n * 7 * 86400, value.fraction, value);
    case Unit::kHour:
      return FromSeconds(SecondsOf(value) + n * 3600, value.fraction, value);
    case Unit::kMinute:
      return FromSeconds(SecondsOf(value) + n * 60, value.fraction, value);
    case Unit::kSecond:
      return FromSeconds(SecondsOf(value) + n, value.fraction, value);
    case Unit::kMillisecond: {
      const long long total = static_cast<long long>(value.fraction / 1000000) + n;
      long long seconds = total / 1000;
      long long rest = total % 1000;
      // Division rounds towards zero, so a negative rest borrows a second. With 200 ms in the
      // value and n = -500 the total is -300: seconds 0 and rest -300 become -1 and 700, which is
      // one second back plus .700.
      if (rest < 0) {
        rest += 1000;
        --seconds;
      }
      return FromSeconds(SecondsOf(value) + seconds, static_cast<std::uint32_t>(rest) * 1000000,
                         value);
    }
  }
  return false;
}

bool PartOfDateTime(std::string_view unit, const DateTime& v, long long& out) {
  const auto which = UnitOf(unit);
  if (!which) return false;
  // The value has to be a real date, as one from ParseDateTime is, because the days below are
  // computed whatever the unit.
  const chrono::sys_days day = DayOf(v);
  const chrono::sys_days newYear{chrono::year{v.year} / chrono::January / 1};
  const long long dayOfYear = (day - newYear).count() + 1;
  // Weekdays count from Sunday = 1.
  auto weekdayOf = [](chrono::sys_days d) {
    return static_cast<long long>(chrono::weekday{d}.c_encoding()) + 1;
  };
  switch (*which) {
    case Unit::kYear:
      out = v.year;
      break;
    case Unit::kQuarter:
      // Whole-number division groups the months by three: March gives 2 / 3 + 1 = 1 and April 3 /
      // 3 + 1 = 2.
      out = (v.month - 1) / 3 + 1;
      break;
    case Unit::kMonth:
      out = v.month;
      break;
    case Unit::kDayOfYear:
      out = dayOfYear;
      break;
    case Unit::kDay:
      out = v.day;
      break;
    case Unit::kWeek:
      // Week 1 holds January 1 and a new week starts each Sunday. 2007 began on a Monday, weekday
      // 2: Saturday January 6 gives (6 + 2 - 2) / 7 + 1 = 1, and Sunday January 7 gives (7 + 2 -
      // 2) / 7 + 1 = 2.
      out = (dayOfYear + weekdayOf(newYear) - 2) / 7 + 1;
      break;
    case Unit::kWeekday:
      out = weekdayOf(day);
      break;
    case Unit::kHour:
      out = v.hour;
      break;
    case Unit::kMinute:
      out = v.minute;
      break;
    case Unit::kSecond:
      out = v.second;
      break;
    case Unit::kMillisecond:
      out = v.fraction / 1000000;
      break;
  }
  return true;
}

bool TranslateStatement(std::wstring_view statement, Translation& out, std::string* error) {
  return TranslateUtf8Statement(platform::ToUtf8(statement), out, error);
}

bool TranslateUtf8Statement(std::string_view statement, Translation& out, std::string* error) {
  // The tests for an empty sql below depend on this reset, and it clears an index statement left
  // from an earlier translation.
  out = Translation{};
  auto tokens = Tokenize(statement);
  // Done before the table rewriting, so that unit words inside a column's own CHECK or DEFAULT are
  // quoted as well.
  QuoteUnitWords(tokens);
  switch (TranslateCreateTable(tokens, out, error)) {
    case CreateResult::kRefused:
      return false;
    case CreateResult::kTranslated:
      // Empty means that TranslateCreateTable could not make out a column list; the statement then
      // goes on to the plain join at the end, and SQLite reports what is wrong.
      if (!out.sql.empty()) return true;
      break;
    case CreateResult::kNotCreateTable:
      break;
  }
  if (TranslateAddColumn(tokens, out, error) == CreateResult::kRefused) return false;
  if (!out.sql.empty()) return true;
  out.sql = Join(tokens, 0, tokens.size());
  return true;
}

bool InstallDialect(sqlite3* db) {
  // The results depend on the arguments alone, which is what SQLITE_DETERMINISTIC promises.
  // SQLITE_INNOCUOUS lets a table's CHECK call sl_isdatetime even on a connection set not to trust
  // its schema.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  // The argument counts 3, 2 and 1 guard the fixed args indexes the functions read. The chain
  // stops at the first failure and leaves what was registered before it in place, so a caller that
  // gets false should not go on using the connection for this dialect.
  return sqlite3_create_function(db, "dateadd", 3, kFlags, nullptr, DateAddFunction, nullptr,
                                 nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "datepart", 2, kFlags, nullptr, DatePartFunction, nullptr,
                                 nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "sl_isdatetime", 1, kFlags, nullptr, IsDateTimeFunction,
                                 nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_collation(db, "sl_datetime", SQLITE_UTF8, nullptr, CompareDateTimes) ==
             SQLITE_OK;
}

}  // namespace sqldialect
