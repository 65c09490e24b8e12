/*
 * Pins down how CDataTable turns a '$'-framed text into a name, numbered column definitions and
 * numbered rows, and how the CDataRow cursor reads them back. A table of inputs, each parsed into
 * a fresh CDataTable, fixes the grammar down to its odd corners. The tests after it cover what
 * depends on state: parsing over an earlier document, Reset, refusing cut input, stepping past
 * gaps in the row numbers, and running out of memory. Expected values are whole maps, so a stray
 * or missing entry fails as surely as a wrong one.
 */
#include "update/data_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/update/memory_limited_child.h"

using namespace std::string_literals;

// Lets a failed comparison of column maps show the definitions instead of their bytes.
static void PrintTo(const CDataColumn& column, std::ostream* out) {
  *out << '{' << platform::ToUtf8(column.name) << ", " << platform::ToUtf8(column.type) << ", "
       << column.size << '}';
}

namespace {

using Columns = std::map<std::int32_t, CDataColumn>;
using Rows = std::map<std::int32_t, std::map<std::int32_t, std::wstring>>;

// Packs several rules into one document: text before the first '$' is skipped, and a quoted value
// may hold a comma and escaped quotes. Several tests below count on its four columns and two rows.
const std::string kTeamsDocument =
    R"(junk$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$)"
    R"(7,"Club \"North\", 1905",1905-05-01,0;9,Rovers,NULL,1;$)";

const Columns kTeamsColumns = {{0, {L"id", L"integer", 0}},
                               {1, {L"name", L"string", 40}},
                               {2, {L"founded", L"date", 0}},
                               {3, {L"_inactive", L"bool", 0}}};
// NULL is kept as the plain text it was written as; the table gives it no special meaning.
const Rows kTeamsRows = {
    {0, {{0, L"7"}, {1, L"Club \"North\", 1905"}, {2, L"1905-05-01"}, {3, L"0"}}},
    {1, {{0, L"9"}, {1, L"Rovers"}, {2, L"NULL"}, {3, L"1"}}}};

const Columns kStringColumnA = {{0, {L"a", L"string", 9}}};

// Parses from a heap buffer that ends right at the NUL, so that the address sanitizer sees any
// read past it.
bool ParseExact(CDataTable& table, const std::string& input) {
  // Copies by length, so a NUL inside the input and the bytes after it reach the buffer too; the
  // FirstNulEndsTheInput case needs them there.
  std::vector<char> bytes(input.begin(), input.end());
  bytes.push_back('\0');
  return table.Parse(bytes.data());
}

struct ParseCase {
  const char* label;
  std::string input;
  // What Parse returns, which is not the same as whether rows were stored: a lone blank after the
  // columns gives true with no rows, while nothing at all after them gives false.
  bool result;
  std::wstring name;
  // Compared for failing inputs too, since a parse that fails after the name keeps what it had
  // read by then.
  Columns columns;
  Rows rows;
};

// Keeps a failure message to the label instead of a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.label;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, StoresTheDocument) {
  const ParseCase& c = GetParam();
  // A new table for each case, because Parse stores over what is already there and leftovers would
  // show up in the maps.
  CDataTable table;
  EXPECT_EQ(ParseExact(table, c.input), c.result);
  EXPECT_EQ(table.Name(), c.name);
  EXPECT_EQ(table.Columns(), c.columns);
  EXPECT_EQ(table.Rows(), c.rows);
  EXPECT_EQ(table.ColumnCount(), static_cast<std::int32_t>(c.columns.size()));
  EXPECT_EQ(table.RowCount(), static_cast<std::int32_t>(c.rows.size()));
}

// Many odd results follow from one rule: a field that '$' or the end of input cuts off is dropped,
// and a row left empty still uses up its number. In "$t$1$x$2;$junk" the values 1 and x end at a
// '$', so rows 0 and 1 store nothing and 2 lands in row 2. Likewise "a,integer,10$" loses its size
// and keeps 0, while "a,integer,10;$" keeps 10. Quotes protect commas but neither ';' nor '$':
// "x;y" in quotes gives x in row 0 and starts row 1 with y and the stray quote.
INSTANTIATE_TEST_SUITE_P(
    Documents, ParseTest,
    ::testing::Values(
        ParseCase{"TeamsDocument", kTeamsDocument, true, L"teams", kTeamsColumns, kTeamsRows},
        ParseCase{"NoDollar", "abc", false, L"", {}, {}},
        ParseCase{"DollarIsTheLastByte", "abc$", false, L"", {}, {}},
        ParseCase{"PreambleIgnored", "xyz$t$1,2;$", true, L"t", {}, {{0, {{0, L"1"}, {1, L"2"}}}}},
        ParseCase{"NoColumnSection", "$t$1,2;$", true, L"t", {}, {{0, {{0, L"1"}, {1, L"2"}}}}},
        ParseCase{"NoRows", "$t;a,integer,0;$", false, L"t", {{0, {L"a", L"integer", 0}}}, {}},
        ParseCase{
            "BlankOnlyRow", "$t;a,integer,0;$ ", true, L"t", {{0, {L"a", L"integer", 0}}}, {}},
        ParseCase{"LastDefinitionWithoutSemicolon",
                  "$t;a,integer,10$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"integer", 0}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"LastDefinitionWithSemicolon",
                  "$t;a,integer,10;$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"integer", 10}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"EndInsideColumns", "$t;a,integer", false, L"t", {{0, {L"a", L"", 0}}}, {}},
        ParseCase{"SemicolonEndsAQuotedValue",
                  "$t;a,string,9;$\"x;y\",1;$",
                  true,
                  L"t",
                  kStringColumnA,
                  {{0, {{0, L"x"}}}, {1, {{0, L"y\""}, {1, L"1"}}}}},
        ParseCase{"BlankAfterClosingQuote",
                  "$t;a,string,9;$\"x\" ,1;$",
                  true,
                  L"t",
                  kStringColumnA,
                  {{1, {{0, L""}, {1, L"1"}}}}},
        ParseCase{"LineBreaksStartTheNextValue",
                  "$t;a,string,9;$1,a;\r\n2,b;$",
                  true,
                  L"t",
                  kStringColumnA,
                  {{0, {{0, L"1"}, {1, L"a"}}}, {1, {{0, L"\r\n2"}, {1, L"b"}}}}},
        ParseCase{"EscapeOutsideQuotesIsText",
                  R"($t;a,string,9;$a\"b;$)",
                  true,
                  L"t",
                  kStringColumnA,
                  {{0, {{0, LR"(a\"b)"}}}}},
        ParseCase{"DollarDropsTheLastValue",
                  "$t;a,string,9;$5,x$",
                  true,
                  L"t",
                  kStringColumnA,
                  {{0, {{0, L"5"}}}}},
        ParseCase{"BytesAreLatin1", "$t\xE9$\xFC;$", true, L"t\u00E9", {}, {{0, {{0, L"\u00FC"}}}}},
        ParseCase{"DuplicateColumnNames",
                  "$t;a,integer,0;a,string,5;$1,2;$",
                  true,
                  L"t",
                  {{0, {L"a", L"integer", 0}}, {1, {L"a", L"string", 5}}},
                  {{0, {{0, L"1"}, {1, L"2"}}}}},
        ParseCase{"SizeIsTheLeadingInteger",
                  "$t;a,x,\t12cm;b,x,-3;c,x,abc;d,x,  +7;e,x,99999999999;$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"x", 12}},
                   {1, {L"b", L"x", -3}},
                   {2, {L"c", L"x", 0}},
                   {3, {L"d", L"x", 7}},
                   {4, {L"e", L"x", INT_MAX}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"MissingAndExtraFields",
                  "$t;a;b,string;c,integer,5,extra,more;$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"", 0}}, {1, {L"b", L"string", 0}}, {2, {L"c", L"integer", 5}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"CommaAfterNameOpensColumns",
                  "$t,a,integer;$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"integer", 0}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"QuotedName",
                  "$ \"my, table\";a;$1;$",
                  true,
                  L"my, table",
                  {{0, {L"a", L"", 0}}},
                  {{0, {{0, L"1"}}}}},
        // The letter after the closing quote is eaten as the separator.
        ParseCase{"LetterAfterClosingQuoteInColumns",
                  "$t;\"a\"integer,5;$1;$",
                  true,
                  L"t",
                  {{0, {L"a", L"nteger", 5}}},
                  {{0, {{0, L"1"}}}}},
        ParseCase{"QuotedValues",
                  R"($t$"a,b",c;"a\"";"a\b";  " x ";$)",
                  true,
                  L"t",
                  {},
                  {{0, {{0, L"a,b"}, {1, L"c"}}},
                   {1, {{0, L"a\""}}},
                   {2, {{0, LR"(a\b)"}}},
                   {3, {{0, L" x "}}}}},
        ParseCase{"DollarEndsAQuotedValue", "$t$\"a$b\";$", true, L"t", {}, {{1, {{0, L"b\""}}}}},
        ParseCase{"UnclosedQuoteAtTheEnd", "$t$1,\"abc\\", true, L"t", {}, {{0, {{0, L"1"}}}}},
        ParseCase{"ClosingQuoteAtTheEnd", "$t$1,\"x\"", true, L"t", {}, {{0, {{0, L"1"}}}}},
        ParseCase{"OnlyLeadingBlanksAreSkipped",
                  "$t$  a  ,\tb;$",
                  true,
                  L"t",
                  {},
                  {{0, {{0, L"a  "}, {1, L"\tb"}}}}},
        ParseCase{"EmptyValues", "$t$,,;$", true, L"t", {}, {{0, {{0, L""}, {1, L""}, {2, L""}}}}},
        ParseCase{"RowsThatStoreNothingUseUpTheirNumber",
                  "$t$1$x$2;$junk",
                  true,
                  L"t",
                  {},
                  {{2, {{0, L"2"}}}}},
        ParseCase{"DollarRightAfterTheName", "$t$$1;$", false, L"t", {}, {}},
        ParseCase{"InputEndsInTheName", "$abc", false, L"", {}, {}},
        ParseCase{"InputEndsAfterBlanks", "$  ", false, L"", {}, {}},
        ParseCase{"FirstNulEndsTheInput",
                  "$t$1;\0"
                  "2;$"s,
                  true,
                  L"t",
                  {},
                  {{0, {{0, L"1"}}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) {
      // The label becomes part of the test's name, so it must be unique among the cases and hold
      // only letters, digits and underscores.
      return std::string(param.param.label);
    });

// The table is filled first, so that a parse which cleared or overwrote anything before giving up
// would be noticed.
TEST(DataTableTest, FailingBeforeTheNameLeavesTheDocumentAlone) {
  CDataTable table;
  ASSERT_TRUE(ParseExact(table, kTeamsDocument));
  // No '$' at all, nothing after it, a name with no character to end it, and only a blank where
  // the name should be.
  for (const char* input : {"abc", "abc$", "$abc", "$ "}) {
    EXPECT_FALSE(ParseExact(table, input)) << input;
    EXPECT_EQ(table.Name(), L"teams") << input;
    EXPECT_EQ(table.Columns(), kTeamsColumns) << input;
    EXPECT_EQ(table.Rows(), kTeamsRows) << input;
  }
}

// Parse merges by position rather than starting afresh; a caller that reuses a table for an
// unrelated document has to call Reset in between.
TEST(DataTableTest, ParseStoresOverTheDocumentUntilReset) {
  CDataTable table;
  ASSERT_TRUE(ParseExact(table, kTeamsDocument));
  ASSERT_TRUE(ParseExact(table, "$clubs;key;$1;$"));
  EXPECT_EQ(table.Name(), L"clubs");
  // Only the fields and values that were read are replaced.
  Columns columns = kTeamsColumns;
  // The new definition is only "key", with no type or size, so column 0 keeps the type integer
  // from the teams document, and columns 1 to 3 stay as well.
  columns[0].name = L"key";
  EXPECT_EQ(table.Columns(), columns);
  Rows rows = kTeamsRows;
  // Only the first value of row 0 changes, from 7 to 1; the rest of that row and the whole of row
  // 1 are still the teams'.
  rows[0][0] = L"1";
  EXPECT_EQ(table.Rows(), rows);

  table.Reset();
  EXPECT_EQ(table.Name(), L"");
  EXPECT_EQ(table.ColumnCount(), 0);
  EXPECT_EQ(table.RowCount(), 0);
  // An empty table hands out a cursor that is already at its end, so the usual loop over rows runs
  // zero times.
  EXPECT_TRUE(table.BeginRows().AtEnd());
  ASSERT_TRUE(ParseExact(table, "$clubs;key;$1;$"));
  // The same text as before Reset now leaves the type empty instead of integer, which shows that
  // nothing of the teams was carried over.
  EXPECT_EQ(table.Columns(), (Columns{{0, {L"key", L"", 0}}}));
  EXPECT_EQ(table.Rows(), (Rows{{0, {{0, L"1"}}}}));
}

// What came over the wire is taken only whole: every byte of it, no NUL, the closing '$' last.
TEST(DataTableTest, ParseWholeTakesOnlyAWholeDocument) {
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  };
  const std::string document = "$t;a,string,9;$1,alive;2,x;$";
  // The first 20 bytes end in "$1,ali", in the middle of a value. Cutting just the last byte
  // leaves both rows complete, so only the absent '$' tells that the document was cut.
  const std::vector<Case> cases = {
      {"whole", document, true},
      {"columns only", "$t;a,string,9;$", true},
      {"cut after a row", document.substr(0, document.size() - 1), false},
      {"cut mid-row", document.substr(0, 20), false},
      {"a line end after the closing $", document + "\n", false},
      {"a NUL inside a row", "$t;a,string,9;$1,al\0ive;$"s, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CDataTable::IsWhole(c.bytes), c.whole);
    std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    bytes.push_back('\0');
    CDataTable table;
    // The length comes from the string, not from the buffer: it leaves out the added NUL but
    // counts one inside the bytes, which a length found by searching for the NUL would miss.
    const bool parsed = table.ParseWhole(std::string_view(bytes.data(), c.bytes.size()));
    // Nothing is asked of the result for whole documents here, because "columns only" is whole and
    // yet has no rows, for which Parse returns false in the NoRows case.
    if (!c.whole) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(table.Name(), L"");  // nothing of it was read
      EXPECT_EQ(table.RowCount(), 0);
    }
  }
  // The accepting side, checked down to the values, so that a ParseWhole which refused everything
  // could not pass.
  CDataTable table;
  std::vector<char> bytes(document.begin(), document.end());
  bytes.push_back('\0');
  ASSERT_TRUE(table.ParseWhole(std::string_view(bytes.data(), document.size())));
  EXPECT_EQ(table.Rows(), (Rows{{0, {{0, L"1"}, {1, L"alive"}}}, {1, {{0, L"2"}, {1, L"x"}}}}));
}

TEST(DataTableTest, ColumnLookups) {
  CDataTable table;
  ASSERT_TRUE(ParseExact(table, kTeamsDocument));
  EXPECT_EQ(table.ColumnName(1), L"name");
  EXPECT_EQ(table.ColumnType(2), L"date");
  EXPECT_EQ(table.ColumnSize(1), 40);
  // Columns are numbered 0 to 3, so 4 is the first index past the end; a missing column reads as
  // empty or 0 rather than failing.
  for (std::int32_t missing : {-1, 4, INT_MAX}) {
    EXPECT_EQ(table.ColumnName(missing), L"") << missing;
    EXPECT_EQ(table.ColumnType(missing), L"") << missing;
    EXPECT_EQ(table.ColumnSize(missing), 0) << missing;
  }
  EXPECT_EQ(table.ColumnIndex(L"founded"), 2);
  // Names match exactly: another case or a mere prefix finds nothing.
  EXPECT_EQ(table.ColumnIndex(L"Founded"), -1);
  EXPECT_EQ(table.ColumnIndex(L"found"), -1);
  EXPECT_EQ(table.ColumnIndex(L""), -1);

  CDataTable twice;
  ASSERT_TRUE(ParseExact(twice, "$t;x;a;a;$1;$"));
  // Of two columns with the same name the first wins: x is 0, and a is found at 1, not 2.
  EXPECT_EQ(twice.ColumnIndex(L"a"), 1);
}

TEST(DataTableTest, CursorWalksTheTeams) {
  CDataTable table;
  ASSERT_TRUE(ParseExact(table, kTeamsDocument));
  CDataRow row = table.BeginRows();
  ASSERT_FALSE(row.AtEnd());
  EXPECT_EQ(row.Number(), 0);
  EXPECT_EQ(row.ValueAt(1), L"Club \"North\", 1905");
  // The number is the leading integer of the text, so the date 1905-05-01 reads as 1905.
  EXPECT_EQ(row.NumberOf(L"founded"), 1905);
  row.Next();
  ASSERT_FALSE(row.AtEnd());
  EXPECT_EQ(row.Number(), 1);
  EXPECT_EQ(row.ValueOf(L"_inactive"), L"1");
  EXPECT_EQ(row.NumberOf(L"_inactive"), 1);
  EXPECT_EQ(row.NumberOf(L"name"), 0);
  // An unknown column gives the same empty text as an empty value, so a caller who must tell them
  // apart has to ask ColumnIndex.
  EXPECT_EQ(row.ValueOf(L"city"), L"");
  EXPECT_EQ(row.NumberOf(L"city"), 0);
  EXPECT_EQ(row.ValueOf(L"Name"), L"");
  EXPECT_EQ(row.ValueAt(4), L"");
  row.Next();
  EXPECT_TRUE(row.AtEnd());
  // Reading at the end is allowed and yields empty texts and the number -1; a further Next leaves
  // the cursor at the end.
  EXPECT_EQ(row.ValueAt(0), L"");
  EXPECT_EQ(row.ValueOf(L"id"), L"");
  EXPECT_EQ(row.Number(), -1);
  row.Next();
  EXPECT_TRUE(row.AtEnd());
}

TEST(DataTableTest, CursorSkipsRowNumbersWithoutEntries) {
  CDataTable table;
  // After row 0 the '$' closes an empty row 1, and x, cut off by the next '$', uses up row 2. The
  // values 4, empty and 5 therefore form row 3.
  ASSERT_TRUE(ParseExact(table, "$t;n;n;v;$1,2,3;$x$4,,5;$"));
  std::vector<std::int32_t> numbers;
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next())
    numbers.push_back(row.Number());
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 3}));

  CDataRow row = table.BeginRows();
  // A single step goes from row 0 to row 3.
  row.Next();
  // The second column named n is empty in this row, so reading 4 proves that the lookup by name
  // takes the first one.
  EXPECT_EQ(row.ValueOf(L"n"), L"4");
  EXPECT_EQ(row.ValueAt(1), L"");
  EXPECT_EQ(row.NumberOf(L"v"), 5);

  // Values belong to columns by position, also where no column is defined.
  CDataTable bare;
  ASSERT_TRUE(ParseExact(bare, "$t$1,2;$"));
  EXPECT_EQ(bare.BeginRows().ValueAt(0), L"1");
  // With no columns defined, even the empty name matches nothing, though the value can be reached
  // by position.
  EXPECT_EQ(bare.BeginRows().ValueOf(L""), L"");
}

TEST(DataTableTest, NumberOfReadsTheLeadingInteger) {
  struct Reading {
    std::wstring text;
    std::int32_t number;
  };
  // Blanks and tabs before the number and one sign are accepted, but a blank after the sign gives
  // 0. Reading is decimal, so 0x1F stops at the x and gives 0.
  const std::vector<Reading> readings = {{L"12abc", 12}, {L"abc", 0}, {L"", 0},    {L"\t-7", -7},
                                         {L"+3", 3},     {L"- 3", 0}, {L"0x1F", 0}};
  std::string input = "$t;v;$";
  for (const Reading& reading : readings)
    input += platform::ToLatin1(reading.text) + ';';
  input += '$';
  CDataTable table;
  ASSERT_TRUE(ParseExact(table, input));
  CDataRow row = table.BeginRows();
  // Each reading became one row, the empty one included since its ';' stores an empty value, so
  // the cursor and the list advance in step.
  for (const Reading& reading : readings) {
    ASSERT_FALSE(row.AtEnd());
    // The text keeps its leading tab; only the conversion to a number skips it.
    EXPECT_EQ(row.ValueOf(L"v"), reading.text);
    EXPECT_EQ(row.NumberOf(L"v"), reading.number) << platform::ToUtf8(reading.text);
    row.Next();
  }
  EXPECT_TRUE(row.AtEnd());
}

// A teams document of about size bytes.
std::string TeamsOfSize(std::size_t size) {
  std::string document = "$teams;id,integer,0;name,string,40;$";
  // The size is tested before a row is added, so the result overshoots by less than one row and
  // the closing '$'.
  for (int id = 1; document.size() < size; ++id)
    document += std::to_string(id) + ",Rovers United of the North;";
  return document + "$";
}

TEST(DataTableMemoryTest, DocumentThereIsNoMemoryForFailsAloneAndEmptiesTheDocument) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under a sanitizer";
  // Built ahead of the limited run, since the text alone is 64 MiB, eight times the 8 MiB of room
  // given there. It holds nearly two million rows.
  const std::string huge = TeamsOfSize(64 << 20);
  // Room for a few megabytes, not for the document's rows.
  const int code = ExitCodeWithMemoryRoom(8 << 20, [&huge] {
    CDataTable table;
    // Each step returns a code of its own, because the exit code is what the test gets to see; 0
    // means that every step held.
    if (!table.Parse(kTeamsDocument.c_str()) || table.OutOfMemory()) return 1;
    if (table.Parse(huge.c_str())) return 2;
    if (!table.OutOfMemory()) return 3;
    // Running out of memory empties the table, the teams parsed before included, unlike a failure
    // before the name, which leaves the old document in place.
    if (!table.Name().empty() || table.ColumnCount() != 0 || table.RowCount() != 0) return 4;
    // The next document, one that fits, parses as if nothing had happened.
    if (!table.Parse(kTeamsDocument.c_str()) || table.OutOfMemory()) return 5;
    // The rows are compared as well, so a parse that reports success but stores only part of the
    // document ends in 6.
    return table.Rows() == kTeamsRows ? 0 : 6;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
