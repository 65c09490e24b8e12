/*
 * Checks the document of the teams page, a form for choosing a league above a list of teams with
 * their stadiums, and the navigation that starts from it. Form and List build the two parts of the
 * expected text, and the tests join them between kStart and kEnd. The fixture spreads standings
 * over several leagues, seasons and matchdays, because a league's members come from the standings
 * and not from the teams table. The pages behind the links are blank, so there only the address
 * and the missing viewer are checked.
 */
#include "pages/teams_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"

namespace {

// Stands in for the team and stadium pages, which this test does not cover.

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";

// The opening and the end of the form are kept apart from the select because they also appear
// without it: when the leagues cannot be read, the two stand side by side.
const std::wstring kFormStart =
    L"<form name=\"SelectLeagues\" method=\"get\" action=\"teams\">"
    L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">";
const std::wstring kFormEnd = L"<td><input type=\"submit\" value=\"Go\"/></td></tr></table></form>";

// The form with all three leagues by name; none is ever marked.
std::wstring Form(const std::wstring& label = L"League") {
  // League 3 is stored with an entity and tags in its name. The name is escaped like plain text,
  // so even the ampersand of the entity is escaped again. The options go by name, which puts the
  // ids in the order 2, 3, 1.
  return kFormStart + L"<td>" + label + L"</td><td><select name=\"league\" size=\"1\">" +
         L"<option value=\"2\">Championship</option><option value=\"3\">Cup &amp;amp; "
         L"&lt;b&gt;Shield&lt;/b&gt;</option><option value=\"1\">Premier</option>" +
         L"</select></td>" + kFormEnd;
}

struct Team {
  int id;
  std::wstring name;
  int stadium;
  std::wstring stadiumName;
};

// Both cells are links, the first with the team's id and the second with the stadium's. Without
// teams the heading row remains.
std::wstring List(const std::vector<Team>& teams, const std::wstring& name = L"Name",
                  const std::wstring& stadium = L"Stadium") {
  std::wstring html =
      L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
      L"<tr bgcolor=\"#C8CED3\"> <td><font color=\"#000000\">" +
      name + L"</font></td> <td><font color=\"#000000\">" + stadium + L"</font></td></tr>";
  for (std::size_t i = 0; i < teams.size(); ++i) {
    html += std::wstring(L"<tr bgcolor=\"") + (i % 2 == 0 ? L"#FFFFFF" : L"#F0F0F0") +
            L"\"> <td><a href=\"team?id=" + std::to_wstring(teams[i].id) + L"\">" + teams[i].name +
            L"</a></td> <td><a href=\"stadium?id=" + std::to_wstring(teams[i].stadium) + L"\">" +
            teams[i].stadiumName + L"</a></td> </tr>";
  }
  return html + L"</table>";
}

// These three stand in the order of the list, by name, which gives the ids 4, 1, 2. Their values
// must match the rows in SetUp.
const Team kAthletic{4, L"Athletic &amp; &lt;A&gt;", 1, L"North Park"};
const Team kNorthtown{1, L"Northtown", 1, L"North Park"};
const Team kSouthby{2, L"Southby", 2, L"South Ground"};

class TeamsPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // No games table is made here. Without one the page goes by the standings of 2007; the last
    // test adds the table to change that.
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kStadiums,
         program_tables::kTables,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship'), "
         L"(3, 'Cup &amp; <b>Shield</b>');",
         L"INSERT INTO stadiums (id, name) VALUES (1, 'North Park'), (2, 'South Ground');",
         // Eastham's stadium row is missing.
         L"INSERT INTO teams (id, name, stadium) VALUES (1, 'Northtown', 1), (2, 'Southby', 2), "
         L"(3, 'Eastham', 9), (4, 'Athletic & <A>', 1);",
         // League 1 in 2007 on matchday 1: Northtown and Athletic. Southby only on matchday 2
         // and in 2006; in league 2 it plays in 2007, beside Eastham.
         L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
         L"(1, 1, 2007, 1, 1, 1), (2, 1, 2007, 1, 4, 2), (3, 1, 2007, 2, 2, 3), "
         L"(4, 1, 2006, 1, 2, 1), (5, 2, 2007, 1, 2, 1), (6, 2, 2007, 1, 3, 2), "
         L"(7, 3, 2006, 1, 1, 1);"});
    Register(L"teams", page_);
    Register(L"team", team_);
    Register(L"stadium", stadium_);
  }

  CTeamsPage page_;
  CBlankPage team_;
  CBlankPage stadium_;
};

TEST_F(TeamsPageTest, ListsTheTeamsOfTheLeagueOrAll) {
  // For league 2 the standings name teams 2 and 3, but team 3 points to stadium 9, which has no
  // row, so only Southby is left. League 3 has standings for 2006 alone and stays empty. League 0
  // and a word in place of the number act as if no league was given.
  const std::vector<AddressCase> cases = {
      {"no league: every team with a stadium, by name", L"teams",
       kStart + Form() + List({kAthletic, kNorthtown, kSouthby}) + kEnd},
      {"league 0 lists all", L"teams?league=0",
       kStart + Form() + List({kAthletic, kNorthtown, kSouthby}) + kEnd},
      {"a league that is not a number lists all", L"teams?league=Premier",
       kStart + Form() + List({kAthletic, kNorthtown, kSouthby}) + kEnd},
      {"matchday 1 of 2007 decides the members", L"teams?league=1",
       kStart + Form() + List({kAthletic, kNorthtown}) + kEnd},
      {"a member without a stadium row is left out", L"teams?league=2",
       kStart + Form() + List({kSouthby}) + kEnd},
      {"a league without standings for 2007 has no rows", L"teams?league=3",
       kStart + Form() + List({}) + kEnd},
      {"an unknown league has no rows", L"teams?league=77", kStart + Form() + List({}) + kEnd},
  };
  ExpectDocuments(cases);
}

TEST_F(TeamsPageTest, FavouriteTeamIsNotHighlighted) {
  // Team 4 is the first in the list, so a highlight would show as a difference from the expected
  // text.
  SetFavouriteTeam(4);
  ASSERT_TRUE(Open(L"teams"));
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + Form() + List({kAthletic, kNorthtown, kSouthby}) + kEnd));
}

TEST_F(TeamsPageTest, FailedStatementsLeaveTheRest) {
  struct Case {
    const char* what;
    std::wstring drop;
    std::wstring expected;
  };
  // Each case takes away a little more, in this order.
  const std::vector<Case> cases = {
      {"no leagues: the Go button alone", L"DROP TABLE leagues",
       kStart + kFormStart + kFormEnd + List({kAthletic, kNorthtown, kSouthby}) + kEnd},
      {"no stadiums: no list", L"DROP TABLE stadiums", kStart + kFormStart + kFormEnd + kEnd},
  };
  for (const Case& c : cases) {
    Run({c.drop});
    ASSERT_TRUE(Open(L"teams")) << c.what;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
  }
}

TEST_F(TeamsPageTest, LabelsAreTranslatedAndTheCaptionIsNot) {
  // Go has a translation here too, yet the expected form keeps its caption, while the other three
  // labels change.
  Run(
      InGerman(L"(1, 'League', 'Liga'), "
               L"(2, 'Name', 'Verein'), (3, 'Stadium', 'Stadion'), (4, 'Go', 'Los')"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  ASSERT_TRUE(Open(L"teams?league=2"));
  EXPECT_EQ(
      platform::ToUtf8(Document()),
      platform::ToUtf8(kStart + Form(L"Liga") + List({kSouthby}, L"Verein", L"Stadion") + kEnd));
}

TEST_F(TeamsPageTest, FormAndLinksNavigate) {
  ASSERT_TRUE(Open(L"teams"));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);

  // Go reopens the page for the chosen league; the select starts at the first league again.
  Hotspot(L"teams?league=1");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "the old viewer is destroyed";
  EXPECT_EQ(PageManager().History().back().address, L"teams?league=1");
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + Form() + List({kAthletic, kNorthtown}) + kEnd));

  Hotspot(L"stadium?id=2");
  EXPECT_EQ(PageManager().History().back().address, L"stadium?id=2");
  EXPECT_EQ(Viewer(), nullptr) << "the teams viewer is gone";
  // The blank page shows no viewer, so the test returns to the teams page before it follows the
  // second link.
  ASSERT_TRUE(Back());
  Hotspot(L"team?id=4");
  EXPECT_EQ(PageManager().History().back().address, L"team?id=4");
}

TEST_F(TeamsPageTest, ALeaguesTeamsAreThoseOfItsCurrentSeason) {
  // League 1's only games are of 2006: that is its current season, and Southby its team.
  Run({program_tables::kGames,
       L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
       L"(1, 1, 2006, 1, 2, 1, '2005-08-06 15:30:00')"});
  // With this game the season used for league 1 moves from 2007 to 2006. Its one standings row for
  // matchday 1 of 2006 names team 2, so the list changes from Athletic and Northtown to Southby
  // alone.
  ASSERT_TRUE(Open(L"teams?league=1"));
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + Form() + List({kSouthby}) + kEnd));
}

}  // namespace
