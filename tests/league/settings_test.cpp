#include "league/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Names each case of a table by its name field.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

const std::wstring kCreateSettings = program_tables::kSettings;

// Translations as the update delivers them: one row per English word, one column per
// language.
class TranslationTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    Run({kCreateSettings, program_tables::kTranslations,
         L"INSERT INTO translations (id, english, german) VALUES (1, 'Games', 'Spiele')",
         L"INSERT INTO translations (id, english, german) VALUES (2, 'Table', '')",
         L"INSERT INTO translations (id, english, german) VALUES (3, 'Goals', NULL)",
         L"INSERT INTO translations (id, english, german) VALUES (4, 'Teams', 'Teams A')",
         L"INSERT INTO translations (id, english, german) VALUES (5, 'Teams', 'Mannschaften')",
         L"INSERT INTO translations (id, english, german) VALUES (6, 'Referee''s', "
         L"'Schiedsrichter''s')"});
  }
};

struct TranslateCase {
  const wchar_t* word;
  const wchar_t* expected;
};

TEST_F(TranslationTest, TranslatesIntoTheStoredLanguage) {
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"german");

  const TranslateCase cases[] = {
      {L"Games", L"Spiele"},
      {L"games", L"games"},  // matched case-sensitively
      {L"GAMES", L"GAMES"},
      {L"Table", L"Table"},         // empty translation
      {L"Goals", L"Goals"},         // NULL translation
      {L"Teams", L"Mannschaften"},  // the last row of a word wins
      {L"Referee's", L"Schiedsrichter's"},
      {L"Stadium", L"Stadium"},  // not in the table
      {L"", L""},
  };
  for (const TranslateCase& c : cases) {
    EXPECT_EQ(Translate(c.word), c.expected) << platform::ToUtf8(c.word);
  }

  const auto map = Translations();
  EXPECT_EQ(map->size(), 5u);
  ASSERT_EQ(map->count(L"Table"), 1u);
  EXPECT_EQ(map->at(L"Table"), L"");
}

TEST_F(TranslationTest, WithoutALanguageRowEnglishMapsEveryWordToItself) {
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"english");
  const auto map = Translations();
  EXPECT_EQ(map->size(), 5u);
  for (const auto& [word, translation] : *map)
    EXPECT_EQ(word, translation);
  EXPECT_EQ(Translate(L"Games"), L"Games");
}

TEST_F(TranslationTest, SavingDoesNotChangeTheActiveLanguageUntilItIsLoaded) {
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  const auto before = Translations();

  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"english"));
  EXPECT_EQ(ActiveLanguage(), L"german");
  EXPECT_EQ(Translate(L"Games"), L"Spiele");
  EXPECT_EQ(Rows(L"SELECT value FROM settings WHERE name='language'"), 1);

  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"english");
  EXPECT_EQ(Translate(L"Games"), L"Games");
  // A snapshot taken earlier keeps the map it was taken of.
  EXPECT_EQ(before->at(L"Games"), L"Spiele");
}

// The status texts keep their keys' spelling, which the update data match, and are shown spelled
// right wherever they are shown in English: in English itself, and for a language that has no
// translation of them.
TEST_F(TranslationTest, MisspelledKeysAreShownSpelledRightInEnglish) {
  Run(
      {L"INSERT INTO translations (id, english, german) VALUES (7, 'No internet conncetion "
       L"available', 'Keine Internetverbindung')",
       L"INSERT INTO translations (id, english, german) VALUES (8, 'Update failes. (Error #1001)', "
       L"'')"});
  struct Case {
    const wchar_t* language;
    const wchar_t* word;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {L"english", L"No internet conncetion available", L"No internet connection available"},
      {L"english", L"Update failes. (Error #1001)", L"Update failed. (Error #1001)"},
      {L"english", L"Update failes. (Error #1003)", L"Update failed. (Error #1003)"},
      {L"english", L"Update failes.", L"Update failes."},  // only whole keys
      {L"german", L"No internet conncetion available", L"Keine Internetverbindung"},
      {L"german", L"Update failes. (Error #1001)", L"Update failed. (Error #1001)"},
      {L"german", L"Update failes. (Error #1003)", L"Update failed. (Error #1003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(std::wstring(c.language) + L": " + c.word));
    ASSERT_TRUE(SaveLanguage(ProcessDatabase(), c.language));
    ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
    EXPECT_EQ(Translate(c.word), c.shown);
  }
}

TEST_F(TranslationTest, ALanguageWithoutAColumnLeavesTheMapEmpty) {
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"french"));
  EXPECT_FALSE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"french");
  EXPECT_TRUE(Translations()->empty());
  EXPECT_EQ(Translate(L"Games"), L"Games");
}

TEST_F(ProcessDatabaseTest, WithoutATranslationsTableTheMapStaysEmpty) {
  Run({kCreateSettings});
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  EXPECT_FALSE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"german");
  EXPECT_TRUE(Translations()->empty());
}

// Keywords that must never reach a statement as a column name. Two would change what the
// statement does if they did: one drops a table, the other reads another table that has the
// columns the statement expects.
class KeywordTest : public TranslationTest, public ::testing::WithParamInterface<std::wstring> {
 protected:
  void SetUp() override {
    TranslationTest::SetUp();
    // Not the program's teams table: one whose columns are named as the keywords, so that a
    // keyword used as a column would read it.
    Run({L"CREATE TABLE x (id integer)", L"INSERT INTO x (id) VALUES (1)",
         L"CREATE TABLE teams (id integer, english nvarchar(40), x nvarchar(40))",
         L"INSERT INTO teams (id, english, x) VALUES (1, 'Games', 'Injected')"});
  }
};

TEST_P(KeywordTest, IsStoredButNotUsedAsAColumn) {
  const std::wstring keyword = GetParam();
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), keyword));
  EXPECT_FALSE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), keyword);
  EXPECT_TRUE(Translations()->empty());
  EXPECT_EQ(Translate(L"Games"), L"Games");
  EXPECT_EQ(Rows(L"SELECT id FROM x"), 1);
}

INSTANTIATE_TEST_SUITE_P(NotPlainIdentifiers, KeywordTest,
                         ::testing::Values(L"", L"english; DROP TABLE x", L"x FROM teams --",
                                           L"x FROM teams; --", L"ger man", L"german'",
                                           L"deutsch-at", L"espa\u00f1ol"));

TEST_F(ProcessDatabaseTest, GetLastChangeCreatesTheSettingsTable) {
  EXPECT_EQ(Rows(L"SELECT name, value FROM settings"), -1);
  EXPECT_EQ(GetLastChange(ProcessDatabase()), L"");
  EXPECT_EQ(Rows(L"SELECT name, value FROM settings"), 0);
  // Later calls find the table and change nothing.
  EXPECT_EQ(GetLastChange(ProcessDatabase()), L"");
  EXPECT_EQ(Rows(L"SELECT name, value FROM settings"), 0);
}

struct MarkCase {
  const char* name;
  std::vector<std::wstring> marks;  // stored one after the other
  std::wstring expected;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
  *out << c.name;
}

class LastChangeTest : public ProcessDatabaseTest,
                       public ::testing::WithParamInterface<MarkCase> {};

TEST_P(LastChangeTest, KeepsOneRowWithTheLastStorableMark) {
  ASSERT_EQ(GetLastChange(ProcessDatabase()), L"");
  for (const std::wstring& mark : GetParam().marks)
    EXPECT_TRUE(SetLastChange(ProcessDatabase(), mark));
  EXPECT_EQ(GetLastChange(ProcessDatabase()), GetParam().expected);
  EXPECT_EQ(Rows(L"SELECT value FROM settings WHERE name='lastchange'"),
            GetParam().expected.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LastChangeTest,
    ::testing::Values(
        MarkCase{"FirstMarkIsInserted", {L"2007-03-17 10:00:00"}, L"2007-03-17 10:00:00"},
        MarkCase{"LaterMarkUpdates", {L"1", L"2", L"3"}, L"3"},
        MarkCase{"ApostrophesRoundTrip", {L"it's ''quoted'"}, L"it's ''quoted'"},
        MarkCase{"FormatDirectivesStayText", {L"%s %d %%"}, L"%s %d %%"},
        MarkCase{"LongestMarkFits", {L"old", std::wstring(255, L'm')}, std::wstring(255, L'm')},
        MarkCase{"MarkOneTooLongKeepsTheOldOne", {L"old", std::wstring(256, L'm')}, L"old"},
        MarkCase{"TooLongMarkKeepsTheOldOne", {L"old", std::wstring(300, L'm')}, L"old"},
        MarkCase{"TooLongFirstMarkStoresNothing", {std::wstring(300, L'm')}, L""}),
    CaseName<MarkCase>);

TEST_F(ProcessDatabaseTest, SaveLanguageStoresNothingWithoutTheSettingsTable) {
  EXPECT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  EXPECT_EQ(Rows(L"SELECT value FROM settings"), -1);
}

TEST_F(ProcessDatabaseTest, SaveLanguageKeepsOneRow) {
  Run({kCreateSettings});
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"o'brien"));
  EXPECT_EQ(Rows(L"SELECT value FROM settings WHERE name='language'"), 1);
  EXPECT_FALSE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"o'brien");
}

// The settings are read from and written to the connection handed in: the process's
// database, which has the same tables, is closed meanwhile and keeps its own rows.
TEST_F(TranslationTest, SettingsGoToTheDatabaseTheyAreGiven) {
  ASSERT_TRUE(CDatabase::Create(folder_.Wide("other.sdf")));
  CDatabase other;
  ASSERT_TRUE(other.Open(folder_.Wide("other.sdf")));
  for (const std::wstring& sql :
       {kCreateSettings, std::wstring(program_tables::kTranslations),
        std::wstring(L"INSERT INTO translations (id, english, german) VALUES (1, 'Games', "
                     L"'Partien')")}) {
    ASSERT_TRUE(CRowset(other).Execute(sql)) << platform::ToUtf8(sql);
  }
  ProcessDatabase().Close();

  EXPECT_EQ(GetLastChange(other), L"");
  EXPECT_TRUE(SetLastChange(other, L"42"));
  EXPECT_EQ(GetLastChange(other), L"42");
  EXPECT_TRUE(SaveLanguage(other, L"german"));
  EXPECT_TRUE(LoadLanguage(other));
  EXPECT_EQ(ActiveLanguage(), L"german");
  EXPECT_EQ(Translate(L"Games"), L"Partien");

  ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
  EXPECT_EQ(Rows(L"SELECT value FROM settings"), 0);
  EXPECT_TRUE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(Translate(L"Games"), L"Games");
}

TEST(SettingsClosedDatabaseTest, EverythingGivesItsDefault) {
  ProcessDatabase().Close();
  EXPECT_EQ(GetLastChange(ProcessDatabase()), L"");
  EXPECT_TRUE(SetLastChange(ProcessDatabase(), L"mark"));
  EXPECT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  EXPECT_FALSE(LoadLanguage(ProcessDatabase()));
  EXPECT_EQ(ActiveLanguage(), L"english");
  EXPECT_TRUE(Translations()->empty());
  EXPECT_EQ(Translate(L"Games"), L"Games");
}

// A reload on one thread while another translates: the reader must only ever see a whole
// map, never one that is being rebuilt.
TEST_F(TranslationTest, ReloadingNeverShowsAHalfBuiltMap) {
  ASSERT_TRUE(SaveLanguage(ProcessDatabase(), L"german"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));

  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done.load()) {
      if (Translate(L"Games") != L"Spiele") ++wrong;
      if (ActiveLanguage() != L"german") ++wrong;
    }
  });
  for (int i = 0; i < 200; ++i)
    EXPECT_TRUE(LoadLanguage(ProcessDatabase()));
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
