// Importing the seasons of other leagues: names outside ISO 8859-1, clubs that meet four times,
// calendar-year seasons and the tables of 2 points a win, as documents.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sampledata/openfootball_import.h"
#include "testing/file_bytes.h"

namespace {

// What one import gave. The documents are keyed by name, so a test fetches one with at(), which
// throws and so fails the test when the import wrote no such document.
struct Imported {
  bool ok = false;
  std::string error;
  std::map<std::string, std::string> documents;  // by file name
};

// Imports results files without a club list, so teams go by the names the files use, and drops the
// notes. The documents are copied even when the import fails, which lets a test check that a
// refused import hands out none.
Imported Import(const std::vector<ImportFile>& results) {
  ImportSources sources;
  sources.results = results;
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  Imported imported;
  imported.ok = ImportOpenFootball(sources, documents, notes, imported.error);
  for (const ImportedDocument& document : documents)
    imported.documents[document.fileName] = document.bytes;
  return imported;
}

// The rows of a document, each split into its fields (none of these hold quotes).
std::vector<std::vector<std::string>> Rows(const std::string& bytes) {
  // The rows lie between the second '$' of a document and the next one, and each ends with ';':
  // "$t;h$1,A;2,B;$" gives {1, A} and {2, B}.
  std::vector<std::vector<std::string>> rows;
  // The search starts at 1 to pass the '$' that opens the document; from 0 it would stop there and
  // the header would be read as rows.
  const std::size_t start = bytes.find('$', 1) + 1;
  std::string row;
  std::vector<std::string> fields(1);
  for (std::size_t i = start; i < bytes.size() && bytes[i] != '$'; ++i) {
    if (bytes[i] == ';') {
      rows.push_back(fields);
      // One empty field is left, not none, since the next character is appended to fields.back().
      fields.assign(1, "");
    } else if (bytes[i] == ',') {
      fields.emplace_back();
    } else {
      fields.back() += bytes[i];
    }
  }
  return rows;
}

TEST(ImportLeagues, TurkishNamesAreWrittenInTheirNearestLettersAndNothingIsRefused) {
  const std::string path = std::string(SCORELANE_TEST_DATA) + "/tr-2025-26_tr1.txt";
  // The 0 gives no league, so the heading decides it; a test that passes a code instead fixes the
  // league itself.
  const Imported imported = Import({{path, ReadFile(path), 0}});
  ASSERT_TRUE(imported.ok) << imported.error;
  const std::string& teams = imported.documents.at("teams.txt");
  // The file is UTF-8 but the documents are ISO 8859-1: the single byte \xE7 is that set's own c
  // with a cedilla and stays, while letters outside the set lose their marks.
  EXPECT_NE(teams.find("Gen\xE7lerbirligi"), std::string::npos);
  EXPECT_NE(teams.find("Istanbul Basaksehir"), std::string::npos);
}

// The headings of the older files name Austria's leagues "Österr.": their seasons are Austria's,
// not the Bundesliga of Germany.
TEST(ImportLeagues, TheOlderAustrianHeadingsNameAustriasLeagues) {
  // Each heading with the document it must lead to, named by league and by the year the season
  // ends: 2014/15 in league 12 gives games-12-2015.txt. "Erste Liga" and "2. Liga" are two names
  // of one league, 22.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xC3\x96sterr. Bundesliga 2014/15", "games-12-2015.txt"},
      {"\xC3\x96sterreich Bundesliga 2014/15", "games-12-2015.txt"},
      {"\xC3\x96sterr. Erste Liga 2014/15", "games-22-2015.txt"},
      {"\xC3\x96sterr. 2. Liga 2019/20", "games-22-2020.txt"},
      {"Deutsche Bundesliga 2014/15", "games-1-2015.txt"},
  };
  for (const auto& [heading, games] : cases) {
    const Imported imported =
        Import({{"at.txt", "= " + heading + "\nSpieltag 1\n[Sa 24.8.]\n  A  3-2  B\n", 0}});
    ASSERT_TRUE(imported.ok) << heading << ": " << imported.error;
    EXPECT_EQ(imported.documents.count(games), 1u) << heading;
  }
}

TEST(ImportLeagues, ClubsThatMeetFourTimesGetAGameAndGoalIdsForEachMeeting) {
  std::string text = "= Scottish Premiership 2025/26\n";
  // Each turn adds four lines below the heading, so the text has 17 lines after the loop, which
  // fixes the line of the error expected further down.
  for (int day = 1; day <= 4; ++day) {
    text += "\xE2\x96\xAA Matchday " + std::to_string(day) + "\n  Sat Sep " + std::to_string(day) +
            "\n    A  2-1  B\n        (X 10', Y 20'; Z 30')\n";
  }
  const Imported imported = Import({{"sco.txt", text, 0}});
  ASSERT_TRUE(imported.ok) << imported.error;
  for (const char* name : {"games-11-2026.txt", "goals-11-2026.txt"}) {
    // The set drops repeated ids, so it is as large as the list of rows only if each row has its
    // own.
    std::set<std::string> ids;
    const auto rows = Rows(imported.documents.at(name));
    for (const auto& row : rows)
      ids.insert(row[0]);
    EXPECT_EQ(ids.size(), rows.size()) << name;
    // Four meetings of three goals each, two before the ';' for the home team and one after it for
    // the guests, make 12 goal rows.
    EXPECT_EQ(rows.size(), std::string(name).starts_with("games") ? 4u : 12u) << name;
  }
  text += "\xE2\x96\xAA Matchday 5\n  Sat Sep 5\n    A  2-1  B\n";
  const Imported fifth = Import({{"sco.txt", text, 0}});
  EXPECT_FALSE(fifth.ok);
  EXPECT_NE(fifth.error.find("sco.txt:20: the 5th game of the same home and guest teams"),
            std::string::npos)
      << fifth.error;
}

TEST(ImportLeagues, ACalendarYearSeasonIsThatYear) {
  const Imported imported = Import(
      {{"br.txt",
        "= Brazil S\xC3\xA9rie A 2025\n\xE2\x96\xAA Matchday 1\n  Sat Mar 29\n    A v B  1-0\n",
        0}});
  ASSERT_TRUE(imported.ok) << imported.error;
  const auto games = Rows(imported.documents.at("games-14-2025.txt"));
  ASSERT_EQ(games.size(), 1u);
  // The season is the year of the heading itself; a heading of 2025/26 would give 2026.
  EXPECT_EQ(games[0][2], "2025");
  // A game without a kick-off time is written at midnight.
  EXPECT_EQ(games[0][8], "2025-03-29 00:00:00");
}

TEST(ImportLeagues, TheTablesOfOldSeasonsGiveTwoPointsAWin) {
  const std::string path = std::string(SCORELANE_TEST_DATA) + "/de-1963-64-1-bundesliga.txt";
  const Imported imported = Import({{path, ReadFile(path), 0}});
  ASSERT_TRUE(imported.ok) << imported.error;
  // The rows run matchday by matchday and 16 teams play, so the last 16 rows are the final table
  // and the first of them is its leader.
  const auto tables = Rows(imported.documents.at("tables-1-1964.txt"));
  ASSERT_FALSE(tables.empty());
  // The last table's first row: Köln (team 36, as in the sample), 30 games, 78:40, 45 points.
  const std::vector<std::string>& champion = tables[tables.size() - 16];
  EXPECT_EQ(champion[3], "30");
  EXPECT_EQ(champion[4], "36");
  EXPECT_EQ(champion[5], "1");
  EXPECT_EQ(champion[11], "78:40");
  // 17 wins and 11 draws give 17 * 2 + 11 = 45; at 3 points a win they would give 62.
  EXPECT_EQ(champion[13], "45");
}

TEST(ImportLeagues, RefusesWhatWouldOverwriteOrOutgrowASeason) {
  const std::string season = "Spieltag 1\n[Sa 24.8.]\n  Werder Bremen  3-2  Borussia Dortmund\n";
  // Both seasons hold the very same game, so only the year of the heading can tell their documents
  // and ids apart.
  const Imported twice = Import({{"1963-64.txt", "= Deutsche Bundesliga 1963/64\n" + season, 0},
                                 {"1964-65.txt", "= Deutsche Bundesliga 1964/65\n" + season, 0}});
  // Seasons before 2007/08 are documents of their own, not one games-1.txt.
  ASSERT_TRUE(twice.ok) << twice.error;
  EXPECT_EQ(twice.documents.count("games-1-1964.txt"), 1u);
  EXPECT_EQ(twice.documents.count("games-1-1965.txt"), 1u);
  EXPECT_NE(Rows(twice.documents.at("games-1-1964.txt"))[0][0],
            Rows(twice.documents.at("games-1-1965.txt"))[0][0]);

  std::string crowd = "= Liga 2006/07\nSpieltag 1\n[Sa 24.8.]\n";
  for (int team = 0; team < 51; ++team)
    crowd += "  Home " + std::to_string(team) + "  1-0  Guest " + std::to_string(team) + "\n";
  const Imported many = Import({{"crowd.txt", crowd, 0}});
  EXPECT_FALSE(many.ok);
  // "Liga" names no league the import knows, yet this error comes first: the file is read before
  // its league is looked up.
  EXPECT_EQ(many.error, "crowd.txt:54: a season of more than 100 teams, more than any league has");
}

}  // namespace

namespace {

// The row of a document whose first field is id.
std::vector<std::string> RowOf(const std::string& bytes, const std::string& id) {
  // An id that is missing gives an empty row, which no expected row equals, so the comparison
  // fails and shows both.
  for (const std::vector<std::string>& row : Rows(bytes)) {
    if (row.front() == id) return row;
  }
  return {};
}

// Looks a team up by its exact name, so that the expected rows need not fix ids. An unknown name
// gives an empty id.
std::string TeamId(const Imported& imported, const std::string& name) {
  for (const std::vector<std::string>& row : Rows(imported.documents.at("teams.txt"))) {
    if (row.at(1) == name) return row.front();
  }
  return {};
}

// The Premier League of 2023/24: the season's rules, its three deductions with their teams,
// matchdays and reason, the final table with them, and the date of its newest result.
TEST(ImportLeagues, EachSeasonWritesItsRulesDeductionsAndNewestResult) {
  const std::string path =
      std::string(SCORELANE_SAMPLE_DATA) + "/history/eng/2023-24-1-premierleague.txt";
  const Imported imported = Import({{path, ReadFile(path), 3}});
  ASSERT_TRUE(imported.ok) << imported.error;
  // The id is the league followed by the season's last year: 3 and 2024 give 32024. After league
  // and year come the points for a win, a draw and a defeat, then the order that breaks ties.
  EXPECT_EQ(RowOf(imported.documents.at("rules.txt"), "32024"),
            (std::vector<std::string>{"32024", "3", "2024", "3", "1", "0", "goal-difference goals",
                                      "carried"}));
  const std::string everton = TeamId(imported, "Everton FC");
  const std::string forest = TeamId(imported, "Nottingham Forest FC");
  const std::string reason = "Breach of the profit and sustainability rules";
  // A deduction's id is the season's id with a three-digit count from 000. The fields before the
  // reason are the points taken and the matchday from which they are missing.
  EXPECT_EQ(Rows(imported.documents.at("deductions.txt")),
            (std::vector<std::vector<std::string>>{
                {"32024000", "3", "2024", everton, "6", "13", reason},
                {"32024001", "3", "2024", everton, "2", "33", reason},
                {"32024002", "3", "2024", forest, "4", "30", reason}}));
  EXPECT_EQ(RowOf(imported.documents.at("freshness.txt"), "32024"),
            (std::vector<std::string>{"32024", "3", "2024", "2024-05-19 16:00:00"}));

  // Everton's points after matchdays 12, 13 and 38: the 14 won, then 14 won less 6, and 48
  // less 8.
  std::map<std::string, std::string> points;
  // Collects Everton's points by matchday: field 3 is the matchday, 4 the team and 13 the points.
  for (const std::vector<std::string>& row : Rows(imported.documents.at("tables-3-2024.txt"))) {
    if (row.at(4) == everton) points[row.at(3)] = row.at(13);
  }
  // A matchday without a row gives an empty string here and fails the comparison instead of
  // throwing.
  EXPECT_EQ(points["12"], "14");
  EXPECT_EQ(points["13"], "8");
  EXPECT_EQ(points["38"], "40");
}

TEST(ImportLeagues, ASeasonWithoutResultsHasNoNewestResultAndOldSeasonsTheirOwnRules) {
  const Imported imported = Import(
      {{"de.txt", "= Deutsche Bundesliga 1965/66\n\nMatchday 1\n  Sat Aug 14\n    A v B\n", 1}});
  ASSERT_TRUE(imported.ok) << imported.error;
  // The season keeps its row with NULL for the date, as its one game has no result.
  EXPECT_EQ(RowOf(imported.documents.at("freshness.txt"), "11966"),
            (std::vector<std::string>{"11966", "1", "1966", "NULL"}));
  EXPECT_EQ(RowOf(imported.documents.at("rules.txt"), "11966"),
            (std::vector<std::string>{"11966", "1", "1966", "2", "1", "0", "goal-average goals",
                                      "carried"}));
  // A season without deductions gets no such document at all, not an empty one.
  EXPECT_EQ(imported.documents.count("deductions.txt"), 0u);
}

// The deductions of 2023/24 belong to clubs by name, and this season holds just A and B. The whole
// import is refused, with no documents, rather than the deduction being dropped.
TEST(ImportLeagues, ADeductionOfAClubNotInTheSeasonIsRefused) {
  const Imported imported =
      Import({{"eng.txt",
               "= English Premier League 2023/24\n\nMatchday 1\n[Fri Aug/11]\n  A  1-0  B\n", 3}});
  EXPECT_FALSE(imported.ok);
  EXPECT_NE(imported.error.find("eng.txt: competition_rules.txt deducts points of Everton FC"),
            std::string::npos)
      << imported.error;
  EXPECT_TRUE(imported.documents.empty());
}

}  // namespace
