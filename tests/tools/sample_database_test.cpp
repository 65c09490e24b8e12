// The sample database that the build makes from the sample documents
// (scripts/make_sample_db.cmake), run here on a folder of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

class SampleDatabaseTest : public ToolTest {
 protected:
  // Runs the script that makes db_ from the documents in the folder.
  Outcome MakeDatabase(const std::string& documents = SAMPLE_DOCUMENTS) {
    return Run({CMAKE_COMMAND, "-DTOOL=" + std::string(SCORELANE_TOOL), "-DDOCUMENTS=" + documents,
                "-DDATABASE=" + db_, "-P", MAKE_SAMPLE_DB});
  }

  // The single value that the query gives (the line after the column names).
  std::string Value(const std::string& statement) {
    const Outcome outcome = Sql(statement);
    EXPECT_EQ(outcome.exitCode, 0) << statement << "\n" << outcome.err;
    const std::size_t start = outcome.out.find('\n');
    if (start == std::string::npos) return {};
    const std::size_t end = outcome.out.find('\n', start + 1);
    return outcome.out.substr(start + 1, end - start - 1);
  }

  // What the folder holds besides the database, such as a temporary file left behind.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("maindb.sdf") != std::string::npos && name != "maindb.sdf")
        names.push_back(name);
    }
    return names;
  }
};

TEST_F(SampleDatabaseTest, HoldsEveryLeagueWithItsGamesDaysAndStandings) {
  const Outcome made = MakeDatabase();
  ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
  struct League {
    int id;
    const char* name;
    int games;
    int days;
    int standings;  // one row per team and matchday
  };
  const std::vector<League> leagues = {
      {1, "Deutsche Bundesliga", 306, 34, 18 * 34},
      {2, "Deutsche 2. Bundesliga", 306, 34, 18 * 34},
      {3, "English Premier League", 380, 38, 20 * 38},
      {4, "Corvania Demo League", 90, 18, 10 * 18},
  };
  for (const League& league : leagues) {
    const std::string id = std::to_string(league.id);
    EXPECT_EQ(Value("SELECT name FROM leagues WHERE id=" + id), league.name);
    EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM games WHERE season=2007 AND league=" + id),
              std::to_string(league.games))
        << league.name;
    EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM days WHERE year=2007 AND league=" + id),
              std::to_string(league.days))
        << league.name;
    EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM tables WHERE season=2007 AND league=" + id),
              std::to_string(league.standings))
        << league.name;
    // Every game's teams are in the teams table, so no page shows a game without names.
    EXPECT_EQ(Value("SELECT COUNT(games.id) AS n FROM games, teams WHERE teams.id=games.teamh "
                    "AND season=2007 AND league=" +
                    id),
              std::to_string(league.games))
        << league.name;
    EXPECT_EQ(Value("SELECT selected FROM selectedleagues WHERE league=" + id), "1");
  }
  // The 2006/07 results name no scorers.
  EXPECT_EQ(Value("SELECT COUNT(goals.id) AS n FROM goals, games WHERE games.id=goals.game AND "
                  "games.season=2007 AND games.league<>4"),
            "0");
  EXPECT_NE(Value("SELECT COUNT(id) AS n FROM goals WHERE league=4"), "0");
  EXPECT_EQ(Value("SELECT value FROM settings WHERE name='language'"), "english");
  // Letters outside ASCII survive the Latin-1 documents.
  EXPECT_EQ(Value("SELECT name FROM teams WHERE id=10006"), "\xC3\x89toile Marlowe");
  EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM teams WHERE name='Bayern M\xC3\xBCnchen'"), "1");
  EXPECT_EQ(Value("SELECT german FROM translations WHERE english='Capacity'"), "Kapazit\xC3\xA4t");
  EXPECT_EQ(Value("SELECT name FROM languages WHERE keyword='french'"),
            "Fran\xC3\xA7"
            "ais");
  EXPECT_TRUE(Leftovers().empty());
}

// Beside 2006/07 the sample holds the long histories of the Bundesliga and the Premier League and
// two seasons of La Liga, Serie A and Ligue 1, each league selected for updates.
TEST_F(SampleDatabaseTest, HoldsTheLongHistoriesAndTheOtherLeaguesSeasons) {
  const Outcome made = MakeDatabase();
  ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
  struct League {
    int id;
    const char* name;
    const char* seasons;  // first, last, how many
  };
  const std::vector<League> leagues = {
      {1, "Deutsche Bundesliga", "1964\t2027\t64"},
      {3, "English Premier League", "1993\t2027\t35"},
      {5, "Spain Primera Divisi\xC3\xB3n", "2026\t2027\t2"},
      {6, "Italian Serie A", "2026\t2027\t2"},
      {7, "French Ligue 1", "2026\t2027\t2"},
  };
  for (const League& league : leagues) {
    const std::string id = std::to_string(league.id);
    EXPECT_EQ(Value("SELECT name FROM leagues WHERE id=" + id), league.name);
    EXPECT_EQ(Value("SELECT MIN(season) AS a, MAX(season) AS b, COUNT(DISTINCT season) AS n FROM "
                    "games WHERE league=" +
                    id),
              league.seasons)
        << league.name;
    EXPECT_EQ(Value("SELECT selected FROM selectedleagues WHERE league=" + id), "1");
  }

  // Every season is whole: each club meets every other at home once, and the standings have a
  // row per club and matchday. A season written over by another, or one cut short, fails here.
  EXPECT_EQ(Value("SELECT COUNT(*) AS n FROM (SELECT league, season, COUNT(id) AS games, "
                  "COUNT(DISTINCT teamh) AS clubs, COUNT(DISTINCT day) AS days FROM games GROUP "
                  "BY league, season) AS s WHERE games <> clubs * (clubs - 1) OR clubs * days <> "
                  "(SELECT COUNT(id) FROM tables WHERE tables.league=s.league AND "
                  "tables.season=s.season)"),
            "0");
  EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM games WHERE teamh NOT IN (SELECT id FROM teams) OR "
                  "teamg NOT IN (SELECT id FROM teams)"),
            "0");

  // Final tables as they were published: two points a win until the change to three.
  struct Final {
    const char* what;
    int league;
    int season;
    int day;
    const char* top;  // the first two: name and points
  };
  const std::vector<Final> finals = {
      {"Bundesliga 1963/64", 1, 1964, 30, "1. FC K\xC3\xB6ln\t45\nMSV Duisburg\t39"},
      {"Bundesliga 1994/95", 1, 1995, 34, "Borussia Dortmund\t49\nWerder Bremen\t48"},
      {"Bundesliga 1995/96", 1, 1996, 34, "Borussia Dortmund\t68\nBayern M\xC3\xBCnchen\t62"},
      {"Premier League 1992/93", 3, 1993, 42, "Manchester United FC\t84\nAston Villa FC\t74"},
  };
  for (const Final& final : finals) {
    const Outcome top =
        Sql("SELECT teams.name AS name, tables.points AS points FROM tables, teams WHERE "
            "teams.id=tables.team AND tables.league=" +
            std::to_string(final.league) + " AND tables.season=" + std::to_string(final.season) +
            " AND tables.day=" + std::to_string(final.day) +
            " AND tables.position<=2 ORDER BY "
            "tables.position");
    EXPECT_EQ(top.out, std::string("name\tpoints\n") + final.top + "\n") << final.what;
  }
  EXPECT_EQ(Value("SELECT COUNT(games.id) AS n FROM games, teams WHERE teams.id=games.teamh AND "
                  "games.league=5 AND games.season=2026 AND teams.name='FC Barcelona'"),
            "19");
}

// A user's entered results live in the database: making it again keeps it as it is, also when
// the documents have changed since.
TEST_F(SampleDatabaseTest, LeavesAnExistingDatabaseAlone) {
  ASSERT_EQ(MakeDatabase().exitCode, 0);
  SqlAll({"UPDATE games SET result='9:8' WHERE id=10001"});

  const std::filesystem::path changed = folder_.Path() / "documents";
  std::filesystem::copy(SAMPLE_DOCUMENTS, changed);
  std::filesystem::remove(changed / "demo-games.txt");
  std::ofstream(changed / "extra.txt", std::ios::binary)
      << "$games;id,integer,0;result,string,20;$10001,0:0;$";
  const Outcome again = MakeDatabase(changed.string());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Value("SELECT result FROM games WHERE id=10001"), "9:8");
  EXPECT_EQ(Value("SELECT COUNT(id) AS n FROM games WHERE league=4"), "90");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SampleDatabaseTest, LeavesAnyFileInItsPlaceAlone) {
  std::ofstream(db_, std::ios::binary) << "not a database";
  EXPECT_EQ(MakeDatabase().exitCode, 0);
  EXPECT_EQ(ReadFile(db_), "not a database");
}

TEST_F(SampleDatabaseTest, MakesNothingWithoutDocuments) {
  std::filesystem::create_directory(folder_.Path() / "empty");
  const Outcome outcome = MakeDatabase((folder_.Path() / "empty").string());
  EXPECT_NE(outcome.exitCode, 0);
  EXPECT_NE(outcome.err.find("no documents"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(db_));
  EXPECT_TRUE(Leftovers().empty());
}

// A document the update refuses (a table name that is no plain identifier) stops the run
// before any database is put in place.
TEST_F(SampleDatabaseTest, MakesNothingWhenADocumentIsRefused) {
  const std::filesystem::path documents = folder_.Path() / "documents";
  std::filesystem::create_directory(documents);
  std::ofstream(documents / "bad.txt", std::ios::binary) << "$bad name;id,integer,0;$1;$";
  std::ofstream(documents / "manifest.txt", std::ios::binary) << "bad.txt\n";
  const Outcome outcome = MakeDatabase(documents.string());
  EXPECT_NE(outcome.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(db_));
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
