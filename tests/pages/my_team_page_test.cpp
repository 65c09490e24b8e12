/*
 * Checks the favourite team page by opening it against a prepared database and comparing the HTML
 * document, the banner text and the child windows with expected values. Small builders assemble
 * the expected document from a summary and a table of games, so a case lists only positions and
 * games. One fixture inserts its own teams, games and standings; the other takes its rows from the
 * shared seasons fixture. A test selects the favourite team first and opens the page afterwards,
 * because the page picks the team up on opening.
 */
#include "pages/my_team_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace {

// Stands in for the pages this test does not cover: counts its openings and creates nothing.
struct CRecordingPage {
  // Counting does not consume the message: WM_PAGEOPEN goes on to DefWindowProcW like the others.
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGEOPEN) ++opens;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  int opens = 0;
};

// Whole documents are compared as exact strings, so these attributes must match the page's output
// character by character.
const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";

std::wstring Num(int value) {
  return std::to_wstring(value);
}

// The defaults are the untranslated labels. The translation test fills the fields by position, so
// their order matters.
struct Labels {
  std::wstring rank = L"Rank";
  std::wstring before = L"Before";
  std::wstring development = L"Development";
  std::wstring graph = L"Graph";
  std::wstring games = L"Games";
};

// The change is passed as finished text and not calculated here. It is the previous position minus
// the current one, with a sign: from 5 to 3 gives +2, from 3 to 4 gives -1. A missing standing
// counts as 0.
std::wstring Summary(int team, int position, int previous, const std::wstring& change,
                     const Labels& l = {}) {
  return L"<p><font size=\"1\"><b>" + l.rank + L": " + Num(position) + L"</b><br />" + l.before +
         L": " + Num(previous) + L" (" + l.development + L": " + change + L")" +
         L" <a href=\"teamgraph?id=" + Num(team) + L"\">" + l.graph + L"</a><br /></font></p>";
}

std::wstring Cell(const std::wstring& content) {
  return L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\">" + content +
         L"</font></td>";
}

// The texts go into the HTML unchanged, so names must already be escaped here, such as "Southby
// &amp; &lt;Co&gt;" for the stored "Southby & <Co>".
struct Game {
  std::wstring date;  // "month.day."
  int home;
  std::wstring homeName;
  int id;
  // A game whose stored result is NULL or empty is expected as "?".
  std::wstring result;  // the link text
  int guest;
  std::wstring guestName;
};

// Rows keep the order of the list, which must therefore be the page's own order, by date. An empty
// list still gives the table with its heading row.
std::wstring Games(const std::vector<Game>& games, const Labels& l = {}) {
  std::wstring html =
      L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr bgcolor=\"#C8CED3\">"
      L"<td align=\"center\" colspan=\"4\"><font size=\"1\" color=\"#000000\">" +
      l.games + L"</font></td></tr>";
  for (std::size_t i = 0; i < games.size(); ++i) {
    const Game& g = games[i];
    // Row colours alternate from white: index 0 is white, index 1 grey. The ids in the home and
    // game links end in a dot while the guest's does not, and the exact comparison depends on it.
    html += std::wstring(L"<tr bgcolor=\"") + (i % 2 == 0 ? L"#FFFFFF" : L"#F0F0F0") + L"\">" +
            Cell(g.date) +
            Cell(L"<a href=\"team?id=" + Num(g.home) + L".\">" + g.homeName + L"</a>") +
            Cell(L"<a href=\"game?id=" + Num(g.id) + L".\">" + g.result + L"</a>") +
            Cell(L"<a href=\"team?id=" + Num(g.guest) + L"\">" + g.guestName + L"</a>") + L"</tr>";
  }
  return html + L"</table>";
}

// Northtown's games within a month of 2007-05-01, oldest first.
const std::vector<Game> kNorthtownGames = {
    {L"4.1.", 1, L"Northtown", 10, L"2:0", 2, L"Southby &amp; &lt;Co&gt;"},
    {L"4.28.", 3, L"Eastham", 12, L"1:1", 1, L"Northtown"},
    {L"5.5.", 1, L"Northtown", 13, L"?", 3, L"Eastham"},
    {L"6.1.", 2, L"Southby &amp; &lt;Co&gt;", 14, L"?", 1, L"Northtown"},
};

class MyTeamPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The games are inserted out of date order, so a sorted list can't come from insertion order.
    // Games 10 and 14 lie exactly on the two boundaries and are expected; 11 and 15 lie just
    // outside and are not. The 2006 standing puts team 1 first, which would show up if the season
    // were ignored.
    Run({program_tables::kTeams, program_tables::kGames, program_tables::kTables,
         L"INSERT INTO teams (id, name) VALUES (1, 'Northtown'), (2, 'Southby & <Co>'), "
         L"(3, 'Eastham'), (5, 'Lonely');",
         // Matchday 10 (28 April) is the current one of league 1; the boundaries of the month
         // around 1 May are 1 April and 1 June, midnight.
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) "
         L"VALUES (14, 1, 2007, 14, 2, 1, '', '', '2007-06-01 00:00:00'), "
         L"(13, 1, 2007, 11, 1, 3, NULL, NULL, '2007-05-05 15:00:00'), "
         L"(11, 1, 2007, 5, 1, 3, '0:1', '', '2007-03-31 15:00:00'), "
         L"(12, 1, 2007, 10, 3, 1, '1:1', '0:1', '2007-04-28 15:00:00'), "
         L"(15, 1, 2007, 15, 1, 2, '', '', '2007-06-01 15:00:00'), "
         L"(16, 1, 2007, 9, 2, 3, '3:3', '', '2007-04-20 15:00:00'), "
         L"(10, 1, 2007, 6, 1, 2, '2:0', '', '2007-04-01 00:00:00');",
         L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
         L"(1, 1, 2007, 9, 1, 5), (2, 1, 2007, 9, 2, 3), (3, 1, 2007, 9, 3, 6), "
         L"(4, 1, 2007, 10, 1, 3), (5, 1, 2007, 10, 2, 4), (6, 1, 2007, 10, 3, 6), "
         L"(7, 1, 2006, 10, 1, 1);"});
    Register(L"myteam", page_);
    Register(L"settings", settings_);
    // Both link targets share one recorder, so its count doesn't tell them apart.
    Register(L"teamgraph", other_);
    Register(L"game", other_);
  }

  // One page object serves every opening within a test, so anything left from an earlier team
  // would show in the next comparison.
  CMyTeamPage page_;
  CRecordingPage settings_;
  CRecordingPage other_;
};

// The banner is plain text while the document is HTML, so the same name appears unescaped in one
// and escaped in the other.
struct FavouriteCase {
  const char* what;
  int team;
  std::wstring banner;
  std::wstring expected;
};

TEST_F(MyTeamPageTest, ShowsTheFavouriteTeamsStandingAndGames) {
  const std::vector<FavouriteCase> cases = {
      {"climbed from fifth to third; games of the month around today", 1, L"Northtown",
       kStart + Summary(1, 3, 5, L"+2") + Games(kNorthtownGames) + kEnd},
      {"dropped from third to fourth", 2, L"Southby & <Co>",
       kStart + Summary(2, 4, 3, L"-1") +
           Games({{L"4.1.", 1, L"Northtown", 10, L"2:0", 2, L"Southby &amp; &lt;Co&gt;"},
                  {L"4.20.", 2, L"Southby &amp; &lt;Co&gt;", 16, L"3:3", 3, L"Eastham"},
                  {L"6.1.", 2, L"Southby &amp; &lt;Co&gt;", 14, L"?", 1, L"Northtown"}}) +
           kEnd},
      {"no home game in the season: league 0, no standings", 5, L"Lonely",
       kStart + Summary(5, 0, 0, L"+0") + Games({}) + kEnd},
      {"a team without a row: empty banner, nothing found", 8, L"",
       kStart + Summary(8, 0, 0, L"+0") + Games({}) + kEnd},
  };
  // A page that fails to open ends the test, while a wrong text is reported and the remaining
  // cases still run.
  for (const FavouriteCase& c : cases) {
    SetFavouriteTeam(c.team);
    ASSERT_TRUE(Open(L"myteam")) << c.what;
    EXPECT_EQ(platform::ToUtf8(page_.BannerText()), platform::ToUtf8(c.banner)) << c.what;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
  }
}

// Team 3 is sixth after matchdays 9 and 10. No change still carries a plus sign.
TEST_F(MyTeamPageTest, UnchangedPositionShowsPlusZero) {
  SetFavouriteTeam(3);
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_NE(Document().find(Summary(3, 6, 6, L"+0")), std::wstring::npos)
      << platform::ToUtf8(Document());
}

// Team 1 is fifth after matchday 9 and has no row for matchday 8, so the previous position is 0
// and the change 0 - 5 = -5.
TEST_F(MyTeamPageTest, CurrentMatchdayWithoutStandingsStepsBackOnce) {
  // Matchday 10 loses its rows: the table of matchday 9 is the current one, compared with 8,
  // which has none.
  Run({L"DELETE FROM tables WHERE day=10"});
  SetFavouriteTeam(1);
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_NE(Document().find(Summary(1, 5, 0, L"-5")), std::wstring::npos)
      << platform::ToUtf8(Document());
}

// No favourite is set before the first opening. Opening still succeeds, but the current page is
// then the settings page.
TEST_F(MyTeamPageTest, WithoutFavouriteTeamHandsOverToSettings) {
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_EQ(settings_.opens, 1);
  EXPECT_EQ(PageManager().CurrentPage(), L"settings");
  EXPECT_TRUE(platform::headless::ChildrenOf(main_).empty()) << "no viewer was created";
  EXPECT_TRUE(page_.BannerText().empty());

  // After a visit with a team, the hand-over still leaves nothing behind.
  SetFavouriteTeam(1);
  ASSERT_TRUE(Open(L"myteam"));
  // Makes sure there is a viewer that could be left behind; otherwise the final check would prove
  // nothing.
  ASSERT_NE(Viewer(), nullptr);
  // Team 0 means no favourite and leads to the same hand-over as never having set one.
  SetFavouriteTeam(0);
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_EQ(settings_.opens, 2);
  EXPECT_TRUE(platform::headless::ChildrenOf(main_).empty());
}

TEST_F(MyTeamPageTest, ViewerStartsBelowTheBannerAndTheBannerRepaints) {
  SetFavouriteTeam(1);
  ASSERT_TRUE(Open(L"myteam"));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  // The height is read from the banner and not written as a number, so the check follows the
  // banner's real size.
  const int bannerHeight = page_.Banner().Height();
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, bannerHeight);
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);

  // The counter is taken just before the repaint, so paints from opening the page don't matter.
  const int paints = platform::headless::StateOf(main_)->paints;
  InvalidateRect(main_, nullptr, TRUE);
  EXPECT_EQ(page_.Handle(main_, WM_PAINT, 0, 0), 1);
  EXPECT_EQ(platform::headless::StateOf(main_)->paints, paints + 1);

  // The title follows the favourite team at every opening.
  Hotspot(L"teamgraph?id=1");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
  // The favourite changes while the page is closed; going back opens it again and must fetch the
  // new name.
  SetFavouriteTeam(3);
  ASSERT_TRUE(Back());
  EXPECT_EQ(page_.BannerText(), L"Eastham");
  // The viewer is looked up again because the old handle belongs to a destroyed window.
  EXPECT_EQ(platform::headless::StateOf(Viewer())->rect.top, page_.Banner().Height());
}

// The part before the question mark selects the registered page, while the history keeps the full
// address, including the final dot.
TEST_F(MyTeamPageTest, LinksNavigate) {
  SetFavouriteTeam(1);
  ASSERT_TRUE(Open(L"myteam"));
  Hotspot(L"game?id=13.");
  EXPECT_EQ(PageManager().History().back().address, L"game?id=13.");
  EXPECT_EQ(other_.opens, 1);
}

TEST_F(MyTeamPageTest, LabelsAreTranslated) {
  Run(InGerman(
      L"(1, 'Rank', 'Platz'), "
      L"(2, 'Before', 'Vorher'), (3, 'Development', 'Entwicklung'), (4, 'Graph', 'Verlauf'), "
      L"(5, 'Games', 'Spiele')"));
  // The language is loaded after its rows are inserted and before the page opens, so the document
  // is built with the German labels.
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  SetFavouriteTeam(1);
  ASSERT_TRUE(Open(L"myteam"));
  const Labels german{L"Platz", L"Vorher", L"Entwicklung", L"Verlauf", L"Spiele"};
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + Summary(1, 3, 5, L"+2", german) +
                             Games(kNorthtownGames, german) + kEnd));
}

// Teams, games and standings come from the base fixture, so only the page under test is registered
// here.
class MyTeamSeasonsTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Register(L"myteam", page_);
  }

  CMyTeamPage page_;
};

// The standing comes from the current season of the team's league: the season under way for a
// team that came up into league 1, the finished one for a team whose league has no other.
TEST_F(MyTeamSeasonsTest, ShowsTheCurrentSeasonOfTheTeamsLeague) {
  // Southby's games run over the turn of the year: 12.16. comes before 1.16., so the order follows
  // the full date and not the printed month. Westfield's league has no newer season, so its banner
  // carries no years.
  const std::vector<FavouriteCase> cases = {
      {"came up into league 1: 2026/27, matchday 2", 3, L"Eastham",
       kStart + Summary(3, 2, 3, L"+1") +
           Games({{L"12.16.", 3, L"Eastham", 6, L"2:2", 2, L"Southby"}}) + kEnd},
      {"league 1 all along: 2026/27, matchday 2", 2, L"Southby",
       kStart + Summary(2, 3, 2, L"-1") +
           Games({{L"12.16.", 3, L"Eastham", 6, L"2:2", 2, L"Southby"},
                  {L"1.16.", 2, L"Southby", 7, L"?", 1, L"Northtown"}}) +
           kEnd},
      {"league 2: its finished 2025/26, last matchday", 4, L"Westfield",
       kStart + Summary(4, 2, 2, L"+0") + Games({}) + kEnd},
  };
  for (const FavouriteCase& c : cases) {
    SetFavouriteTeam(c.team);
    ASSERT_TRUE(Open(L"myteam")) << c.what;
    EXPECT_EQ(platform::ToUtf8(page_.BannerText()), platform::ToUtf8(c.banner)) << c.what;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
  }
}

// A team that is not in its league's current season is shown in the last season it played,
// marked with its years: its standing after that season's last matchday and its games of the
// month around its last game.
TEST_F(MyTeamSeasonsTest, ShowsTheLastSeasonOfATeamOutOfItsLeaguesCurrentOne) {
  // Adds team 5, Lowtown, to the fixture's rows, and so must run before the page opens.
  Run(kRelegatedTeam);
  SetFavouriteTeam(5);
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_EQ(platform::ToUtf8(page_.BannerText()), "Lowtown 2025/26");
  EXPECT_EQ(
      platform::ToUtf8(Document()),
      platform::ToUtf8(kStart + Summary(5, 2, 3, L"+1") +
                       Games({{L"5.9.", 1, L"Northtown", 21, L"3:0", 5, L"Lowtown"}}) + kEnd));

  // A team of the current season keeps its name alone.
  SetFavouriteTeam(1);
  // Opening the same page object again shows that the years from Lowtown's banner don't stay
  // behind.
  ASSERT_TRUE(Open(L"myteam"));
  EXPECT_EQ(platform::ToUtf8(page_.BannerText()), "Northtown");
}

}  // namespace
