// scorelane-tool drive: the pages on the in-memory display, driven from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/scoped_environment.h"
#include "tests/data/program_tables.h"
#include "tests/tools/tool_fixture.h"

namespace {

// Runs scorelane-tool drive on a small database that SetUp builds anew for each test. A test hands
// its commands, one to a line, to Drive as the standard input of a single run, so pages, history
// and favourites carry over from one command to the next. The commands print, banner, history and
// favourites each put out one line, while open and hotspot put out none. The tests rely on this
// when they count the lines and take lines[i] for the i-th printing command.
class DriveTest : public ToolTest {
 protected:
  // One played game of league 1 and the two table rows that agree with it: North won 2:1 and has 3
  // points, South has 0. The table rows are inserted as they stand, so a changed game result must
  // be changed in them too. League 2 has no games and serves only as another favourite to choose.
  void SetUp() override {
    CreateDb();
    SqlAll({
        program_tables::Narrow(program_tables::kLeagues),
        "INSERT INTO leagues (id, name) VALUES (1, 'Alpha League')",
        "INSERT INTO leagues (id, name) VALUES (2, 'Beta League')",
        program_tables::Narrow(program_tables::kTeams),
        "INSERT INTO teams (id, name, stadium, country) VALUES (1, 'North', 1, 1)",
        "INSERT INTO teams (id, name, stadium, country) VALUES (2, 'South', 1, 1)",
        program_tables::Narrow(program_tables::kGames),
        "INSERT INTO games (id, league, season, day, teamh, teamg, result, date) "
        "VALUES (1, 1, 2007, 1, 1, 2, '2:1', '2007-4-28')",
        program_tables::Narrow(program_tables::kTables),
        "INSERT INTO tables VALUES (1, 1, 2007, 1, 1, 1, 0, 1, 1, 0, 0, '2:1', 1, '3')",
        "INSERT INTO tables VALUES (2, 1, 2007, 1, 2, 2, 0, 1, 0, 0, 1, '1:2', -1, '0')",
        program_tables::Narrow(program_tables::kDays),
        "INSERT INTO days (league, year, day) VALUES (1, 2007, 1)",
    });
  }

  // The date is fixed three days after the sample's game of 2007-4-28, so the pages don't depend
  // on the clock. Tests of the options themselves call Tool directly, because this always passes a
  // valid --db and --today.
  Outcome Drive(const std::string& commands, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"drive", "--db", db_, "--today", "2007-5-1"};
    args.insert(args.end(), options.begin(), options.end());
    return Tool(args, commands);
  }
};

TEST_F(DriveTest, StartsOnTheOverviewOfTheFavouriteLeague) {
  const Outcome outcome = Drive("print\nbanner\nhistory\nfavourites\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 4u) << outcome.out;
  // rfind with position 0 can match only at the start of the line, so this tests a prefix.
  EXPECT_EQ(lines[0].rfind("<html><head></head> <body link=\"005000\" alink=\"#FF0000\">", 0), 0u);
  EXPECT_NE(lines[0].find("<a href=\"team?id=1.\">North</a>"), std::string::npos);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 22), "</table></body></html>");
  // The banner's fields are separated by tabs, and only the first is compared.
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "Alpha League");
  EXPECT_EQ(lines[2], "main");
  // Without options the favourites are league 1 and team 0, an id that no team of the sample has.
  EXPECT_EQ(lines[3], "1\t0");
}

TEST_F(DriveTest, TheFavouritesComeFromTheOptionsAndTheStoreIsLeftAlone) {
  // Points the user's configuration at a folder that doesn't exist yet, so that the last check can
  // tell whether the run wrote anything there.
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder_.Path() / "config").string());
  // The comment and the blank line put out nothing, which leaves three lines: favourites, print,
  // and favourites again after the save.
  const Outcome outcome = Drive(
      "# the favourite team's row is highlighted\n\nfavourites\nprint\n"
      "open settings\nhotspot savegeneral?favleague=2&favteam=1\nfavourites\n",
      {"--favleague", "1", "--favteam", "2"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 3u) << outcome.out;
  EXPECT_EQ(lines[0], "1\t2");
  // South is team 2 and stands second, so the highlighted row is the one that begins with place 2.
  EXPECT_NE(
      lines[1].find("<tr bgcolor=\"#A7EEB8\"><td align=\"left\" colspan=\"1\"><font size=\"1\" "
                    "color=\"#000000\">2.</font>"),
      std::string::npos);
  EXPECT_EQ(lines[2], "2\t1");
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "config"));
}

// The update server the settings show and store: the run's own registry in memory, so the
// user's store is neither read nor changed, unless --registry names a store to use instead.
TEST_F(DriveTest, TheRegistryIsTheRunsOwnUnlessAStoreIsNamed) {
  const std::filesystem::path config = folder_.Path() / "config";
  const ScopedEnvironment configHome("XDG_CONFIG_HOME", config.string());
  const std::filesystem::path usersStore = config / "scorelane" / "registry";
  const std::string stored =
      "scorelane-registry 1\n"
      "key \"Software\"\n"
      "key \"Software\" \"Ordwyn\"\n"
      "key \"Software\" \"Ordwyn\" \"Scorelane\"\n"
      "value \"updateserver\" sz \"stored.example\"\n"
      "end\n";
  const std::filesystem::path namedStore = folder_.Path() / "named-registry";
  // Both stores start with the same server. A run that wrongly read one would show stored.example,
  // and one that wrongly wrote to it would change its bytes.
  for (const std::filesystem::path& store : {usersStore, namedStore}) {
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store, std::ios::binary) << stored;
  }
  // Prints the server page twice, before and after saving a new server, hence two lines for each
  // run.
  const std::string commands =
      "open settings\nhotspot updateserver\nprint\n"
      "hotspot saveupdateserver?updateserver=changed.example\nhotspot updateserver\nprint\n";
  // Takes the text between the quotes of the field's value. A missing field gives "(no field)",
  // which keeps it apart from the empty value that the in-memory cases expect.
  const auto shown = [](const std::string& line) {
    const std::string field = "name=\"updateserver\" size=\"30\" value=\"";
    const std::size_t at = line.find(field);
    if (at == std::string::npos) return std::string("(no field)");
    const std::size_t start = at + field.size();
    return line.substr(start, line.find('"', start) - start);
  };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string before;  // the server shown first
    std::string usersStoreAfter;
    std::string namedStoreAfter;
  };
  std::string changed = stored;
  // 14 is the length of "stored.example". The rest of the text stays as it was, so the named store
  // must come back byte for byte with only this value replaced.
  changed.replace(changed.find("stored.example"), 14, "changed.example");
  // The order matters, as the files are not reset between cases. The second in-memory run shows
  // that the first one's change ended with it, and the named store comes last because that run
  // alters its file.
  const std::vector<Case> cases = {
      {"in memory", {}, "", stored, stored},
      {"in memory again", {}, "", stored, stored},
      {"named store", {"--registry", namedStore.string()}, "stored.example", stored, changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Drive(commands, c.options);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 2u) << outcome.out;
    EXPECT_EQ(shown(lines[0]), c.before);
    EXPECT_EQ(shown(lines[1]), "changed.example") << "stored for the rest of the run";
    EXPECT_EQ(ReadFile(usersStore.string()), c.usersStoreAfter);
    EXPECT_EQ(ReadFile(namedStore.string()), c.namedStoreAfter);
  }
}

TEST_F(DriveTest, ASavedResultShowsOnTheGamesPageItGoesBackTo) {
  // saveresult names no game: it applies to the game page opened just before. Saving takes that
  // page off the history, so print shows the games page and back then leads to main.
  const Outcome outcome = Drive(
      "open games?league=1\nhotspot game?id=1\nhistory\n"
      "hotspot saveresult?teamhgoals=3&teamggoals=3\nhistory\nprint\nback\nhistory\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 4u) << outcome.out;
  EXPECT_EQ(lines[0], "main\tgames?league=1\tgame?id=1");
  EXPECT_EQ(lines[1], "main\tgames?league=1");
  EXPECT_NE(lines[2].find("<a href=\"game?id=1.\">3:3</a>"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "main");
  EXPECT_EQ(Sql("SELECT result FROM games WHERE id=1").out, "result\n3:3\n");
}

TEST_F(DriveTest, APageWithoutAViewerPrintsAnEmptyLine) {
  const Outcome outcome = Drive("open teamgraph?id=1\nprint\nbanner\n");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 2u) << outcome.out;
  // print still puts out its line when there is no viewer, and the banner shows that the page did
  // open.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "North");
}

TEST_F(DriveTest, EveryPageOpens) {
  struct PageCase {
    std::string command;
    std::string documentStart;  // empty: the page shows no viewer
  };
  // Ends with a space after the alink attribute so that the settings pages can append their
  // bgcolor.
  const std::string dataPage = "<html><head></head><body link=\"005000\" alink=\"#FF0000\" ";
  // The cases run in this order within one run. The hotspot commands must stay behind "open
  // settings", as they are followed from the page then open.
  const std::vector<PageCase> cases = {
      {"open main", "<html><head></head> <body link="},
      {"open league?league=1", dataPage},
      {"open table?league=1", dataPage},
      {"open games?league=1", dataPage},
      {"open game?id=1", dataPage},
      {"open goalgetters", dataPage},
      {"open myteam", dataPage},
      {"open teams", dataPage},
      {"open team?id=1", dataPage},
      {"open stadiums", dataPage},
      {"open stadium?id=1", dataPage},
      {"open teamgraph?id=1", ""},
      {"open settings", dataPage + "bgcolor=\"#188C8D\">"},
      {"hotspot general", dataPage + "bgcolor=\"#188C8D\">"},
      {"hotspot language", dataPage + "bgcolor=\"#188C8D\">"},
      {"hotspot selectleagues", dataPage + "bgcolor=\"#188C8D\">"},
      // The open data, from a copy on this machine that holds none of the sample's leagues:
      // the run ends at once, and the page shows no viewer.
      {"open update", ""},
  };
  std::string commands;
  for (const PageCase& c : cases)
    commands += c.command + "\nprint\n";
  const std::filesystem::path store = folder_.Path() / "registry";
  std::ofstream(store, std::ios::binary)
      << "scorelane-registry 1\nkey \"Software\"\nkey \"Software\" \"Ordwyn\"\n"
         "key \"Software\" \"Ordwyn\" \"Scorelane\"\nvalue \"opendatabase\" sz \""
      << (folder_.Path() / "copy").string() << "\"\nend\n";
  // Names a team of the sample as favourite for the myteam page, since without the option the
  // favourite team is 0.
  const Outcome outcome = Drive(commands, {"--favteam", "1", "--registry", store.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), cases.size()) << outcome.out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Needs its own branch: an empty prefix matches every line, and an empty line has no last 14
    // characters to take.
    if (cases[i].documentStart.empty()) {
      EXPECT_EQ(lines[i], "") << cases[i].command;
    } else {
      EXPECT_EQ(lines[i].rfind(cases[i].documentStart, 0), 0u) << cases[i].command << "\n"
                                                               << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].size() - 14), "</body></html>") << cases[i].command;
    }
  }
}

TEST_F(DriveTest, AnUnknownCommandEndsWithExitCodeTwo) {
  // A bare open is accepted and the run goes on. "fly away" ends it, so the second favourites
  // prints nothing. The exit code is the same as for bad options, but the message names the
  // command instead of giving the usage.
  const Outcome outcome = Drive("favourites\nopen\nfly away\nfavourites\n");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.out, "1\t0\n") << "open with no address opens nothing; the rest is not run";
  EXPECT_NE(outcome.err.find("fly away"), std::string::npos);
  EXPECT_EQ(outcome.err.find("usage:"), std::string::npos);
}

TEST_F(DriveTest, BadOptionsPrintTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"drive"},
      {"drive", "--db"},
      {"drive", "--db", db_, "--today", "2007-13-1"},
      {"drive", "--db", db_, "--today", "yesterday"},
      {"drive", "--db", db_, "--size", "480"},
      {"drive", "--db", db_, "--size", "0x588"},
      {"drive", "--db", db_, "--favleague", "one"},
      {"drive", "--db", db_, "--colour", "red"},
      {"drive", "--db", db_, "--registry", ""},
  };
  // The print command is there to show that nothing on standard input is carried out once the
  // options are refused.
  for (const std::vector<std::string>& args : cases) {
    const Outcome outcome = Tool(args, "print\n");
    EXPECT_EQ(outcome.exitCode, 2) << args.back();
    EXPECT_EQ(outcome.out, "") << args.back();
    EXPECT_NE(outcome.err.find("usage:"), std::string::npos) << args.back();
  }
  // Well-formed options with a database that isn't there give exit code 1, not the 2 of a usage
  // error.
  const Outcome missing = Tool({"drive", "--db", (folder_.Path() / "none.sdf").string()}, "");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

}  // namespace
