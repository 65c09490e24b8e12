// Runs the built scorelane-tool as a process, the way scripts and users run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/tools/tool_fixture.h"

namespace {

// Creation runs in the tool's process and the check in this one, so what is tested is the file
// left on disk after the tool has exited.
TEST_F(ToolTest, CreateDbMakesAnEmptyDatabase) {
  const Outcome created = Tool({"create-db", db_});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, "");
  ASSERT_TRUE(std::filesystem::exists(db_));
  CDatabase database;
  // Opening the file directly, not through the sql command, shows that it is a real database and
  // not just a file of that name.
  EXPECT_TRUE(database.Open(platform::FromUtf8(db_)));
}

TEST_F(ToolTest, CreateDbRefusesAnExistingFile) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // tool starts.
  std::ofstream(db_) << "keep me\n";
  const Outcome outcome = Tool({"create-db", db_});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err, "");
  // The exit code alone would not show that the file was left untouched, so its content is
  // compared too.
  EXPECT_EQ(ReadFile(db_), "keep me\n");

  // A database is refused just the same, and its tables stay.
  std::filesystem::remove(db_);
  CreateDb();
  SqlAll({"CREATE TABLE t (id integer)"});
  EXPECT_EQ(Tool({"create-db", db_}).exitCode, 1);
  // The table is empty, so exit code 0 here means that t still exists; a database made anew would
  // fail with an unknown table.
  EXPECT_EQ(Sql("SELECT id FROM t").exitCode, 0);
}

TEST_F(ToolTest, SqlPrintsColumnNamesAndRowsSeparatedByTabs) {
  CreateDb();
  // A table of the test's own, not the program's games: one column of each kind printed.
  SqlAll({"CREATE TABLE games ( id integer, name nvarchar(40), date datetime, rate float)",
          "INSERT INTO games (id, name, date, rate) VALUES (1, 'North \u00fcber', "
          "'2007-03-17 15:30:00', 1.5)",
          "INSERT INTO games (id, name, date, rate) VALUES (2, NULL, NULL, NULL);",
          "INSERT INTO games (id, name, date, rate) VALUES (3, 'it''s', '2007-12-1', 2)"});

  // ORDER BY fixes the row order that the exact comparison below relies on, and the alias must
  // replace the column's own name in the header.
  const Outcome outcome = Sql("SELECT id, name, date AS kickoff FROM games ORDER BY id");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // Date parts are printed without leading zeros, so 15:30:00 becomes 15:30:0, and a date stored
  // without a time shows midnight as 0:0:0. A NULL prints as an empty field but keeps its tab, so
  // row 2 is "2" followed by two tabs. The doubled quote in the INSERT comes back as one.
  EXPECT_EQ(outcome.out,
            "id\tname\tkickoff\n"
            "1\tNorth \u00fcber\t2007-3-17 15:30:0\n"
            "2\t\t\n"
            "3\tit's\t2007-12-1 0:0:0\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(ToolTest, SqlOnAnEmptyResultPrintsTheColumnNamesOnly) {
  CreateDb();
  SqlAll({program_tables::Narrow(program_tables::kLeagues)});
  // The header appears even with no rows, which lets a script tell an empty result from a
  // statement that has no result.
  EXPECT_EQ(Sql("SELECT id, name FROM leagues WHERE id=1;").out, "id\tname\n");
  // A statement without a result prints nothing.
  const Outcome inserted = Sql("INSERT INTO leagues (id, name) VALUES (1, 'First')");
  EXPECT_EQ(inserted.exitCode, 0);
  EXPECT_EQ(inserted.out, "");
  // Each Sql call is a new process, so the row can be seen here only if the INSERT was saved to
  // the database file.
  EXPECT_EQ(Sql("SELECT name FROM leagues").out, "name\nFirst\n");
}

TEST_F(ToolTest, SqlFailures) {
  // No database has been created yet, so even a valid statement has to fail.
  const Outcome missing = Sql("SELECT 1");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err, "");
  // The sql command must not create the database it fails to find; a mistyped path would otherwise
  // leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(db_));

  std::ofstream(db_) << "not a database\n";
  EXPECT_EQ(Sql("SELECT 1").exitCode, 1);
  // create-db refuses an existing file, so the text file has to go before CreateDb can succeed.
  std::filesystem::remove(db_);

  CreateDb();
  // An unknown table, a misspelt keyword and a column without a type: each must give a message on
  // the error output and leave standard output empty, without even a header line.
  const std::string statements[] = {"SELECT name FROM nowhere", "SELEKT 1", "CREATE TABLE t (id)"};
  for (const std::string& statement : statements) {
    const Outcome outcome = Sql(statement);
    EXPECT_EQ(outcome.exitCode, 1) << statement;
    EXPECT_NE(outcome.err, "") << statement;
    EXPECT_EQ(outcome.out, "") << statement;
  }
}

// Exit code 2 marks a wrong command line, while 1 means that a well-formed command failed. No
// database exists in this test, so getting 2 for the sql cases also shows that the arguments are
// judged before the database is opened.
TEST_F(ToolTest, BadUsagePrintsTheUsageText) {
  const std::vector<std::string> usages[] = {
      {},
      {"frobnicate"},
      {"create-db"},
      {"create-db", "a", "b"},
      {"sql"},
      {"sql", "--db", db_},
      {"sql", db_, "SELECT 1"},
      {"sql", "--database", db_, "SELECT 1"},
      {"sql", "--db", db_, "SELECT 1", "extra"},
  };
  for (const auto& args : usages) {
    const Outcome outcome = Tool(args);
    // The first case has no arguments, so args[0] must not be read for it.
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(outcome.exitCode, 2) << shown;
    EXPECT_NE(outcome.err.find("usage: scorelane-tool"), std::string::npos) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
  }
  // Help that was asked for is a success and goes to standard output; after a mistake the usage
  // text goes to the error output.
  const Outcome help = Tool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("create-db"), std::string::npos);
  EXPECT_NE(help.out.find("sql"), std::string::npos);
}

// Every statement of the settings and lookup code, with its values filled in, as the engine
// gets it; on tables typed as the update creates them.
TEST_F(ToolTest, TheStoreStatementsRunUnchanged) {
  CreateDb();
  // The two games lie on either side of 17 March 2007, the day used in the date steps below. Four
  // days back reaches 13 March, so the game of 14 March (day 9) is found; 60 days ahead reaches 16
  // May, so the game of 21 March (day 10) is found.
  SqlAll({program_tables::Narrow(program_tables::kTranslations),
          "INSERT INTO translations (id, english, german) VALUES (1, 'Games', 'Spiele')",
          program_tables::Narrow(program_tables::kGames),
          "INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date, "
          "stadium, spectators, referee) VALUES (1, 1, 2007, 9, 4, 5, '2:1', '1:0', "
          "'2007-3-14 15:30:00', 3, 20000, 2)",
          "INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date, "
          "stadium, spectators, referee) VALUES (2, 1, 2007, 10, 5, 4, '', '', "
          "'2007-3-21 15:30:00', 4, 0, 3)",
          program_tables::Narrow(program_tables::kTables),
          "INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
          "looses, goals, diff, points) VALUES (1, 1, 2007, 9, 4, 2, 1, 9, 5, 2, 2, '15:9', 6, "
          "17)",
          program_tables::Narrow(program_tables::kLeagues),
          "INSERT INTO leagues (id, name) VALUES (1, 'Premier Division')",
          program_tables::Narrow(program_tables::kTeams),
          "INSERT INTO teams (id, name) VALUES (4, 'North FC')"});

  // One statement with the exit code and the exact standard output expected from it.
  struct Step {
    const char* sql;
    int exitCode;
    const char* out;  // null: not checked
  };
  // The order matters, as all steps share one database. The first CREATE TABLE succeeds and its
  // repeat fails; lastchange gives only a header until it is inserted, and its new value once
  // updated.
  const Step steps[] = {
      // The settings probe fails without the table, and also with it (it has no id column).
      // The statements stand here as the program sends them: the steps are the tool's
      // command lines, compared one by one.
      {"SELECT * FROM settings WHERE id=0;", 1, nullptr},
      {"CREATE TABLE settings (name NVARCHAR(32), value NVARCHAR(255) );", 0, ""},
      {"SELECT * FROM settings WHERE id=0;", 1, nullptr},
      {"CREATE TABLE settings (name NVARCHAR(32), value NVARCHAR(255) );", 1, nullptr},
      {"SELECT value FROM settings WHERE name='lastchange';", 0, "value\n"},
      {"SELECT * FROM settings WHERE name='lastchange';", 0, "name\tvalue\n"},
      {"INSERT INTO settings (name,value) VALUES ('lastchange','2007-03-17 10:00:00');", 0, ""},
      {"UPDATE settings SET value='it''s 2007' WHERE name='lastchange'", 0, ""},
      {"SELECT value FROM settings WHERE name='lastchange';", 0, "value\nit's 2007\n"},
      {"SELECT value FROM settings WHERE name='language';", 0, "value\n"},
      {"INSERT INTO settings (name,value) VALUES('language','english');", 0, ""},
      {"UPDATE settings SET value='german' WHERE name='language';", 0, ""},
      {"SELECT value FROM settings WHERE name='language'", 0, "value\ngerman\n"},
      {"SELECT english AS word, german FROM translations;", 0, "word\tgerman\nGames\tSpiele\n"},
      {"SELECT english AS word, english FROM translations;", 0, "word\tenglish\nGames\tGames\n"},
      {"SELECT day FROM games WHERE league=1 AND season=2007 AND "
       "date>=dateadd(day,-4,'2007-3-17') AND date <='2007-3-17' ORDER BY date DESC",
       0, "day\n9\n"},
      {"SELECT day FROM games WHERE league=1 AND season=2007 AND "
       "date<=dateadd(day,60,'2007-3-17') AND date >='2007-3-17' ORDER BY date ASC",
       0, "day\n10\n"},
      {"SELECT id FROM tables WHERE league=1 AND season=2007 AND day=9", 0, "id\n1\n"},
      {"SELECT id FROM tables WHERE league=1 AND season=2007 AND day=10", 0, "id\n"},
      {"SELECT name FROM leagues where id=1", 0, "name\nPremier Division\n"},
      {"SELECT name FROM teams where id=4", 0, "name\nNorth FC\n"},
      {"SELECT league FROM games WHERE teamh=4 AND season=2007", 0, "league\n1\n"},
      {"SELECT position FROM tables WHERE team=4 AND day=9 AND season=2007", 0, "position\n2\n"},
  };
  for (const Step& step : steps) {
    const Outcome outcome = Sql(step.sql);
    EXPECT_EQ(outcome.exitCode, step.exitCode) << step.sql << "\n" << outcome.err;
    // Comparing a std::string with a null pointer is undefined, so steps without an expected
    // output must skip the comparison.
    if (step.out != nullptr) {
      EXPECT_EQ(outcome.out, step.out) << step.sql;
    }
  }
}

}  // namespace
