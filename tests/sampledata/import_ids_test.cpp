// The ids of imported rows: the same club, stadium, league and game get the same id in every
// import, so that files imported in any order into any database, the sample's included, add rows
// and never rename or overwrite one that is there.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sampledata/openfootball_import.h"
#include "testing/file_bytes.h"

namespace {

struct Imported {
  bool ok = false;
  std::string error;
  std::map<std::string, std::string> documents;  // by file name
};

Imported Import(const std::vector<ImportFile>& results, const std::vector<ImportFile>& clubs = {}) {
  ImportSources sources;
  sources.results = results;
  sources.clubs = clubs;
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  Imported imported;
  imported.ok = ImportOpenFootball(sources, documents, notes, imported.error);
  for (const ImportedDocument& document : documents)
    imported.documents[document.fileName] = document.bytes;
  return imported;
}

using Row = std::vector<std::string>;

// The table a document fills and its rows, each split into its fields; quoted fields keep their
// quotes, which is all these comparisons need.
std::string TableOf(const std::string& bytes) {
  return bytes.substr(1, bytes.find(';') - 1);
}

std::vector<Row> Rows(const std::string& bytes) {
  std::vector<Row> rows;
  std::size_t i = bytes.find('$', 1) + 1;
  Row fields(1);
  bool quoted = false;
  for (; i < bytes.size() && (quoted || bytes[i] != '$'); ++i) {
    const char c = bytes[i];
    if (c == '\\' && quoted && i + 1 < bytes.size()) {
      fields.back() += bytes.substr(i++, 2);
    } else if (c == '"') {
      quoted = !quoted;
      fields.back() += c;
    } else if (!quoted && c == ';') {
      rows.push_back(fields);
      fields.assign(1, "");
    } else if (!quoted && c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return rows;
}

// Every row of every document by table and id, as a database that applied them holds them.
using Database = std::map<std::string, std::map<std::string, Row>>;

void Apply(const std::string& bytes, Database& database) {
  for (const Row& row : Rows(bytes))
    database[TableOf(bytes)][row[0]] = row;
}

std::vector<std::string> Column(const std::string& bytes, std::size_t column) {
  std::vector<std::string> values;
  for (const Row& row : Rows(bytes))
    values.push_back(row.at(column));
  return values;
}

std::string Season(const std::string& heading, const std::string& games) {
  return "= " + heading + "\n\xE2\x96\xAA Matchday 1\n  Sat Aug 16 2025\n" + games;
}

TEST(ImportIds, AClubIsOneTeamUnderItsCanonicalNameInEverySeasonAndLeague) {
  const std::string kClubs =
      "= Germany\nBayern M\xC3\xBCnchen, 1900, M\xC3\xBCnchen\n"
      "  | FC Bayern M\xC3\xBCnchen\nSV Wehen Wiesbaden, 1926, Wiesbaden\n";
  const std::vector<ImportFile> files = {
      {"a.txt", Season("Deutsche Bundesliga 2025/26", "    FC Bayern M\xC3\xBCnchen  1-0  Wehen\n"),
       0},
      {"b.txt",
       "= Deutsche Bundesliga 2026/27\n\xE2\x96\xAA Matchday 1\n  Sat Aug 15 2026\n"
       "    Bayern M\xC3\xBCnchen  2-0  Wehen\n",
       0},
      {"c.txt", Season("Deutsche 2. Bundesliga 2025/26", "    Wehen  0-0  Arminia Bielefeld\n"), 0},
  };
  struct Case {
    const char* what;
    std::vector<ImportFile> clubs;
    std::vector<std::string> teams;  // the teams document's ids
    std::string bayernIn2027;
  };
  const std::vector<Case> cases = {
      // Without a list each spelling is a name of its own; the one the sample knows keeps its id.
      {"without a club list", {}, {"1144416869", "1946079876", "1", "4"}, "1"},
      // With one, both spellings are the club of the sample, and Wehen is one team in two leagues.
      {"with a club list", {{"de.clubs.txt", kClubs, 0}}, {"1", "1946079876", "4"}, "1"},
  };
  for (const Case& c : cases) {
    const Imported imported = Import(files, c.clubs);
    ASSERT_TRUE(imported.ok) << c.what << ": " << imported.error;
    EXPECT_EQ(Column(imported.documents.at("teams.txt"), 0), c.teams) << c.what;
    EXPECT_EQ(Column(imported.documents.at("games-1-2027.txt"), 4),
              std::vector<std::string>{c.bayernIn2027})
        << c.what;
    // Wehen (hosts in the 2. Bundesliga, guests in the Bundesliga) is one id in both.
    EXPECT_EQ(Column(imported.documents.at("games-2-2026.txt"), 4),
              Column(imported.documents.at("games-1-2026.txt"), 5))
        << c.what;
  }
}

// The sample's documents as a database that applied them holds them, without La Liga (league 5),
// which the sample holds too: its seasons' documents are left out, and so are the teams that
// play no game left and the stadiums that no team or game left names.
Database SampleWithoutLaLiga() {
  Database sample;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_DOCUMENTS)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = ReadFile(entry.path());
    if (name.find("-5-") != std::string::npos) continue;
    if (bytes.starts_with("$") && entry.path().extension() == ".txt") Apply(bytes, sample);
  }
  std::set<std::string> playing;
  std::set<std::string> grounds;
  for (const auto& [id, game] : sample["games"]) {
    playing.insert({game.at(4), game.at(5)});
    grounds.insert(game.at(9));
  }
  std::erase_if(sample["teams"], [&](const auto& team) { return !playing.contains(team.first); });
  for (const auto& [id, team] : sample["teams"])
    grounds.insert(team.at(8));
  std::erase_if(sample["stadiums"],
                [&](const auto& stadium) { return !grounds.contains(stadium.first); });
  return sample;
}

// La Liga, imported on its own and applied to the sample database, adds its rows: every id it
// shares with the sample's documents is a row the sample has already, unchanged.
TEST(ImportIds, LaLigaAppliedToTheSampleRenamesAndOverwritesNothing) {
  Database sample = SampleWithoutLaLiga();
  ASSERT_FALSE(sample["games"].empty());
  const std::string data = SCORELANE_TEST_DATA;
  const Imported liga = Import({{"liga.txt", ReadFile(data + "/es-2025-26-1-liga.txt"), 0}},
                               {{"es.clubs.txt", ReadFile(data + "/es.clubs.txt"), 0}});
  ASSERT_TRUE(liga.ok) << liga.error;
  ASSERT_EQ(Rows(liga.documents.at("games-5-2026.txt")).size(), 380u);
  EXPECT_EQ(Column(liga.documents.at("leagues.txt"), 1),
            std::vector<std::string>{"Spain Primera Divisi\xF3n"});
  std::size_t added = 0;
  for (const auto& [name, bytes] : liga.documents) {
    for (const Row& row : Rows(bytes)) {
      const auto& rows = sample[TableOf(bytes)];
      const auto there = rows.find(row[0]);
      if (there == rows.end()) {
        ++added;
        continue;
      }
      EXPECT_EQ(there->second, row) << name << " would change row " << row[0];
      EXPECT_NE(TableOf(bytes), "games") << name;
      EXPECT_NE(TableOf(bytes), "teams") << name;
    }
  }
  EXPECT_GT(added, 380u);
}

// A game moved to another matchday and date keeps its id, so that its row is replaced; the
// table rows before its old matchday stay as they were.
TEST(ImportIds, AMovedGameKeepsItsIdAndANewResultChangesOnlyItsRowsFromItsMatchdayOn) {
  const auto season = [](const std::string& movedGame, const std::string& lastResult) {
    return "= Spain Primera Divisi\xC3\xB3n 2025/26\n"
           "\xE2\x96\xAA Matchday 1\n  Sat Aug 16 2025\n    A  1-0  B\n    C  2-2  D\n" +
           movedGame +
           "\xE2\x96\xAA Matchday 2\n  Sat Aug 23 2025\n    B  0-1  C\n    D  1-1  A\n"
           "\xE2\x96\xAA Matchday 3\n  Sat Aug 30 2025\n    A  v  C\n    B  v  D" +
           lastResult + "\n";
  };
  const Imported before = Import({{"es.txt", season("", ""), 0}});
  ASSERT_TRUE(before.ok) << before.error;
  const std::vector<Row> games = Rows(before.documents.at("games-5-2026.txt"));
  ASSERT_EQ(games.size(), 6u);

  // B - D moved from matchday 3 to a weekday of matchday 2.
  std::string early = season("", "");
  early.erase(early.find("    B  v  D"), std::string("    B  v  D").size());
  early.insert(early.find("\xE2\x96\xAA Matchday 3"), "  Wed Aug 27 2025\n    B  v  D\n");
  const Imported movedOnce = Import({{"es.txt", early, 0}});
  ASSERT_TRUE(movedOnce.ok) << movedOnce.error;
  std::map<std::string, Row> byId;
  for (const Row& row : Rows(movedOnce.documents.at("games-5-2026.txt")))
    byId[row[0]] = row;
  ASSERT_EQ(byId.size(), 6u);
  int movedRows = 0;
  for (const Row& row : games) {
    ASSERT_EQ(byId.count(row[0]), 1u) << row[0];
    EXPECT_EQ(byId[row[0]][4], row[4]);
    EXPECT_EQ(byId[row[0]][5], row[5]);
    const bool isMoved = row[3] == "3" && byId[row[0]][3] == "2";
    movedRows += isMoved ? 1 : 0;
    EXPECT_TRUE(byId[row[0]] == row || isMoved) << row[0];
  }
  EXPECT_EQ(movedRows, 1);

  // One new result: that game's row and the tables of matchday 3 change, nothing else.
  const Imported after = Import({{"es.txt", season("", "  2-0"), 0}});
  ASSERT_TRUE(after.ok) << after.error;
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : before.documents) {
    if (after.documents.at(name) != bytes) changed.push_back(name);
  }
  // The new result is also the season's newest.
  EXPECT_EQ(changed,
            (std::vector<std::string>{"freshness.txt", "games-5-2026.txt", "tables-5-2026.txt"}));
  const auto differing = [&](const std::string& name) {
    const std::vector<Row> old = Rows(before.documents.at(name));
    const std::vector<Row> now = Rows(after.documents.at(name));
    std::vector<Row> rows;
    for (std::size_t i = 0; i < old.size() && i < now.size(); ++i) {
      if (old[i] != now[i]) rows.push_back(now[i]);
    }
    EXPECT_EQ(old.size(), now.size()) << name;
    return rows;
  };
  const std::vector<Row> changedGames = differing("games-5-2026.txt");
  ASSERT_EQ(changedGames.size(), 1u);
  EXPECT_EQ(changedGames[0][6], "2:0");
  for (const Row& row : differing("tables-5-2026.txt"))
    EXPECT_EQ(row[3], "3") << row[0];
}

// Clubs that meet twice as the same home and guest: each meeting keeps its id when the file
// lists the earlier one after the later, as a detailed file lists a moved game.
TEST(ImportIds, TheMeetingsOfTwoClubsCountByDateNotByTheirPlaceInTheFile) {
  const std::string first = "\xE2\x96\xAA Matchday 1\n  Sat Aug 2 2025\n    A  1-0  B\n";
  const std::string second = "\xE2\x96\xAA Matchday 2\n  Sat Aug 9 2025\n    A  2-2  B\n";
  const std::string heading = "= Scottish Premiership 2025/26\n";
  std::map<std::string, std::string> results;  // by id: matchday and result
  for (const std::string& text : {heading + first + second, heading + second + first}) {
    const Imported imported = Import({{"sco.txt", text, 0}});
    ASSERT_TRUE(imported.ok) << imported.error;
    for (const Row& row : Rows(imported.documents.at("games-11-2026.txt"))) {
      const auto [known, added] = results.emplace(row[0], row[3] + " " + row[6]);
      EXPECT_EQ(known->second, row[3] + " " + row[6]) << row[0];
    }
  }
  EXPECT_EQ(results.size(), 2u);
}

TEST(ImportIds, SeasonsOfEveryLeagueAndYearGetDocumentsAndIdsOfTheirOwn) {
  const std::vector<std::string> headings = {"Deutsche Bundesliga 1963/64",
                                             "Deutsche Bundesliga 1964/65",
                                             "Deutsche Bundesliga 2006/07",
                                             "English Premier League 2006/07",
                                             "Spain Primera Divisi\xC3\xB3n 2006/07",
                                             "English Football League 1888/89",
                                             "Italian Serie A 2025/26",
                                             "French Ligue 1 2025/26",
                                             "Netherlands Eredivisie 2025/26",
                                             "Portuguese Primeira Liga 2025/26",
                                             "English Championship 2025/26",
                                             "Scottish Premiership 2025/26",
                                             "Austria | Bundesliga 2025/26",
                                             "Turkish S\xC3\xBCper Lig 2025/26",
                                             "Deutsche Bundesliga 2098/99"};
  std::vector<ImportFile> files;
  for (const std::string& heading : headings) {
    files.push_back(
        {heading, "= " + heading + "\nSpieltag 1\n[Sa 24.8.]\n  A  3-2  B\n  B  1-0  A\n", 0});
  }
  const Imported imported = Import(files);
  ASSERT_TRUE(imported.ok) << imported.error;
  std::map<std::string, std::set<long long>> idsByTable;
  std::size_t seasons = 0;
  for (const auto& [name, bytes] : imported.documents) {
    if (name.starts_with("games-")) ++seasons;
    for (const Row& row : Rows(bytes)) {
      const long long id = std::stoll(row[0]);
      EXPECT_GT(id, 0) << name;
      EXPECT_LE(id, INT_MAX) << name;
      EXPECT_TRUE(idsByTable[TableOf(bytes)].insert(id).second) << name << " repeats id " << id;
    }
  }
  EXPECT_EQ(seasons, headings.size());
  // The published seasons keep their names and first ids; the others are named by their year.
  EXPECT_EQ(Column(imported.documents.at("games-1.txt"), 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Column(imported.documents.at("games-3.txt"), 0),
            (std::vector<std::string>{"613", "614"}));
  EXPECT_EQ(imported.documents.count("games-1-1964.txt"), 1u);
  EXPECT_EQ(imported.documents.count("games-5-2007.txt"), 1u);
  EXPECT_EQ(imported.documents.count("games-3-1889.txt"), 1u);
}

TEST(ImportIds, WhatCannotGetAnIdOfItsOwnIsRefusedNamingBoth) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
    int league = 0;
  };
  const std::vector<Case> cases = {
      {"two clubs of one hash",
       Season("Deutsche Bundesliga 2025/26", "    Club Hephpy  1-0  Club Eaevza\n"),
       "the teams \"club hephpy\" and \"club eaevza\" would both get id 1488417979"},
      {"a league of no code", Season("Liga 2025/26", "    A  1-0  B\n"),
       "x.txt: no league of the open data is called \"Liga\"; give its code (such as es.1)"},
      {"a season beyond the ids",
       "= Deutsche Bundesliga 2099/00\n\xE2\x96\xAA Matchday 1\n  Sat Aug 15 2099\n    A  1-0  B\n",
       "x.txt: season 2100 of league 1 has no ids: they are laid out for leagues 1 to 52 and "
       "seasons ending 1888 to 2099"},
      {"the demo league's id", Season("Liga 2025/26", "    A  1-0  B\n"),
       "x.txt: league 4 is the demo league's, whose documents it would overwrite", 4},
  };
  for (const Case& c : cases) {
    const Imported imported = Import({{"x.txt", c.text, c.league}});
    EXPECT_FALSE(imported.ok) << c.what;
    EXPECT_EQ(imported.error, c.error) << c.what;
    EXPECT_TRUE(imported.documents.empty()) << c.what;
  }
  // Given its code, the league of no name of the table is imported.
  EXPECT_TRUE(Import({{"x.txt", Season("Liga 2025/26", "    A  1-0  B\n"), 23}}).ok);
}

}  // namespace
