/*
 * Runs the import-openfootball command on small files written by the tests and on whole sample
 * seasons, and checks what it leaves behind. Data flows in one direction: a helper writes the
 * inputs into the test's own folder, the command turns them into documents under out_, apply loads
 * those into a new database, and queries come back as tab-separated lines to compare. So an import
 * has to succeed before Apply, and Apply has to run before the first query. Tests about failures
 * and repeated runs skip the database and compare the documents byte by byte. The second fixture
 * reuses the helpers of the first and feeds the detailed and JSON layouts instead of the plain
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

// A German results file: matchday 1's game Nürnberg - Dortmund was moved to February.
const std::string kGermanResults =
    "= Testliga 2006/07\n"
    "\n"
    "Spieltag 1\n"
    "[Fr 11.8.]\n"
    "  Bayern München           2-0  Borussia Dortmund\n"
    "[Sa 12.8.]\n"
    "  Hannover 96              1-1  Kickers Nowhere\n"
    "\n"
    "Spieltag 2\n"
    "[Fr 18.8.]\n"
    "  Borussia Dortmund        3-0  Hannover 96\n"
    "  Kickers Nowhere          0-1  bayern munchen\n"
    "\n"
    "Spieltag 1\n"
    "[Mi 14.2.]\n"
    "  1. FC Nürnberg           1-2  Borussia Dortmund\n";

// An English one, with kick-off times and half-time results.
const std::string kEnglishResults =
    "= Test Premier League 2006/07\r\n"
    "Matchday 1\r\n"
    "[Sat Aug/19]\r\n"
    "  15.00  Arsenal FC     1-1 (0-0)  Chelsea\r\n";

// The lines starting with "|" give further names of the club above them. Kickers Nowhere is left
// out on purpose of the test, and Dortmund has no "@" ground here, so its stadium can come only
// from the stadium list. The country row is expected as plain "Germany", without the second name
// in the heading.
const std::string kClubs =
    "= Germany \xE2\x80\xA2 Deutschland\n"
    "Bayern München, 1900,    @ Allianz Arena,   München\n"
    "  | Bayern | Fußball Club Bayern München\n"
    "Borussia Dortmund, 1909,  Dortmund\n"
    "  | Dortmund\n"
    "Hannover 96, 1896, Hannover\n"
    "1. FC Nürnberg, 1900, Nürnberg\n";

// These lines end in CRLF, as the English results do, so a carriage return left on a line would
// show up in the expected rows. The results say "Chelsea", which reaches Chelsea FC through the
// "|" line. Both cities are expected as plain "London", without the part in brackets or what
// follows it.
const std::string kEnglishClubs =
    "= England\r\n"
    "Arsenal FC, 1886, @ Emirates Stadium, London (Highbury)\r\n"
    "Chelsea FC, 1905, @ Stamford Bridge, London (Fulham) \xE2\x80\xBA Greater London\r\n"
    "  | Chelsea\r\n";

// The import has to drop the "$" marks and the underscores: the expected rows hold "Allianz Arena"
// and 66016. The text after "#" is data as well, since it names the home club. Westfalenstadion
// has no year, so its build column stays empty.
const std::string kStadiums =
    "= Germany\n"
    "$Allianz$ Arena, 66_016, 2005,  München    # FC Bayern München\n"
    "Westfalenstadion,   67_000,   Dortmund    #  Borussia Dortmund\n";

// The first line is a header. The second club is given by its other name "Dortmund", and its
// homepage must still land in the row of Borussia Dortmund.
const std::string kProps = "Name, Web\nBayern München, www.fcbayern.de\nDortmund, www.bvb.de\n";

// Holds the helpers for one import into a fresh folder and for reading it back. The folder, the
// database path and the calls that run the tool come from ToolTest.
class ImportOpenFootballTest : public ToolTest {
 protected:
  // Returns the path, so that a call can stand directly in an argument list: the file is complete
  // before the command that names it starts. A second call with the same name replaces the text.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_.Path() / name).string();
    // Binary mode keeps the CRLF and LF line ends exactly as the constants spell them on every
    // platform. The stream is a temporary, so it is flushed and closed at the end of this
    // statement, before anyone reads the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The import of the small files above into out_.
  Outcome Import(const std::string& germanResults = kGermanResults) {
    // A --league applies to the results files that follow it, so de.txt belongs to de.1 (id 1) and
    // eng.txt to eng.1 (id 3). Only the German text can be swapped by the caller; the English file
    // stays valid, which lets a test show that one bad file stops the whole run.
    return Tool({"import-openfootball", "--out", out_, "--clubs", Write("de.clubs.txt", kClubs),
                 "--clubs", Write("eng.clubs.txt", kEnglishClubs), "--stadiums",
                 Write("de.stadiums.txt", kStadiums), "--props", Write("props.txt", kProps),
                 "--league", "de.1", Write("de.txt", germanResults), "--league", "eng.1",
                 Write("eng.txt", kEnglishResults)});
  }

  // Creates the database and applies every document of out_ to it.
  void Apply() {
    CreateDb();
    std::vector<std::string> args = {"apply", "--db", db_};
    // The iterator promises no order, so the documents reach apply in whatever order the file
    // system gives. It throws if out_ does not exist, which is the case until an import has
    // succeeded.
    for (const auto& entry : std::filesystem::directory_iterator(out_))
      args.push_back(entry.path().string());
    const Outcome applied = Tool(args);
    // A fatal assertion in a helper ends only the helper. The calling test goes on to its queries,
    // so when this one fails, the first message in the log is the one to read.
    ASSERT_EQ(applied.exitCode, 0) << applied.out << applied.err;
  }

  // The rows of a query, one a line, without the header line.
  std::vector<std::string> Rows(const std::string& statement) {
    const Outcome outcome = Sql(statement);
    EXPECT_EQ(outcome.exitCode, 0) << statement << "\n" << outcome.err;
    std::vector<std::string> rows;
    // start stands on the line break before the next row, at first the one that ends the header.
    // With "id\tname\n1\tTestliga\n" it is 7, the next break is at 18, and substr(8, 10) gives
    // "1\tTestliga". Then start + 1 equals the size, 19, and the loop ends. Without any line break
    // the result is empty.
    std::size_t start = outcome.out.find('\n');
    while (start != std::string::npos && start + 1 < outcome.out.size()) {
      const std::size_t end = outcome.out.find('\n', start + 1);
      // If the last line has no line break, end is npos: the length becomes huge, substr cuts it
      // at the end of the text, and the loop stops on the npos in start.
      rows.push_back(outcome.out.substr(start + 1, end - start - 1));
      start = end;
    }
    return rows;
  }

  // Initialised from folder_, which is ready by then because base classes are constructed first.
  // The fixture only forms the path and does not create the folder, so its existence tells whether
  // an import wrote something.
  const std::string out_ = (folder_.Path() / "documents").string();
};

TEST_F(ImportOpenFootballTest, WritesEveryDocumentAndTheyApplyIntoTheRightRows) {
  const Outcome imported = Import();
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  // The command prints the name of each document on a line of its own. Games, days and tables come
  // once per league, with the league id in the name; the 2006/07 season adds no year to it, unlike
  // the later seasons further down.
  EXPECT_EQ(imported.out,
            "leagues.txt\ncountries.txt\nteams.txt\nstadiums.txt\ngames-1.txt\ndays-1.txt\n"
            "tables-1.txt\ngames-3.txt\ndays-3.txt\ntables-3.txt\nrules.txt\nfreshness.txt\n");
  Apply();

  // The ids follow from the --league arguments, the names from the headings without their season:
  // "= Testliga 2006/07" becomes "Testliga".
  EXPECT_EQ(Rows("SELECT id, name FROM leagues ORDER BY id"),
            (std::vector<std::string>{"1\tTestliga", "3\tTest Premier League"}));
  EXPECT_EQ(Rows("SELECT id, name FROM countries ORDER BY id"),
            (std::vector<std::string>{"1\tGermany", "2\tEngland"}));
  // "bayern munchen" finds Bayern München without case and accents; Kickers Nowhere is no
  // club of the lists and keeps its name and its league's country. ü and ß arrive intact. The
  // clubs of the sample keep their published ids; a new one takes its name's.
  EXPECT_EQ(
      Rows("SELECT id, name, country, fname, founded, stadium, homepage FROM teams ORDER BY id"),
      (std::vector<std::string>{
          "1\tBayern München\t1\tFußball Club Bayern München\t1900\t1\twww.fcbayern.de",
          "2\tBorussia Dortmund\t1\t\t1909\t2\twww.bvb.de",
          "14\t1. FC Nürnberg\t1\t\t1900\t\t",
          "15\tHannover 96\t1\t\t1896\t\t",
          "37\tArsenal FC\t2\t\t1886\t406051140\t",
          "55\tChelsea FC\t2\t\t1905\t45\t",
          "843289103\tKickers Nowhere\t1\t\t\t\t",
      }));
  // Bayern's stadium by its '@' name, Dortmund's by the stadium list naming its home club,
  // the English ones only named by their clubs.
  EXPECT_EQ(
      Rows("SELECT id, name, country, city, capacity, build FROM stadiums ORDER BY id"),
      (std::vector<std::string>{
          "1\tAllianz Arena\t1\tMünchen\t66016\t2005", "2\tWestfalenstadion\t1\tDortmund\t67000\t",
          "45\tStamford Bridge\t2\tLondon\t\t", "406051140\tEmirates Stadium\t2\tLondon\t\t"}));
  // The moved game keeps matchday 1 and its own date; the English one its kick-off time.
  EXPECT_EQ(Rows("SELECT id, league, season, day, teamh, teamg, result, date, stadium FROM games "
                 "ORDER BY id"),
            (std::vector<std::string>{
                "1\t1\t2007\t1\t1\t2\t2:0\t2006-8-11 0:0:0\t1",
                "2\t1\t2007\t1\t15\t843289103\t1:1\t2006-8-12 0:0:0\t",
                "3\t1\t2007\t2\t2\t15\t3:0\t2006-8-18 0:0:0\t2",
                "4\t1\t2007\t2\t843289103\t1\t0:1\t2006-8-18 0:0:0\t",
                "5\t1\t2007\t1\t14\t2\t1:2\t2007-2-14 0:0:0\t",
                "613\t3\t2007\t1\t37\t55\t1:1\t2006-8-19 15:0:0\t406051140",
            }));
  // A season goes by the year it ends in, so 2006/07 is 2007. The ids leave room for the leagues
  // before: two leagues of 34 matchdays take 1 to 68, so league 3 starts at 69. In the same way
  // its first game above is 613, after two times 306 games.
  EXPECT_EQ(Rows("SELECT id, league, year, day FROM days ORDER BY id"),
            (std::vector<std::string>{"1\t1\t2007\t1", "2\t1\t2007\t2", "69\t3\t2007\t1"}));
  // After matchday 1 the moved game counts already: Dortmund has two games.
  EXPECT_EQ(Rows("SELECT day, position, team, dev, games, wins, draws, looses, goals, diff, "
                 "points FROM tables WHERE league=1 ORDER BY day, position"),
            (std::vector<std::string>{
                "1\t1\t1\t0\t1\t1\t0\t0\t2:0\t2\t3",
                "1\t2\t2\t0\t2\t1\t0\t1\t2:3\t-1\t3",
                "1\t3\t15\t0\t1\t0\t1\t0\t1:1\t0\t1",
                "1\t4\t843289103\t0\t1\t0\t1\t0\t1:1\t0\t1",
                "1\t5\t14\t0\t1\t0\t0\t1\t1:2\t-1\t0",
                "2\t1\t1\t0\t2\t2\t0\t0\t3:0\t3\t6",
                "2\t2\t2\t0\t3\t2\t0\t1\t5:3\t2\t6",
                "2\t3\t843289103\t1\t2\t0\t1\t1\t1:2\t-1\t1",
                "2\t4\t15\t-1\t2\t0\t1\t1\t1:4\t-3\t1",
                "2\t5\t14\t0\t1\t0\t0\t1\t1:2\t-1\t0",
            }));
  // One matchday with two teams makes two rows. Two leagues with 34 tables of 18 rows take 2 * 34
  // * 18 = 1224 ids, so the first row of league 3 is 1225.
  EXPECT_EQ(Rows("SELECT id FROM tables WHERE league=3 ORDER BY id"),
            (std::vector<std::string>{"1225", "1226"}));
}

TEST_F(ImportOpenFootballTest, ABadInputNamesItsFileAndLineAndWritesNothing) {
  struct Case {
    std::string results;
    std::string says;
  };
  // The line numbers in the messages count from 1 and include the heading. In both texts the
  // faulty line is the fourth: a score written with a colon instead of a hyphen, and a word that
  // is not the matchday heading of this layout.
  const std::vector<Case> cases = {
      {"= Liga 2006/07\nSpieltag 1\n[Fr 11.8.]\n  Bayern 2:0 Dortmund\n",
       "de.txt:4: a game line needs a result of the form h-g"},
      {"= Liga 2006/07\nSpieltag 1\n[Fr 11.8.]\nRunde 2\n", "de.txt:4: the line fits no layout"},
  };
  // Exit code 1 stands for content that cannot be accepted; the checks after the loop expect 2 for
  // a file that cannot be read or for missing arguments. No import has succeeded yet in this test,
  // so out_ must still be absent after each case.
  for (const Case& c : cases) {
    const Outcome outcome = Import(c.results);
    EXPECT_EQ(outcome.exitCode, 1) << c.says;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.says;
  }

  // Into a folder that already holds documents, nothing is replaced either.
  ASSERT_EQ(Import().exitCode, 0);
  const std::string teams = ReadFile(std::filesystem::path(out_) / "teams.txt");
  EXPECT_EQ(Import(cases[0].results).exitCode, 1);
  EXPECT_EQ(ReadFile(std::filesystem::path(out_) / "teams.txt"), teams);

  // The results file exists but is empty, and the clubs file does not exist. The message must name
  // the clubs file, with its full path.
  const Outcome missing = Tool({"import-openfootball", "--out", out_, "--clubs",
                                (folder_.Path() / "absent.txt").string(), Write("x.txt", "")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read " + (folder_.Path() / "absent.txt").string()),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(Tool({"import-openfootball", "--out", out_}).exitCode, 2) << "no results file";
}

// A document that cannot take its place (a folder has its name, here the last one written)
// fails the run before any other document changes: the folder is as the run before left it.
TEST_F(ImportOpenFootballTest, ARunThatFailsOnItsLastDocumentLeavesTheFolderAsItWas) {
  const Outcome first = Import();
  ASSERT_EQ(first.exitCode, 0);
  // The output ends in a line break, so the search starts one character before it and finds the
  // break in front of the last name. With "a.txt\nb.txt\n", size 12, it looks back from 10 and
  // finds 5; substr(6, 12 - 5 - 2) is then "b.txt".
  const std::size_t lastLine = first.out.rfind('\n', first.out.size() - 2);
  const std::string last = first.out.substr(lastLine + 1, first.out.size() - lastLine - 2);
  const std::filesystem::path out(out_);
  // The document has to go first, because a folder cannot be created where a file of that name
  // stands. Afterwards the folder blocks the write regardless of the user's rights, which a
  // read-only file would not do for an administrator.
  ASSERT_TRUE(std::filesystem::remove(out / last)) << last;
  std::filesystem::create_directory(out / last);
  // No import writes a document of this name, so it stands for a foreign file in the folder that
  // has to survive the failed run.
  std::ofstream(out / "manifest.txt") << "kept\n";
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    before[entry.path().filename().string()] = ReadFile(entry.path());

  // The extra matchday makes this run's documents differ from the first run's. With the same
  // input, documents replaced before the failure would have the same bytes, and the comparison
  // below could not notice them.
  const Outcome failed = Import(kGermanResults +
                                "\nSpieltag 3\n[Sa 3.3.]\n  Hannover 96  2-2  "
                                "Kickers Nowhere\n");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("cannot write " + (out / last).string()), std::string::npos)
      << failed.err;
  std::map<std::string, std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    after[entry.path().filename().string()] = ReadFile(entry.path());
  EXPECT_EQ(after, before);
  // A failed run must not leave a working folder next to out_ either. Since out_ is called
  // "documents", a name beginning with ".documents" is what this looks for.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".documents")) << entry.path();
}

// The final tables of 2006/07 as they were published.
struct PublishedRow {
  // The name as the teams table holds it after the import, not the spelling of the results file,
  // because whole rows are compared as text.
  const char* team;
  int games, wins, draws, losses;
  // Scored and conceded in one text, in the same form as the goals column of the tables.
  const char* goals;
  int points;
};

// The order is part of the data: the test takes a row's place in the list as its expected
// position. Teams level on points show the ranking by goal difference, as with Mainz (34:57, -23)
// ahead of Aachen (46:70, -24), both on 34 points, although Aachen won and scored more.
const std::vector<PublishedRow> kBundesliga = {
    {"VfB Stuttgart", 34, 21, 7, 6, "61:37", 70},
    {"FC Schalke 04", 34, 21, 5, 8, "53:32", 68},
    {"Werder Bremen", 34, 20, 6, 8, "76:40", 66},
    {"Bayern München", 34, 18, 6, 10, "55:40", 60},
    {"Bayer 04 Leverkusen", 34, 15, 6, 13, "54:49", 51},
    {"1. FC Nürnberg", 34, 11, 15, 8, "43:32", 48},
    {"Hamburger SV", 34, 10, 15, 9, "43:37", 45},
    {"VfL Bochum", 34, 13, 6, 15, "49:50", 45},
    {"Borussia Dortmund", 34, 12, 8, 14, "41:43", 44},
    {"Hertha BSC", 34, 12, 8, 14, "50:55", 44},
    {"Hannover 96", 34, 12, 8, 14, "41:50", 44},
    {"Arminia Bielefeld", 34, 11, 9, 14, "47:49", 42},
    {"Energie Cottbus", 34, 11, 8, 15, "38:49", 41},
    {"Eintracht Frankfurt", 34, 9, 13, 12, "46:58", 40},
    {"VfL Wolfsburg", 34, 8, 13, 13, "37:45", 37},
    {"1. FSV Mainz 05", 34, 8, 10, 16, "34:57", 34},
    {"Alemannia Aachen", 34, 9, 7, 18, "46:70", 34},
    {"Bor. Mönchengladbach", 34, 6, 8, 20, "23:44", 26},
};

// Ordered by position as well. Duisburg and Freiburg both have 60 points; Duisburg stands ahead
// with +26 against +16, despite one win fewer.
const std::vector<PublishedRow> kZweiteBundesliga = {
    {"Karlsruher SC", 34, 21, 7, 6, "69:41", 70},
    {"Hansa Rostock", 34, 16, 14, 4, "49:30", 62},
    {"MSV Duisburg", 34, 16, 12, 6, "66:40", 60},
    {"SC Freiburg", 34, 17, 9, 8, "55:39", 60},
    {"SpVgg Greuther Fürth", 34, 16, 6, 12, "53:40", 54},
    {"1. FC Kaiserslautern", 34, 13, 14, 7, "48:34", 53},
    {"FC Augsburg", 34, 14, 10, 10, "43:32", 52},
    {"TSV 1860 München", 34, 14, 6, 14, "47:49", 48},
    {"1. FC Köln", 34, 12, 10, 12, "49:50", 46},
    {"FC Erzgebirge Aue", 34, 13, 6, 15, "46:48", 45},
    {"SC Paderborn 07", 34, 11, 9, 14, "32:41", 42},
    {"TuS Koblenz", 34, 11, 8, 15, "36:45", 41},
    {"FC Carl Zeiss Jena", 34, 9, 11, 14, "40:56", 38},
    {"Kickers Offenbach", 34, 9, 9, 16, "42:59", 36},
    {"Rot-Weiss Essen", 34, 8, 11, 15, "34:40", 35},
    {"SpVgg Unterhaching", 34, 9, 8, 17, "33:49", 35},
    {"Wacker Burghausen", 34, 7, 11, 16, "42:63", 32},
    {"Eintracht Braunschweig", 34, 4, 11, 19, "20:48", 23},
};

// Twenty teams, hence 38 games each. Liverpool (57:27, +30) comes before Arsenal (63:35, +28) on
// 68 points each, so the goal difference has to decide before the number of goals scored.
const std::vector<PublishedRow> kPremierLeague = {
    {"Manchester United FC", 38, 28, 5, 5, "83:27", 89},
    {"Chelsea FC", 38, 24, 11, 3, "64:24", 83},
    {"Liverpool FC", 38, 20, 8, 10, "57:27", 68},
    {"Arsenal FC", 38, 19, 11, 8, "63:35", 68},
    {"Tottenham Hotspur FC", 38, 17, 9, 12, "57:54", 60},
    {"Everton FC", 38, 15, 13, 10, "52:36", 58},
    {"Bolton Wanderers FC", 38, 16, 8, 14, "47:52", 56},
    {"Reading FC", 38, 16, 7, 15, "52:47", 55},
    {"Portsmouth FC", 38, 14, 12, 12, "45:42", 54},
    {"Blackburn Rovers FC", 38, 15, 7, 16, "52:54", 52},
    {"Aston Villa FC", 38, 11, 17, 10, "43:41", 50},
    {"Middlesbrough FC", 38, 12, 10, 16, "44:49", 46},
    {"Newcastle United FC", 38, 11, 10, 17, "38:47", 43},
    {"Manchester City FC", 38, 11, 9, 18, "29:44", 42},
    {"West Ham United FC", 38, 12, 5, 21, "35:59", 41},
    {"Fulham FC", 38, 8, 15, 15, "38:60", 39},
    {"Wigan Athletic FC", 38, 10, 8, 20, "37:59", 38},
    {"Sheffield United FC", 38, 10, 8, 20, "32:55", 38},
    {"Charlton Athletic FC", 38, 8, 10, 20, "34:60", 34},
    {"Watford FC", 38, 5, 13, 20, "29:59", 28},
};

TEST_F(ImportOpenFootballTest, TheRealSeasonsEndWithTheirPublishedTables) {
  // The macro has to be a string literal with the folder of the sample files; the build must
  // define it, or this test does not compile.
  const std::string data = SCORELANE_SAMPLE_DATA;
  // There is no --league here, yet the rows are expected under the ids 1, 2 and 3: the import has
  // to tell the league from the results files themselves.
  const Outcome imported =
      Tool({"import-openfootball", "--out", out_, "--clubs", data + "/de.clubs.txt", "--clubs",
            data + "/eng.clubs.txt", "--stadiums", data + "/de.stadiums.txt", "--stadiums",
            data + "/eng.stadiums.txt", "--props", data + "/de.clubs.props.txt", "--props",
            data + "/eng.clubs.props.txt", data + "/de-2006-07-1-bundesliga.txt",
            data + "/de-2006-07-2-bundesliga2.txt", data + "/eng-2006-07-1-premierleague.txt"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  Apply();

  struct League {
    int id;
    // Serves both as the matchday of the final table and as the number of matchdays. Each pair of
    // teams meets twice, so n teams need 2 * (n - 1) days: 34 for 18 teams, 38 for 20.
    int lastDay;
    const std::vector<PublishedRow>* table;
  };
  for (const League& league : {League{1, 34, &kBundesliga}, League{2, 34, &kZweiteBundesliga},
                               League{3, 38, &kPremierLeague}}) {
    std::vector<std::string> expected;
    int position = 0;
    for (const PublishedRow& row : *league.table) {
      // The fields must follow the column order of the SELECT below, joined by tabs. The first
      // expected line is "1\tVfB Stuttgart\t34\t21\t7\t6\t61:37\t70".
      expected.push_back(std::to_string(++position) + "\t" + row.team + "\t" +
                         std::to_string(row.games) + "\t" + std::to_string(row.wins) + "\t" +
                         std::to_string(row.draws) + "\t" + std::to_string(row.losses) + "\t" +
                         row.goals + "\t" + std::to_string(row.points));
    }
    EXPECT_EQ(Rows("SELECT position, name, games, wins, draws, looses, goals, points FROM tables, "
                   "teams WHERE teams.id=tables.team AND league=" +
                   std::to_string(league.id) + " AND season=2007 AND day=" +
                   std::to_string(league.lastDay) + " ORDER BY position"),
              expected)
        << "league " << league.id;
    // Counting the days as well catches a missing or surplus matchday, which the final table alone
    // would not reveal.
    EXPECT_EQ(Rows("SELECT COUNT(id) AS n FROM days WHERE league=" + std::to_string(league.id)),
              std::vector<std::string>{std::to_string(league.lastDay)});
  }
}

// A season of today in the detailed layout: grounds, attendance, referees and goals, a
// penalty and an own goal among them, kick-off times with their offset from UTC.
const std::string kDetailed =
    "= Germany | Bundesliga 2025/26\n"
    "\xE2\x96\xAA Regular Season - 1\n"
    "Fri Aug 22 20:30 UTC+2 @ Allianz Arena, Munich, Att: 75000\n"
    "  Bayern M\xC3\xBCnchen v Borussia Dortmund  2-1 (1-0)\n"
    "     (Harry KANE 45+2', 12'(p);\n"
    "      Dayot UPAMECANO 80'(og))\n"
    "\n"
    "Bayern M\xC3\xBCnchen: Manuel NEUER - Harry KANE\n"
    "Borussia Dortmund: Gregor KOBEL\n"
    "\n"
    "Refs: Felix ZWAYER (GER), Robert Kempter (GER)\n"
    "\n"
    "Sat Aug 23 15:30 UTC+2 @ Niedersachsenstadion, Hannover, Att: 49000\n"
    "  Hannover 96 v 1. FC N\xC3\xBCrnberg  0-0\n"
    "\n"
    "\xE2\x96\xAA Regular Season - 2\n"
    "Sun Aug 31 17:30 UTC+2 @ Max-Morlock-Stadion, N\xC3\xBCrnberg, Att: 50000\n"
    "  1. FC N\xC3\xBCrnberg v Bayern M\xC3\xBCnchen  0-1 (0-1)\n"
    "     (Harry KANE 9')\n";

// The season after, in the JSON form: one result, the other games still to come.
std::string Json(const std::string& secondScore = "") {
  // secondScore is pasted in right after team2 of the second game, so it has to be empty or start
  // with a comma, as in ', "score": [2, 0]'. Empty means that the game has no result yet. The
  // first game gives its score as an object with "ht" and "ft", so both forms of a score can be
  // covered.
  return R"({"name": "Deutsche Bundesliga 2026/27", "matches": [
    {"round": "Matchday 1", "date": "2026-08-28", "time": "20:30", "team1": "Bayern München",
     "team2": "Hannover 96", "score": {"ht": [1, 0], "ft": [3, 1]}},
    {"round": "Matchday 1", "date": "2026-08-29", "time": "15:30", "team1": "Borussia Dortmund",
     "team2": "1. FC Nürnberg")" +
         secondScore + R"(},
    {"round": "Matchday 2", "date": "2026-09-05", "time": "15:30", "team1": "Hannover 96",
     "team2": "Borussia Dortmund"}]})";
}

const std::string kEnglishDetailed =
    "= England | Premier League 2025/26\n"
    "\xE2\x96\xAA Regular Season - 1\n"
    "Sat Sep 13 14:00 UTC+0 @ Emirates Stadium, London, Att: 60000\n"
    "  Arsenal FC v Chelsea  1-0 (1-0)\n"
    "     (Bukayo SAKA 10')\n";

// Replaces the plain results with two seasons of one league in two different formats, plus an
// English season. It keeps the folder, Apply and Rows of its base class.
class ImportSeasonsTest : public ImportOpenFootballTest {
 protected:
  // Both German files follow the same --league, so they become the seasons 2026 and 2027 of league
  // 1. Leagues are given as plain ids here instead of codes. The file name de-full.txt reappears
  // in the expected error messages, so renaming it means changing those too.
  Outcome ImportSeasons(const std::string& detailed = kDetailed, const std::string& json = Json()) {
    return Tool({"import-openfootball", "--out", out_, "--clubs", Write("de.clubs.txt", kClubs),
                 "--clubs", Write("eng.clubs.txt", kEnglishClubs), "--stadiums",
                 Write("de.stadiums.txt", kStadiums), "--league", "1",
                 Write("de-full.txt", detailed), Write("de.json", json), "--league", "3",
                 Write("eng-full.txt", kEnglishDetailed)});
  }

  std::string Document(const std::string& name) {
    return ReadFile(std::filesystem::path(out_) / name);
  }
};

TEST_F(ImportSeasonsTest, SeasonsOfTodayTakeIdsFromTheDataAndKeepEveryDetail) {
  const Outcome imported = ImportSeasons();
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  // Here the games, days, tables and goals documents carry the season in their names, so one
  // season can change without touching another. The JSON season names no scorers and therefore
  // gets no goals document. Players and referees appear because the detailed layout names them.
  EXPECT_EQ(imported.out,
            "leagues.txt\ncountries.txt\nteams.txt\nstadiums.txt\nplayers.txt\nreferees.txt\n"
            "games-1-2026.txt\ndays-1-2026.txt\ntables-1-2026.txt\ngoals-1-2026.txt\n"
            "games-1-2027.txt\ndays-1-2027.txt\ntables-1-2027.txt\n"
            "games-3-2026.txt\ndays-3-2026.txt\ntables-3-2026.txt\ngoals-3-2026.txt\nrules."
            "txt\nfreshness.txt\n");
  Apply();
  EXPECT_EQ(Rows("SELECT id, name FROM leagues ORDER BY id"),
            (std::vector<std::string>{"1\tGermany | Bundesliga", "3\tEngland | Premier League"}));
  // Ids from league, season and the two teams' places (by team id: Bayern 0, Dortmund 1,
  // Nürnberg 2, Hannover 3). Times in local time: the English one given in UTC in summer.
  EXPECT_EQ(
      Rows("SELECT games.id, season, day, teamh, teamg, result, date, stadiums.name, "
           "stadiums.city, spectators, referees.name FROM games, stadiums, referees WHERE "
           "stadiums.id=games.stadium AND referees.id=games.referee ORDER BY games.id"),
      (std::vector<std::string>{
          "261000001\t2026\t1\t1\t2\t2:1\t2025-8-22 20:30:0\tAllianz Arena\tMünchen\t75000\tFelix "
          "Zwayer",
      }));
  // The query above joins the referees and so returns only the game with a "Refs" line; this one
  // leaves that join out to reach the others. In 261000302, 26 is the season, 1 the league, 3
  // Hannover's place at home and 02 Nürnberg's as guest. The JSON names no grounds, so its games
  // show the stadium of the home team.
  EXPECT_EQ(Rows("SELECT games.id, day, result, date, stadiums.name, spectators FROM games, "
                 "stadiums WHERE stadiums.id=games.stadium AND league=1 AND games.id<>261000001 "
                 "ORDER BY games.id"),
            (std::vector<std::string>{
                "261000200\t2\t0:1\t2025-8-31 17:30:0\tMax-Morlock-Stadion\t50000",
                "261000302\t1\t0:0\t2025-8-23 15:30:0\tNiedersachsenstadion\t49000",
                "271000003\t1\t3:1\t2026-8-28 20:30:0\tAllianz Arena\t",
                "271000102\t1\t\t2026-8-29 15:30:0\tWestfalenstadion\t",
                "271000301\t2\t\t2026-9-5 15:30:0\tNiedersachsenstadion\t",
            }));
  // A ground the lists know is their stadium (Munich is München), one they do not know gets a
  // row of its own; a stadium of the sample keeps its published id, every other takes its id
  // from its name, above every published id.
  EXPECT_EQ(Rows("SELECT id, name, city, country FROM stadiums ORDER BY name"),
            (std::vector<std::string>{
                "1\tAllianz Arena\tMünchen\t1", "406051140\tEmirates Stadium\tLondon\t2",
                "13\tMax-Morlock-Stadion\tNürnberg\t1", "14\tNiedersachsenstadion\tHannover\t1",
                "45\tStamford Bridge\tLondon\t2", "2\tWestfalenstadion\tDortmund\t1"}));
  // A team's stadium is the ground of its home games.
  EXPECT_EQ(Rows("SELECT teams.name, stadiums.name FROM teams, stadiums WHERE "
                 "stadiums.id=teams.stadium AND teams.id IN (14, 15) ORDER BY teams.id"),
            (std::vector<std::string>{"1. FC Nürnberg\tMax-Morlock-Stadion",
                                      "Hannover 96\tNiedersachsenstadion"}));
  // The input says 14:00 UTC+0 on 13 September. British clocks are then one hour ahead of UTC, so
  // 15:00 is stored.
  EXPECT_EQ(Rows("SELECT date FROM games WHERE league=3"),
            std::vector<std::string>{"2025-9-13 15:0:0"});
  // By minute with the running score; the own goal counts for Dortmund and for no scorer.
  EXPECT_EQ(Rows("SELECT goals.id, game, players.name, minute, goal, league FROM goals, players "
                 "WHERE players.id=goals.player ORDER BY goals.id"),
            (std::vector<std::string>{
                "261000101\t261000001\tHarry Kane\t12\t1:0 (p)\t1",
                "261000102\t261000001\tHarry Kane\t45\t2:0\t1",
                "261000103\t261000001\tDayot Upamecano\t80\t2:1 (og)\t0",
                "261020001\t261000200\tHarry Kane\t9\t0:1\t1",
                "263000101\t263000001\tBukayo Saka\t10\t1:0\t3",
            }));
  // Kane scored all the goals counted for league 1, so grouping by player leaves one row. The own
  // goal is stored with league 0, which keeps Upamecano out of a scorers' list selected by league.
  EXPECT_EQ(Rows("SELECT COUNT(id) AS n, player FROM goals WHERE league=1 GROUP BY player").size(),
            1u);
  // Every matchday of the fixture list has its table; a game to come counts nothing.
  EXPECT_EQ(Rows("SELECT id, day, team, position, games, goals, points FROM tables WHERE "
                 "season=2027 ORDER BY id"),
            (std::vector<std::string>{
                "271000100\t1\t1\t1\t1\t3:1\t3",
                "271000101\t1\t2\t3\t0\t0:0\t0",
                "271000102\t1\t14\t2\t0\t0:0\t0",
                "271000103\t1\t15\t4\t1\t1:3\t0",
                "271000200\t2\t1\t1\t1\t3:1\t3",
                "271000201\t2\t2\t3\t0\t0:0\t0",
                "271000202\t2\t14\t2\t0\t0:0\t0",
                "271000203\t2\t15\t4\t1\t1:3\t0",
            }));
  // A day's id is the season and league prefix 271 followed by the matchday. Matchday 2 has its
  // row although none of its games has a result.
  EXPECT_EQ(Rows("SELECT id, day FROM days WHERE year=2027 ORDER BY id"),
            (std::vector<std::string>{"271000001\t1", "271000002\t2"}));
}

// Importing again with one more result changes that game's row and the tables it moves, and
// nothing else: the update server then sends only those documents.
TEST_F(ImportSeasonsTest, ANewResultChangesOnlyTheRowsItTouches) {
  ASSERT_EQ(ImportSeasons().exitCode, 0);
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(out_))
    before[entry.path().filename().string()] = ReadFile(entry.path());
  // Runs into the same folder with the same inputs except for the score of Dortmund against
  // Nürnberg, so whatever differs afterwards comes from that one result.
  ASSERT_EQ(ImportSeasons(kDetailed, Json(R"(, "score": [2, 0])")).exitCode, 0);
  std::vector<std::string> changed;
  // A map iterates in the order of its keys, so the changed names arrive sorted and the expected
  // list has to be alphabetical.
  for (const auto& [name, bytes] : before) {
    if (Document(name) != bytes) changed.push_back(name);
  }
  // The newest result is newer now.
  EXPECT_EQ(changed,
            (std::vector<std::string>{"freshness.txt", "games-1-2027.txt", "tables-1-2027.txt"}));
  // Splits a document into its rows, which begin after a "$" and each end in ";". The search
  // starts at index 1 and so passes over a "$" in first place. For example, "$a$1,2;3,4;" gives
  // "1,2" and "3,4"; text after the last ";" is dropped.
  const auto rows = [](const std::string& bytes) {
    std::vector<std::string> list;
    std::size_t start = bytes.find('$', 1) + 1;
    for (std::size_t end; (end = bytes.find(';', start)) != std::string::npos; start = end + 1)
      list.push_back(bytes.substr(start, end - start));
    return list;
  };
  const std::vector<std::string> old = rows(before["games-1-2027.txt"]);
  const std::vector<std::string> now = rows(Document("games-1-2027.txt"));
  // A game to come already has its row, so a result fills in a field and adds no row. This also
  // keeps the index loop below within both lists.
  ASSERT_EQ(old.size(), now.size());
  std::vector<std::string> differing;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i] != now[i]) differing.push_back(now[i]);
  }
  ASSERT_EQ(differing.size(), 1u);
  // The seventh field, the result, was empty before and is now 2:0. The document pads its dates
  // (2026-08-29 15:30:00), while queries on the database show 2026-8-29 15:30:0, so the two forms
  // cannot be compared directly.
  EXPECT_TRUE(differing[0].starts_with("271000102,1,2027,1,2,14,2:0,,2026-08-29 15:30:00,"))
      << differing[0];
}

TEST_F(ImportSeasonsTest, RefusedLinesNameTheirFileAndLinePlayOffsAreNoted) {
  struct Case {
    const char* what;
    std::string detailed;
    int exitCode;
    std::string says;
  };
  const std::string head = "= Germany | Bundesliga 2025/26\n\xE2\x96\xAA Regular Season - 1\n";
  const std::vector<Case> cases = {
      {"a shoot-out", head + "Fri Aug 22 20:30 UTC+2\n  A v B  1-1 (1-1, 1-1 a.e.t., 4-3 pen.)\n",
       1, "de-full.txt:4: a penalty shoot-out"},
      {"an unknown heading", head + "\xE2\x96\xAA Supercup\n", 1,
       "de-full.txt:3: an unknown heading: Supercup"},
      {"a play-off section", kDetailed + "\xE2\x96\xAA Relegation\n  Sat May/23\n  X v Y  1-0\n", 0,
       "de-full.txt:20: the section \"Relegation\" is no part of the standings"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = ImportSeasons(c.detailed);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << outcome.err;
    // The note about the play-offs is expected on the error stream too, even though that run
    // succeeds.
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.what << "\n" << outcome.err;
  }
  // The two files have different names but the same content. What collides is the pair of league
  // and season, not the path.
  const Outcome twice = Tool({"import-openfootball", "--out", out_, "--league", "1",
                              Write("a.json", Json()), Write("b.json", Json())});
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_NE(twice.err.find("season 2026/27 of league 1 is given twice"), std::string::npos)
      << twice.err;
  // A league is a code of the open data or an id the games' ids are laid out for, never the demo
  // league's.
  for (const char* league : {"x", "4", "53", "xx.1"})
    EXPECT_EQ(Tool({"import-openfootball", "--out", out_, "--league", league, "a.json"}).exitCode,
              2)
        << league;
  // The code es.1 stands for league 5, as the document name shows, and it decides over the name
  // "Deutsche Bundesliga" inside the JSON. The run passes without any club list, so teams that no
  // list knows are no error.
  const Outcome byCode =
      Tool({"import-openfootball", "--out", out_, "--league", "es.1", Write("c.json", Json())});
  EXPECT_EQ(byCode.exitCode, 0) << byCode.err;
  EXPECT_NE(byCode.out.find("games-5-2027.txt"), std::string::npos) << byCode.out;
}

}  // namespace
