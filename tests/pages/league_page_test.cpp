/*
 * Checks the league page, which sums up one matchday with its games, the top of the table and
 * links to other days and seasons. LeagueDocument builds the expected HTML from plain rows, and
 * the parameterised tests compare it with what the page shows after a case's statements have run.
 * The fixtures build on each other: the first fills the database, the next adds the real games and
 * table pages, and the last adds a folder for league pictures. Those two serve the tests on when a
 * banner's title and picture are read again. A separate fixture covers leagues with several
 * seasons.
 */
#include "pages/league_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pages/games_page.h"
#include "pages/table_page.h"
#include "platform/image_cache.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/gif_file.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace {

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";

// The dot after the id is part of the link the page writes. An empty name still gives a link, only
// without text, as expected for team 9.
std::wstring TeamLink(int team, const std::wstring& name) {
  return L"<a href=\"team?id=" + std::to_wstring(team) + L".\">" + name + L"</a>";
}

// Texts are given as the document shows them: the date as month and day, names already escaped,
// and an empty result for a game without one. colour is only a pointer, so the string behind it
// has to outlive the row.
struct GameLine {
  std::wstring date;
  int home;
  std::wstring homeName;
  int guest;
  std::wstring guestName;
  int game;
  std::wstring result;
  const wchar_t* colour;
};

// points is text rather than a number because a place whose points are NULL is expected to show an
// empty cell, not 0.
struct Place {
  int position;
  int team;
  std::wstring name;
  std::wstring points;
  const wchar_t* colour;
};

// Cases with translations fill these by position, so the order of the members matters: games,
// table, showTable, days, seasons. Left out, they keep the English words.
struct Labels {
  std::wstring games = L"Games", table = L"Table", showTable = L"Show Table", days = L"Days",
               seasons = L"Seasons";
};

// A season of a league and how the seasons line names it.
struct SeasonName {
  // The year the season ends in, so 2007 goes with the label 2006/07.
  int season;
  // Written out by each test instead of being worked out from the year, so that a label such as
  // 1999/00 is checked against a literal.
  std::wstring label;
};

// The seasons line of the league page: the label, then every season, the shown one in bold, the
// others linking to the league page of that season.
std::wstring SeasonsLine(int league, int shown, const std::vector<SeasonName>& seasons,
                         const std::wstring& label) {
  std::wstring html = L"<p> <font size=\"1\"><strong>" + label + L":</strong>";
  for (const SeasonName& s : seasons) {
    // Only the season on show goes without a link. The links name league and season but no day,
    // leaving the page to pick the matchday.
    html += s.season == shown
                ? L" &nbsp;<strong>" + s.label + L"</strong>"
                : L" &nbsp;<a href=\"league?league=" + std::to_wstring(league) + L"&season=" +
                      std::to_wstring(s.season) + L"\">" + s.label + L"</a>";
  }
  return html + L"</font></p>";
}

// The league page's document for league, season and day, with these rows, the matchday line
// listing days and, unless there are none, the seasons line listing seasons.
std::wstring LeagueDocument(int league, int season, int day, const std::vector<GameLine>& games,
                            const std::vector<Place>& places, const std::vector<int>& days,
                            const Labels& labels = {},
                            const std::vector<SeasonName>& seasons = {}) {
  // Ends in an open day value, because the links to the games and to the table both append the
  // same day to it.
  const std::wstring address =
      L"league=" + std::to_wstring(league) + L"&season=" + std::to_wstring(season) + L"&day=";
  const auto heading = [](const std::wstring& label) {
    return L"<tr bgcolor=\"#C8CED3\"><td align=\"center\" colspan=\"4\"><font size=\"2\" "
           L"color=\"#000000\">" +
           label + L"</font></td></tr>";
  };
  const auto linkRow = [](const std::wstring& target, const std::wstring& label) {
    return L"<tr bgcolor=\"#FFFFFF\"><td align=\"right\" colspan=\"4\"><font size=\"2\" "
           L"color=\"#FFFFFF\"><a href=\"" +
           target + L"\">" + label + L"</a></font></td></tr>";
  };
  std::wstring html = kStart + L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += heading(labels.games);
  // With no games the loop adds nothing, and the heading is followed directly by the link row. The
  // same goes for the places further down.
  for (const GameLine& g : games) {
    html += L"<tr bgcolor=\"" + std::wstring(g.colour) + L"\">" + Cell(g.date) +
            Cell(TeamLink(g.home, g.homeName)) + Cell(TeamLink(g.guest, g.guestName)) +
            Cell(L"<a href=\"game?id=" + std::to_wstring(g.game) + L".\">" + g.result + L"</a>") +
            L"</tr>";
  }
  // The link carries the league, season and day on show, even when the address that opened the
  // page left some of them out.
  html += linkRow(L"games?" + address + std::to_wstring(day), labels.games);
  html += L"</table></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += heading(labels.table);
  for (const Place& p : places) {
    html += L"<tr bgcolor=\"" + std::wstring(p.colour) + L"\">" +
            Cell(std::to_wstring(p.position) + L".") + Cell(TeamLink(p.team, p.name)) +
            Cell(p.points) + L"</tr>";
  }
  html += linkRow(L"table?" + address + std::to_wstring(day), labels.showTable);
  html += L"</table>" + DayLine(L"league", league, season, day, days, labels.days);
  // A league with a single season gets no line at all, so callers leave seasons empty for it
  // instead of passing one entry.
  if (!seasons.empty()) html += SeasonsLine(league, season, seasons, labels.seasons);
  return html + kEnd;
}

// Matchday 10 of league 1 (today, 2007-05-01, it is the current one) in date order.
std::vector<GameLine> MatchdayTen(std::vector<const wchar_t*> colours) {
  // Needs three colours, one for each row. Game 12 comes before game 11 because it is played a day
  // earlier. NULL and an empty text in the result column both show as an empty result, and team 9
  // without a row shows as an empty name.
  return {{L"4.27.", 3, L"Rovers &amp; &lt;Co&gt;", 4, L"Eastham", 12, L"", colours[0]},
          {L"4.28.", 1, L"Northtown", 2, L"Southby", 11, L"2:1", colours[1]},
          {L"4.29.", 5, L"Westfield", 9, L"", 13, L"", colours[2]}};
}

// The first five places after matchday 10; the sixth is left out.
std::vector<Place> TopFive(std::vector<const wchar_t*> colours) {
  // Needs five colours. The places follow the position column, not the order in which the rows
  // were inserted, and Southby's points are NULL in the database.
  return {{1, 1, L"Northtown", L"23", colours[0]},
          {2, 4, L"Eastham", L"20", colours[1]},
          {3, 3, L"Rovers &amp; &lt;Co&gt;", L"16", colours[2]},
          {4, 2, L"Southby", L"", colours[3]},
          {5, 5, L"Westfield", L"9", colours[4]}};
}

// The seasons of league 1 in the fixture below.
const std::vector<SeasonName> kTwoSeasons = {{2006, L"2005/06"}, {2007, L"2006/07"}};

class LeaguePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Games 14 to 17 each differ from matchday 10 of league 1 in 2007 by one thing only: the day,
    // the season or the league. A query that forgets one of these conditions would therefore show
    // an extra row. Rows 7 and 8 of the tables do the same for season and league, and the days are
    // inserted as 11, 9, 10 to show that the page sorts them.
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kGames,
         program_tables::kTables, program_tables::kDays,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
         L"INSERT INTO teams (id, name, country) VALUES (1, 'Northtown', 1), (2, 'Southby', 1), "
         L"(3, 'Rovers & <Co>', 1), (4, 'Eastham', 1), (5, 'Westfield', 1), (6, 'Lowby', 1);",
         // Team 9 has no row: its name is empty.
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) "
         L"VALUES (11, 1, 2007, 10, 1, 2, '2:1', '1:0', '2007-04-28 15:30:00'), "
         L"(12, 1, 2007, 10, 3, 4, NULL, NULL, '2007-04-27 20:00:00'), "
         L"(13, 1, 2007, 10, 5, 9, '', NULL, '2007-04-29 15:00:00'), "
         L"(14, 1, 2007, 9, 2, 1, '0:0', '0:0', '2007-04-21 15:30:00'), "
         L"(15, 1, 2007, 11, 4, 1, NULL, NULL, '2007-05-05 15:30:00'), "
         L"(16, 1, 2006, 10, 6, 5, '3:3', '1:1', '2006-11-04 15:30:00'), "
         L"(17, 2, 2007, 10, 6, 1, '1:0', '0:0', '2007-04-28 18:00:00');",
         L"INSERT INTO tables (id, league, season, day, team, position, games, points) VALUES "
         L"(1, 1, 2007, 10, 6, 6, 10, 3), (2, 1, 2007, 10, 3, 3, 10, 16), "
         L"(3, 1, 2007, 10, 1, 1, 10, 23), (4, 1, 2007, 10, 5, 5, 10, 9), "
         L"(5, 1, 2007, 10, 2, 4, 10, NULL), (6, 1, 2007, 10, 4, 2, 10, 20), "
         L"(7, 1, 2006, 10, 6, 1, 10, 30), (8, 2, 2007, 10, 6, 1, 10, 30);",
         L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 11), (2, 1, 2007, 9), "
         L"(3, 1, 2007, 10), (4, 1, 2006, 10), (5, 2, 2007, 10);"});
    Register(L"league", league_);
    // One blank page answers for all the addresses that the league page links to, so that
    // following a link has something to open.
    for (const wchar_t* name : {L"games", L"table", L"team", L"game"})
      Register(name, blank_);
  }

  CLeaguePage league_;
  CBlankPage blank_;
};

class LeagueDocumentTest : public LeaguePageTest,
                           public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(LeagueDocumentTest, SummarisesTheMatchday) {
  const DocumentCase& c = GetParam();
  // Each case gets a fixture and database of its own, so the tables dropped by one case are back
  // for the next.
  EXPECT_EQ(platform::ToUtf8(ShowAfter(c.statements, c.favouriteTeam, c.address)),
            platform::ToUtf8(c.document));
}

// A favourite team's row takes its own colour without shifting the stripes: Eastham in second
// place replaces a shaded row, and the third is still plain. Without parameters the page is
// expected to show league 0 on day 1 with nothing in it. Dropping games also removes the seasons
// line, since the seasons are read from the games. In the translated case Seasons has no
// translation and so stays English.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeagueDocumentTest,
    ::testing::Values(
        DocumentCase{"CurrentMatchdayWhenNoneIsGiven",
                     L"league?league=1",
                     0,
                     {},
                     LeagueDocument(1, 2007, 10, MatchdayTen({kPlain, kShaded, kPlain}),
                                    TopFive({kPlain, kShaded, kPlain, kShaded, kPlain}),
                                    {9, 10, 11}, {}, kTwoSeasons)},
        DocumentCase{"FavouriteTeamAsGuestAndInTheTable",
                     L"league?league=1&season=2007&day=10",
                     4,
                     {},
                     LeagueDocument(1, 2007, 10, MatchdayTen({kFavourite, kShaded, kPlain}),
                                    TopFive({kPlain, kFavourite, kPlain, kShaded, kPlain}),
                                    {9, 10, 11}, {}, kTwoSeasons)},
        DocumentCase{
            "MatchdayWithoutStandings",
            L"league?league=1&day=9",
            0,
            {},
            LeagueDocument(1, 2007, 9,
                           {{L"4.21.", 2, L"Southby", 1, L"Northtown", 14, L"0:0", kPlain}}, {},
                           {9, 10, 11}, {}, kTwoSeasons)},
        DocumentCase{"GivenSeasonIsCarriedIntoTheLinks",
                     L"league?league=1&season=2006&day=10",
                     0,
                     {},
                     LeagueDocument(1, 2006, 10,
                                    {{L"11.4.", 6, L"Lowby", 5, L"Westfield", 16, L"3:3", kPlain}},
                                    {{1, 6, L"Lowby", L"30", kPlain}}, {10}, {}, kTwoSeasons)},
        DocumentCase{"NoParameters", L"league", 0, {}, LeagueDocument(0, 2007, 1, {}, {}, {})},
        DocumentCase{"FailedStatementsLeaveHeadingsAndLinks",
                     L"league?league=1&day=10",
                     0,
                     {L"DROP TABLE games", L"DROP TABLE tables", L"DROP TABLE days"},
                     LeagueDocument(1, 2007, 10, {}, {}, {})},
        DocumentCase{
            "LabelsAreTranslated", L"league?league=1&day=9", 0,
            InGerman(L"(1, 'Games', 'Spiele'), "
                     L"(2, 'Table', 'Tabelle'), (3, 'Show Table', 'Zur Tabelle'), (4, 'Days', "
                     L"'Spieltage')"),
            LeagueDocument(1, 2007, 9,
                           {{L"4.21.", 2, L"Southby", 1, L"Northtown", 14, L"0:0", kPlain}}, {},
                           {9, 10, 11},
                           {L"Spiele", L"Tabelle", L"Zur Tabelle", L"Spieltage", L"Seasons"},
                           kTwoSeasons)}),
    CaseName<DocumentCase>);

TEST_F(LeaguePageTest, ViewerSitsBelowTheBannerAndLinksAreFollowed) {
  ASSERT_TRUE(Open(L"league?league=1"));
  const HWND viewer = Viewer();
  // Stops the test here, since the next line reads through the state of this window.
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.left, 0);
  // Measured against the banner instead of a fixed number, so the check holds whatever height the
  // banner has. The viewer takes the rest of the client area, down to 588.
  EXPECT_EQ(rect.top, league_.Banner().Height());
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);
  EXPECT_EQ(league_.Handle(main_, WM_PAINT, 0, 0), 1) << "a paint request repaints the banner";

  Hotspot(L"games?league=1&season=2007&day=10");
  EXPECT_EQ(PageManager().History().back().address, L"games?league=1&season=2007&day=10");
  // The old handle is kept from before the link was followed, which is how the test can tell that
  // the window has gone and wasn't reused.
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
}

// The three pages of a league's matchday: the league page, its games and its table.
class LeagueDayPagesTest : public LeaguePageTest {
 protected:
  // The base class has put the blank page behind table and games, so the real pages have to be
  // registered after it.
  void SetUp() override {
    LeaguePageTest::SetUp();
    Register(L"table", table_);
    Register(L"games", games_);
  }

  CTablePage table_;
  CGamesPage games_;
};

// Each page keeps the banner title of the league it showed last, so a renamed league shows its
// new name only once another league has been shown in between.
TEST_F(LeagueDayPagesTest, LookUpTheBannerTextOnlyForAnotherLeague) {
  struct Case {
    std::wstring page;
    // A reference to the page in the fixture, so the title is read from it anew after each
    // opening.
    const CLeagueDayPage& shown;
    std::wstring sameLeague;  // another opening of league 1
  };
  const std::vector<Case> cases = {
      {L"league", league_, L"league?league=1&day=9"},
      {L"games", games_, L"games?league=1&day=10"},
      {L"table", table_, L"table?league=1&day=10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.page));
    // Puts the name back, because the round before left the league as Renamed. The page of this
    // round hasn't been opened yet, so it has no title from earlier to keep.
    Run({L"UPDATE leagues SET name='Premier' WHERE id=1"});
    ASSERT_TRUE(Open(c.page + L"?league=1"));
    EXPECT_EQ(c.shown.BannerText(), L"Premier");
    Run({L"UPDATE leagues SET name='Renamed' WHERE id=1"});
    ASSERT_TRUE(Open(c.sameLeague));
    EXPECT_EQ(c.shown.BannerText(), L"Premier") << "same league: the text of the opening before";
    // Showing league 2 replaces the title the page kept. Only then does the next opening of league
    // 1 look the name up again and find Renamed.
    ASSERT_TRUE(Open(c.page + L"?league=2"));
    EXPECT_EQ(c.shown.BannerText(), L"Championship");
    ASSERT_TRUE(Open(c.page + L"?league=1"));
    EXPECT_EQ(c.shown.BannerText(), L"Renamed");
  }
}

// The league pictures of the three league pages, each page with a holder of its own.
class LeaguePictureTest : public LeagueDayPagesTest {
 protected:
  void SetUp() override {
    LeagueDayPagesTest::SetUp();
    // Makes the pages look for their pictures in the test's own folder, where images has to lie
    // beside the program path set here.
    platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
    std::filesystem::create_directories(folder_ / "images");
  }
  void TearDown() override {
    // The path set for the test isn't part of the fixture, so without this reset it would still
    // hold for tests that run later in the same process.
    platform::SetExecutablePathForTesting(std::nullopt);
    LeagueDayPagesTest::TearDown();
  }

  // Writes a one-colour picture of this size into the program's images folder.
  void WritePicture(const std::string& name, int width, int height) {
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // complete and closed before a page reads it. An existing picture is overwritten, and binary
    // mode keeps the bytes as they are.
    std::ofstream(folder_ / "images" / name, std::ios::binary)
        << sltest::GifBytes(sltest::GifPicture{width, height, {{0x20, 0x40, 0x60}}});
  }

  // True when the picture decoder turns the file into a bitmap.
  bool Decodes(const std::string& name) {
    // A holder of its own, so that the check leaves the pictures held by the pages untouched.
    BannerImage probe;
    return probe.Load(folder_.Wide("images/" + name));
  }

  // Needs an open page. The viewer starts where the banner ends, so this shows whether the layout
  // has followed the height of the picture.
  int ViewerTop() const { return platform::headless::StateOf(Viewer())->rect.top; }
};

TEST_F(LeaguePictureTest, PictureFollowsTheClientWidth) {
  // The two files differ in height only so that the height of a banner tells which of them was
  // loaded.
  WritePicture("head_league_3_lo.gif", 1, 30);
  WritePicture("head_league_3_hi.gif", 1, 40);
  // Makes sure that pictures can be decoded at all; otherwise the heights below would fail for a
  // reason that has nothing to do with the width.
  ASSERT_TRUE(Decodes("head_league_3_hi.gif"));
  struct Case {
    int width;
    int height;
  };
  // The change lies exactly at 480: a width of 479 still takes the low picture with 30 rows, while
  // 480 takes the high one with 40.
  for (const Case c : {Case{479, 30}, Case{480, 40}, Case{240, 30}}) {
    CreateMainWindow(c.width, 588);
    // New pages for each width, because a page that has already shown league 3 may keep the
    // picture it loaded for the width before.
    CLeaguePage league;
    CTablePage table;
    CGamesPage games;
    Register(L"league", league);
    Register(L"table", table);
    Register(L"games", games);
    ASSERT_TRUE(Open(L"league?league=3"));
    EXPECT_EQ(league.Banner().Height(), c.height) << "league page, width " << c.width;
    EXPECT_EQ(ViewerTop(), c.height) << "league page, width " << c.width;
    ASSERT_TRUE(Open(L"table?league=3"));
    EXPECT_EQ(table.Banner().Height(), c.height) << "table page, width " << c.width;
    ASSERT_TRUE(Open(L"games?league=3"));
    EXPECT_EQ(games.Banner().Height(), c.height) << "games page, width " << c.width;
    ASSERT_TRUE(Open(L"team?id=1."));  // closes the page before it goes
  }
}

TEST_F(LeaguePictureTest, GamesAndTableDecodeOnlyForAnotherLeagueTheLeaguePageAlways) {
  WritePicture("head_league_3_hi.gif", 1, 40);
  ASSERT_TRUE(Decodes("head_league_3_hi.gif"));
  // Each opening reads the picture file as it is then; its height tells which version a holder
  // decoded.
  struct Opening {
    std::wstring address;
    int pictureHeight;  // the file is rewritten with this height before the opening; 0: kept
    // Refers to the banner inside the page, so its height is read after the opening and not when
    // the list is built.
    const BannerImage& holder;
    int expected;
  };
  // The file starts with a height of 40 and is rewritten to 50 and then 60. The games page keeps
  // its 40 throughout, and the table page stays at the 50 it read first even though the file has
  // 60 by then. The order matters, since each expected height depends on the openings before it.
  const std::vector<Opening> openings = {
      {L"games?league=3", 0, games_.Banner(), 40},
      {L"table?league=3", 50, table_.Banner(), 50},
      {L"games?league=3&day=2", 0, games_.Banner(), 40},  // same league: not decoded again
      {L"league?league=3", 0, league_.Banner(), 50},
      {L"league?league=3&day=2", 60, league_.Banner(), 60},  // decoded at every opening
      {L"table?league=3&day=2", 0, table_.Banner(), 50},
      {L"games?league=1", 0, games_.Banner(), 40},  // no picture: the last height stays
  };
  for (const Opening& o : openings) {
    if (o.pictureHeight != 0) WritePicture("head_league_3_hi.gif", 1, o.pictureHeight);
    ASSERT_TRUE(Open(o.address));
    EXPECT_EQ(o.holder.Height(), o.expected) << platform::ToUtf8(o.address);
    // The viewer has to follow the height the banner holds, also when that is a kept picture and
    // not the one now in the file.
    EXPECT_EQ(ViewerTop(), o.expected) << platform::ToUtf8(o.address);
  }
  // The title changes with the league although league 1 has no picture, so text and picture are
  // renewed independently of each other.
  EXPECT_EQ(games_.BannerText(), L"Premier");
}

TEST_F(LeaguePictureTest, TheLeaguePageDecodesItsPictureOnceUntilTheFileIsReplaced) {
  // Pictures dated an hour ago and earlier, as installed ones are: recent files are decoded at
  // every load (platform/image_cache.h).
  const auto installed = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // The time is set after writing, because writing the file would give it the present time again.
  const auto writeDated = [&](const std::string& name, int height, auto time) {
    WritePicture(name, 1, height);
    std::filesystem::last_write_time(folder_ / "images" / name, time);
  };
  writeDated("head_league_3_hi.gif", 40, installed);
  const platform::ImageCache& cache = platform::SharedImageCache();
  // The cache is shared with everything else in the process, so the test counts from here rather
  // than from zero.
  const std::size_t before = cache.Decodes();
  for (const wchar_t* address :
       {L"league?league=3", L"league?league=3&day=2", L"league?league=3"}) {
    ASSERT_TRUE(Open(address));
    EXPECT_EQ(league_.Banner().Height(), 40) << platform::ToUtf8(address);
  }
  // Three openings load the picture three times, but only the first of them has to decode it.
  EXPECT_EQ(cache.Decodes(), before + 1);

  // Another file put in the picture's place, as an installation does.
  writeDated("new.gif", 50, installed - std::chrono::hours(1));
  // Renaming onto an existing name replaces that file, so the picture changes in one step and
  // keeps the date given to new.gif.
  std::filesystem::rename(folder_ / "images" / "new.gif",
                          folder_ / "images" / "head_league_3_hi.gif");
  ASSERT_TRUE(Open(L"league?league=3"));
  EXPECT_EQ(league_.Banner().Height(), 50);
  EXPECT_EQ(ViewerTop(), 50);
  ASSERT_TRUE(Open(L"league?league=3&day=2"));
  EXPECT_EQ(league_.Banner().Height(), 50);
  // One more decode for the new file; the second opening after the exchange is served from the
  // cache again.
  EXPECT_EQ(cache.Decodes(), before + 2);
}

// League 1 of the seasons fixture has three seasons, league 2 one.
const std::vector<SeasonName> kPremierSeasons = {
    {2026, L"2025/26"}, {2027, L"2026/27"}, {2028, L"2027/28"}};

class LeagueSeasonsTest : public SeasonsPageTest,
                          public ::testing::WithParamInterface<DocumentCase> {
 protected:
  // The games, standings and days come from the base class, so only the page under test is added.
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Register(L"league", league_);
  }

  CLeaguePage league_;
};

TEST_P(LeagueSeasonsTest, OpensOnTheSeasonAndLinksToTheOthers) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(platform::ToUtf8(ShowAfter(c.statements, c.favouriteTeam, c.address)),
            platform::ToUtf8(c.document));
}

// Without a day in the address, the page picks one by season: day 2 for the current 2027, the last
// day for the finished 2026 and day 1 for 2028, which hasn't begun. An added game from 1999 gives
// league 2 a second season and with it a seasons line, yet the page still opens on 2026. Deleting
// the days of 2027 empties only the matchday line; the day shown is still 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeagueSeasonsTest,
    ::testing::Values(
        DocumentCase{"CurrentSeasonOnItsCurrentMatchday",
                     L"league?league=1",
                     0,
                     {},
                     LeagueDocument(1, 2027, 2,
                                    {{L"12.16.", 3, L"Eastham", 2, L"Southby", 6, L"2:2", kPlain}},
                                    {{1, 1, L"Northtown", L"3", kPlain},
                                     {2, 3, L"Eastham", L"1", kShaded},
                                     {3, 2, L"Southby", L"1", kPlain}},
                                    {1, 2, 3}, {}, kPremierSeasons)},
        DocumentCase{
            "FinishedSeasonOnItsLastMatchday",
            L"league?league=1&season=2026",
            0,
            {},
            LeagueDocument(1, 2026, 2,
                           {{L"5.16.", 2, L"Southby", 1, L"Northtown", 2, L"0:0", kPlain}},
                           {{1, 1, L"Northtown", L"4", kPlain}, {2, 2, L"Southby", L"1", kShaded}},
                           {1, 2}, {}, kPremierSeasons)},
        DocumentCase{
            "SeasonNotBegunOnMatchdayOne",
            L"league?league=1&season=2028",
            0,
            {},
            LeagueDocument(1, 2028, 1, {{L"8.14.", 2, L"Southby", 3, L"Eastham", 8, L"", kPlain}},
                           {}, {1}, {}, kPremierSeasons)},
        DocumentCase{
            "OneSeasonWritesNoSeasonsLine",
            L"league?league=2",
            0,
            {},
            LeagueDocument(2, 2026, 2,
                           {{L"5.17.", 4, L"Westfield", 3, L"Eastham", 4, L"1:1", kPlain}},
                           {{1, 3, L"Eastham", L"4", kPlain}, {2, 4, L"Westfield", L"1", kShaded}},
                           {1, 2})},
        DocumentCase{
            "SeasonsLabelIsTranslated", L"league?league=1&season=2026&day=1", 0,
            InGerman(L"(1, 'Days', 'Spieltage'), (2, 'Seasons', 'Saisons')"),
            LeagueDocument(1, 2026, 1,
                           {{L"8.23.", 1, L"Northtown", 2, L"Southby", 1, L"2:1", kPlain}},
                           {{1, 1, L"Northtown", L"3", kPlain}, {2, 2, L"Southby", L"0", kShaded}},
                           {1, 2}, {L"Games", L"Table", L"Show Table", L"Spieltage", L"Saisons"},
                           kPremierSeasons)},
        DocumentCase{
            "SeasonOfTwoCenturies",
            L"league?league=2",
            0,
            {L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
             L"(9, 2, 2000, 1, 3, 4, '1999-08-21 15:00:00')"},
            LeagueDocument(2, 2026, 2,
                           {{L"5.17.", 4, L"Westfield", 3, L"Eastham", 4, L"1:1", kPlain}},
                           {{1, 3, L"Eastham", L"4", kPlain}, {2, 4, L"Westfield", L"1", kShaded}},
                           {1, 2}, {}, {{2000, L"1999/00"}, {2026, L"2025/26"}})},
        // The seasons are those of the games: a season whose matchday rows have not arrived
        // is listed all the same, and so are the others.
        DocumentCase{"SeasonWithoutMatchdayRowsIsListed",
                     L"league?league=1",
                     0,
                     {L"DELETE FROM days WHERE year=2027"},
                     LeagueDocument(1, 2027, 2,
                                    {{L"12.16.", 3, L"Eastham", 2, L"Southby", 6, L"2:2", kPlain}},
                                    {{1, 1, L"Northtown", L"3", kPlain},
                                     {2, 3, L"Eastham", L"1", kShaded},
                                     {3, 2, L"Southby", L"1", kPlain}},
                                    {}, {}, kPremierSeasons)},
        DocumentCase{"UnreadableSeasonsWriteNoLine",
                     L"league?league=1&season=2026&day=9",
                     0,
                     {L"DROP TABLE days", L"DROP TABLE games"},
                     LeagueDocument(1, 2026, 9, {}, {}, {})}),
    CaseName<DocumentCase>);

// On 1 July 2027 league 1's 2027/28 counts as current (its first game is less than 60 days
// ahead) but has no standings yet: the league page opens on 2026/27, on its last matchday, and
// links the new season; once the new season's first table is there, it opens on that.
TEST_F(LeagueSeasonsTest, OpensOnTheSeasonBeforeUntilTheNewOneHasStandings) {
  // Has to come before the opening, where the page works out the current season. The first game of
  // 2027/28 is on 14 August, 44 days ahead and so within the 60.
  sltest::PinToday(2027, 7, 1);
  ASSERT_TRUE(Open(L"league?league=1"));
  // Matchday 3 is the last of 2026/27. It has a game without a result and no standings, so the
  // table part holds only its heading and link.
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(LeagueDocument(
                1, 2027, 3, {{L"1.16.", 2, L"Southby", 1, L"Northtown", 7, L"", kPlain}}, {},
                {1, 2, 3}, {}, kPremierSeasons)));

  // Date and address stay the same, so the move to the new season can only come from these rows.
  Run(kNewSeasonStandings);
  ASSERT_TRUE(Open(L"league?league=1"));
  // Two teams with 0 points are enough: what counts is that standings exist, not that a game has
  // been played.
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(LeagueDocument(
                1, 2028, 1, {{L"8.14.", 2, L"Southby", 3, L"Eastham", 8, L"", kPlain}},
                {{1, 2, L"Southby", L"0", kPlain}, {2, 3, L"Eastham", L"0", kShaded}}, {1}, {},
                kPremierSeasons)));
}

}  // namespace
