// What the data add to a season's pages where they carry it: the mark of points deducted in the
// standings rows and the team page's line of why, the note of how fresh the results are below
// the league page's and the overview's table, and a past game without a result shown as such.
// Without the deductions and freshness tables the pages are the ones their own tests hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/game_page.h"
#include "pages/games_page.h"
#include "pages/league_page.h"
#include "pages/overview_page.h"
#include "pages/table_page.h"
#include "pages/team_page.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"

namespace {

// League 1 of 2007, today 2007-05-01: matchday 1 played, matchday 2 with one game of 28 April
// without a result ("-:-") and one of 29 April played, matchday 3 of 5 May still to come.
class SeasonNotesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kTables,
         program_tables::kDays, program_tables::kGames, program_tables::kCountries,
         program_tables::kStadiums, L"INSERT INTO leagues (id, name) VALUES (1, 'Premier & <Co>');",
         L"INSERT INTO countries (id, name) VALUES (1, 'Land');",
         L"INSERT INTO stadiums (id, name, country) VALUES (1, 'Park', 1);",
         L"INSERT INTO teams (id, name, country, stadium) VALUES (1, 'Northtown', 1, 1), "
         L"(2, 'Southby', 1, 1), (3, 'Eastham', 1, 1), (4, 'Westley', 1, 1);",
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) "
         L"VALUES (1, 1, 2007, 1, 1, 2, '2:0', '', '2007-04-21 15:00:00'), "
         L"(2, 1, 2007, 1, 3, 4, '1:1', '', '2007-04-21 15:00:00'), "
         L"(3, 1, 2007, 2, 2, 3, '-:-', '', '2007-04-28 15:00:00'), "
         L"(4, 1, 2007, 2, 4, 1, '0:1', '', '2007-04-29 15:00:00'), "
         L"(5, 1, 2007, 3, 1, 3, '', '', '2007-05-05 15:00:00'), "
         L"(6, 1, 2007, 3, 2, 4, NULL, NULL, '2007-05-05 15:00:00');",
         L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 1), (2, 1, 2007, 2), "
         L"(3, 1, 2007, 3);",
         L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
         L"looses, goals, diff, points) VALUES "
         L"(1, 1, 2007, 2, 1, 1, 0, 2, 2, 0, 0, '3:0', 3, 6), "
         L"(2, 1, 2007, 2, 3, 2, 0, 1, 0, 1, 0, '1:1', 0, 1), "
         L"(3, 1, 2007, 2, 4, 3, 0, 2, 0, 1, 1, '1:2', -1, 1), "
         L"(4, 1, 2007, 2, 2, 4, 0, 1, 0, 0, 1, '0:2', -2, -2);"});
    Register(L"table", table_);
    Register(L"team", team_);
    Register(L"league", league_);
    Register(L"games", games_);
    Register(L"game", game_);
    Register(L"main", overview_);
  }

  // The season's data carry their newest result, and Southby had 2 points deducted from
  // matchday 2 on, then 1 more for the same reason.
  void CarryFreshnessAndDeductions(const std::wstring& newest = L"'2007-04-29 15:00:00'") {
    Run({L"CREATE TABLE freshness (id integer, league integer, season integer, newest datetime)",
         L"INSERT INTO freshness VALUES (12007, 1, 2007, " + newest + L")",
         L"CREATE TABLE deductions (id integer, league integer, season integer, team integer, "
         L"points integer, day integer, reason nvarchar(200))",
         L"INSERT INTO deductions VALUES (1, 1, 2007, 2, 2, 2, 'Unpaid <wages> & debts'), "
         L"(2, 1, 2007, 2, 1, 2, 'Unpaid <wages> & debts'), "
         L"(3, 1, 2006, 2, 4, 1, 'Fielding a banned player'), "
         L"(4, 1, 2007, 3, 5, 3, 'Not yet shown')"});
  }

  std::wstring Shown(const std::wstring& address) {
    EXPECT_TRUE(Open(address)) << platform::ToUtf8(address);
    return Document();
  }

  static bool Holds(const std::wstring& document, const std::wstring& part) {
    return document.find(part) != std::wstring::npos;
  }

  CTablePage table_;
  CTeamPage team_;
  CLeaguePage league_;
  CGamesPage games_;
  CGamePage game_;
  COverviewPage overview_;
};

TEST_F(SeasonNotesTest, ADeductionMarksTheRowsOfTheMatchdaysThatShowIt) {
  CarryFreshnessAndDeductions();
  const std::wstring table = Shown(L"table?league=1&season=2007&day=2");
  EXPECT_TRUE(Holds(table, L">-2 (-3)</font>")) << platform::ToUtf8(table);
  // Eastham's deduction counts from matchday 3, after this table.
  EXPECT_FALSE(Holds(table, L"1 (-5)"));
  EXPECT_EQ(table.find(L" (-"), table.rfind(L" (-")) << "one mark only";
  const std::wstring league = Shown(L"league?league=1&season=2007&day=2");
  EXPECT_TRUE(Holds(league, L">-2 (-3)</font>")) << platform::ToUtf8(league);
}

TEST_F(SeasonNotesTest, TheTeamPageSaysHowManyPointsWereDeductedAndWhy) {
  CarryFreshnessAndDeductions();
  Run({L"CREATE TABLE translations (id integer, english nvarchar(100), german nvarchar(200))",
       L"INSERT INTO translations VALUES (1, 'Points deducted', 'Punktabzug'), "
       L"(2, 'Fielding a banned player', 'Einsatz eines gesperrten Spielers')",
       L"CREATE TABLE settings (name nvarchar(32), value nvarchar(255))",
       L"INSERT INTO settings VALUES ('language', 'german')"});
  LoadLanguage(ProcessDatabase());
  const std::wstring team = Shown(L"team?id=2");
  // The rows of one season and reason are one line; the reason is text, translated where the
  // translations have it.
  EXPECT_TRUE(Holds(team,
                    L"</tr><tr bgcolor=\"#FFFFFF\"> <td>Punktabzug</td> <td>4, Premier &amp; "
                    L"&lt;Co&gt; 2005/2006: Einsatz eines gesperrten Spielers</td> </tr>"
                    L"<tr bgcolor=\"#FFFFFF\"> <td>Punktabzug</td> <td>3, Premier &amp; &lt;Co&gt; "
                    L"2006/2007: Unpaid &lt;wages&gt; &amp; debts</td> </tr></table>"))
      << platform::ToUtf8(team);
  EXPECT_FALSE(Holds(Shown(L"team?id=1"), L"Punktabzug"));
}

TEST_F(SeasonNotesTest, TheNoteSaysUpToWhenResultsAreKnownAndHowManyAreMissing) {
  struct Case {
    const char* what;
    std::wstring newest;
    std::vector<std::wstring> more;
    std::wstring note;
  };
  // Each case goes on from the results of the one before.
  const std::vector<Case> cases = {
      {"one past game without a result",
       L"'2007-04-29 15:00:00'",
       {},
       L"Results known up to 2007.4.29. 1 game without a result yet."},
      {"two",
       L"'2007-04-29 15:00:00'",
       {L"UPDATE games SET result='' WHERE id=4"},
       L"Results known up to 2007.4.29. 2 games without a result yet."},
      {"none missing",
       L"'2007-04-29 15:00:00'",
       {L"UPDATE games SET result='1:0' WHERE id IN (3, 4)"},
       L"Results known up to 2007.4.29."},
      {"no result at all yet",
       L"NULL",
       {L"UPDATE games SET result=NULL WHERE id IN (1, 2, 3, 4)"},
       L"No results known yet. 4 games without a result yet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run({L"DROP TABLE IF EXISTS freshness", L"DROP TABLE IF EXISTS deductions"});
    CarryFreshnessAndDeductions(c.newest);
    for (const std::wstring& statement : c.more)
      Run({statement});
    const std::wstring note = L"<p><font size=\"1\">" + c.note + L"</font></p>";
    const std::wstring league = Shown(L"league?league=1&season=2007&day=2");
    EXPECT_TRUE(Holds(league, L"Show Table</a></font></td></tr></table>" + note))
        << platform::ToUtf8(league);
    const std::wstring overview = Shown(L"main");
    EXPECT_TRUE(Holds(overview, L"</table>" + note + L"</body></html>"))
        << platform::ToUtf8(overview);
  }
  // Another season's data say nothing of this one's.
  Run({L"UPDATE freshness SET season=2006"});
  EXPECT_FALSE(Holds(Shown(L"league?league=1&season=2007&day=2"), L"known"));
}

TEST_F(SeasonNotesTest, APastGameWithoutAResultIsNotShownAsAGameToCome) {
  CarryFreshnessAndDeductions();
  const std::wstring past = Shown(L"games?league=1&season=2007&day=2");
  EXPECT_TRUE(Holds(past, L"<a href=\"game?id=3.\">no result yet</a>")) << platform::ToUtf8(past);
  EXPECT_TRUE(Holds(past, L"<a href=\"game?id=4.\">0:1</a>"));
  const std::wstring coming = Shown(L"games?league=1&season=2007&day=3");
  EXPECT_TRUE(Holds(coming, L"<a href=\"game?id=5.\">?</a>")) << platform::ToUtf8(coming);
  EXPECT_FALSE(Holds(coming, L"no result yet"));

  const std::wstring line =
      L"<tr bgcolor=\"#F0F0F0\"> <td align=\"center\" colspan=\"3\"><font size=\"1\">no result "
      L"yet</font></td> </tr>";
  EXPECT_TRUE(Holds(Shown(L"game?id=3."), line));
  EXPECT_FALSE(Holds(Shown(L"game?id=5."), L"no result yet"));
  EXPECT_FALSE(Holds(Shown(L"game?id=4."), L"no result yet"));

  // Data that do not say how fresh they are: the past game is shown as before.
  Run({L"DROP TABLE freshness"});
  EXPECT_TRUE(Holds(Shown(L"games?league=1&season=2007&day=2"), L"<a href=\"game?id=3.\">-:-</a>"));
  EXPECT_FALSE(Holds(Shown(L"game?id=3."), L"no result yet"));
}

}  // namespace
