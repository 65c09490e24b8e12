// The prepared statements against the statement texts: random documents, a few after one
// another on the same two databases so that later ones meet the tables and rows of earlier ones,
// must leave both databases with the same schema, the same rows in the same order and every
// value of the same type and value, and must report the same statements with the same outcomes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/temp_folder.h"
#include "tests/update/apply_comparison.h"
#include "tests/update/text_row_statements.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

// Values that stretch the writing rules and the columns' checks: numbers of every literal form
// (leading zeros, a minus zero, past 64 bits, with a fraction that no double holds exactly),
// texts that read as numbers or dates, NULL in both spellings, an apostrophe, letters beyond
// ASCII, and texts too long for a small column.
const std::vector<std::string> kValues = {
    "",
    "NULL",
    "null",
    "0",
    "-0",
    "7",
    "007",
    "-12",
    "1.5",
    "-0.25",
    "1.0",
    "0.1000000000000000055511151231257827",
    "3.14159265358979323846264338327950288",
    "12a",
    "1e5",
    " 5",
    "it's",
    "''",
    "2007-3-5",
    "2007-03-05 15:30",
    "1905-05-01",
    "2007-2-30",
    "99999999999999999999",
    "123456789012345678",
    "1234567890123456789",
    "-9223372036854775808",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775809",
    "123456789012345678901234.5",
    "abcdefghijkl",
    "\xE4\xF6\xFC",
};

const std::vector<std::string> kTypes = {"integer", "bool", "timestamp", "date",   "string",
                                         "float",   "",     "blob",      "String", "string"};

class DocumentMaker {
 public:
  explicit DocumentMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    std::string doc = "$" + Pick<std::string>({"t", "u", "t"}) + ";";
    const int columns = Below(6);
    const int inactiveAt = Below(4) == 0 ? -1 : Below(columns + 1);
    int index = 0;
    for (int c = 0; c <= columns; ++c) {
      if (c == inactiveAt) {
        doc += "_inactive,bool,0;";
        ++index;
      }
      if (c == columns) break;
      // Mostly an id first; now and then none, a second one, or an empty name ending the list.
      std::string name = c == 0 && Below(8) != 0 ? "id" : "c" + std::to_string(Below(5));
      if (Below(25) == 0) name = "";
      doc += name + "," + Pick(kTypes) + "," + Pick<std::string>({"0", "0", "3", "10"}) + ";";
      ++index;
    }
    doc += "$";
    const int rows = Below(8);
    for (int r = 0; r < rows; ++r) {
      for (int v = 0; v < index; ++v) {
        if (v > 0) doc += ",";
        // Small ids meet each other, inactive flags are mostly 0.
        const int roll = Below(10);
        if (roll < 4) {
          doc += std::to_string(Below(4));
        } else if (roll < 5) {
          // a value left out
        } else {
          doc += Pick(kValues);
        }
      }
      doc += ";";
    }
    return doc + "$";
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

  std::mt19937 random_;
};

TEST(ApplyDifferentialTest, PreparedStatementsStoreWhatTheTextsStore) {
  constexpr int kTrials = 60;
  constexpr int kDocumentsPerTrial = 5;
  const TempFolder folder;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string name = "trial" + std::to_string(trial);
    apply_comparison::Side texts(folder.Wide(name + "-texts.sdf"), MakeTextRowStatements);
    apply_comparison::Side prepared(folder.Wide(name + "-prepared.sdf"), nullptr);
    ASSERT_TRUE(texts.Ok() && prepared.Ok());
    DocumentMaker maker(static_cast<unsigned>(trial));
    for (int d = 0; d < kDocumentsPerTrial; ++d) {
      const std::string bytes = maker.Make();
      SCOPED_TRACE(bytes);
      CDataTable table;
      table.Parse(bytes.c_str());
      ASSERT_EQ(texts.Apply(table), prepared.Apply(table));
      ASSERT_EQ(texts.Statements(), prepared.Statements());
      ASSERT_EQ(apply_comparison::Contents(texts.Database()),
                apply_comparison::Contents(prepared.Database()));
    }
  }
}

}  // namespace
