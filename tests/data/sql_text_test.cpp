// Outside texts written into statements: quoting of values, and which names may stand as
// table or column names.
#include "data/sql_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace {

TEST(SqlTextTest, DoublesEveryApostrophe) {
  EXPECT_EQ(SqlQuoted(L""), L"");
  EXPECT_EQ(SqlQuoted(L"Club \"North\", 1905"), L"Club \"North\", 1905");
  EXPECT_EQ(SqlQuoted(L"'); DROP TABLE teams; --"), L"''); DROP TABLE teams; --");
  EXPECT_EQ(SqlQuoted(L"''"), L"''''");
}

TEST(SqlTextTest, PlainIdentifiersOnly) {
  struct Case {
    std::wstring text;
    bool plain;
  };
  const std::vector<Case> cases = {
      {L"teams", true},      {L"_inactive", true},  {L"Table_2", true}, {L"2007", true},
      {L"", false},          {L"team name", false}, {L"teams;", false}, {L"x--", false},
      {L"\"teams\"", false}, {L"español", false},   {L"a.b", false},    {L"a\tb", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPlainIdentifier(c.text), c.plain) << platform::ToUtf8(c.text);
}

}  // namespace
