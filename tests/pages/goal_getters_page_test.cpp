/*
 * Checks the goal getters page by comparing the HTML document it shows with one built by hand.
 * Form, Scorers and SeasonsLine write the parts of an expected document, framed by kStart and
 * kEnd, so a test names only the options, scorers and seasons it expects. The fixtures fill the
 * database first and register the page, then the tests open addresses or follow hotspots and read
 * the document back. One fixture works with a list of chosen leagues, the other with games spread
 * over several seasons.
 */
#include "pages/goal_getters_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace {

// Documents are compared character for character, so a change to the frame of the page has to be
// repeated here or in kEnd.
const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";

// The name is put into the document as it stands, so callers pass it with its ampersands and angle
// brackets already escaped, although the database row holds them raw.
struct Option {
  int id;
  std::wstring name;
};

// The league form with these options, selected marked; without a select when options is null.
std::wstring Form(const std::vector<Option>* options, int selected,
                  const std::wstring& label = L"League") {
  std::wstring html =
      L"<form name=\"SelectLeague\" method=\"get\" action=\"goalgetters\">"
      L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">";
  if (options != nullptr) {
    html += L"<td>" + label + L"</td><td><select name=\"league\" size=\"1\">";
    for (const Option& o : *options) {
      // An id that matches none of the options leaves the whole list unmarked, which is what the
      // tests expect for leagues 4 and 5.
      html += o.id == selected ? L"<option selected value=\"" : L"<option value=\"";
      html += std::to_wstring(o.id) + L"\">" + o.name + L"</option>";
    }
    html += L"</select></td>";
  }
  // The caption is fixed while the label is a parameter, because the page is expected to keep Go
  // in English even when a translation for it exists.
  return html + L"<td><input type=\"submit\" value=\"Go\"/></td></tr></table></form>";
}

struct Scorer {
  std::wstring name;
  int goals;
};

std::wstring Scorers(const std::vector<Scorer>& scorers, const std::wstring& player = L"Player",
                     const std::wstring& goals = L"Goals") {
  std::wstring html =
      L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
      L"<tr bgcolor=\"#C8CED3\"> <td><font color=\"#000000\" size=\"2\">" +
      player + L"</font></td> <td><font color=\"#000000\" size=\"2\">" + goals +
      L"</font></td></tr>";
  // Rows keep the order given, so callers list the highest count first. The shade follows the
  // index: row 0 is white, row 1 is #F0F0F0, row 2 is white again.
  for (std::size_t i = 0; i < scorers.size(); ++i) {
    html += std::wstring(L"<tr bgcolor=\"") + (i % 2 == 0 ? L"#FFFFFF" : L"#F0F0F0") +
            L"\"> <td><font size=\"1\">" + scorers[i].name + L"</font></td> <td><font size=\"1\">" +
            std::to_wstring(scorers[i].goals) + L"</font></td> </tr>";
  }
  return html + L"</table>";
}

// Goal rows for one league: count goals each for player.
std::wstring GoalRows(int league, int player, int count, int& nextId) {
  std::wstring values;
  // nextId belongs to the caller and moves on by one for each row, so successive calls never reuse
  // an id: starting at 1 with a count of 7 uses 1 to 7 and leaves 8.
  for (int i = 0; i < count; ++i, ++nextId) {
    // The comma goes before each row but the first. A count of 0 would leave VALUES with nothing
    // after it, so count has to be at least 1.
    if (!values.empty()) values += L", ";
    values += L"(" + std::to_wstring(nextId) + L", 1, " + std::to_wstring(player) + L", 10, " +
              L"'1:0', " + std::to_wstring(league) + L")";
  }
  return L"INSERT INTO goals (id, game, player, minute, goal, league) VALUES " + values;
}

class GoalGettersPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The tables have to exist before the rows go in. Two of the names hold angle brackets to show
    // that the page escapes them, and player 9, used by the goals below, has no row here on
    // purpose.
    Run({program_tables::kLeagues, program_tables::kPlayers, program_tables::kGoals,
         program_tables::kSelectedLeagues,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship'), "
         L"(3, 'Cup & <Shield>'), (4, 'Amateur');",
         // League 4 is known but not chosen for updates.
         L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1), (2, 1), (3, 1), (4, 0);",
         L"INSERT INTO players (id, name) VALUES (1, 'Ada Striker'), (2, 'Bo <Winger>'), "
         L"(3, 'Cy Keeper');"});
    // Shared by the calls below, which write 7 + 3 + 2 + 1 + 2 + 4 = 19 goals with the ids 1 to
    // 19.
    int id = 1;
    // League 1: Bo 7, Ada 3, Cy 2. League 3: Ada 1 and an unknown player 9 with 2.
    Run({GoalRows(1, 2, 7, id), GoalRows(1, 1, 3, id), GoalRows(1, 3, 2, id), GoalRows(3, 1, 1, id),
         GoalRows(3, 9, 2, id), GoalRows(4, 3, 4, id)});
    Register(L"goalgetters", page_);
  }

  CGoalGettersPage page_;
};

TEST_F(GoalGettersPageTest, ListsTheScorersOfTheLeagueUnderTheLeagueForm) {
  // The options are expected by name rather than by id, which gives 2, 3, 1. League 4 is absent
  // because its selected value is 0.
  const std::vector<Option> chosen = {
      {2, L"Championship"}, {3, L"Cup &amp; &lt;Shield&gt;"}, {1, L"Premier"}};
  const std::wstring leagueOne =
      Scorers({{L"Bo &lt;Winger&gt;", 7}, {L"Ada Striker", 3}, {L"Cy Keeper", 2}});
  const std::vector<AddressCase> cases = {
      {"no parameter shows league 1", L"goalgetters", kStart + Form(&chosen, 1) + leagueOne + kEnd},
      {"league 0 shows league 1", L"goalgetters?league=0",
       kStart + Form(&chosen, 1) + leagueOne + kEnd},
      {"a value that is not a number shows league 1", L"goalgetters?league=x",
       kStart + Form(&chosen, 1) + leagueOne + kEnd},
      {"an unknown player keeps an empty name", L"goalgetters?league=3",
       kStart + Form(&chosen, 3) + Scorers({{L"", 2}, {L"Ada Striker", 1}}) + kEnd},
      {"a league not chosen still gets its scorers, no option marked", L"goalgetters?league=4",
       kStart + Form(&chosen, 4) + Scorers({{L"Cy Keeper", 4}}) + kEnd},
      {"a league without goals shows the heading alone", L"goalgetters?league=2",
       kStart + Form(&chosen, 2) + Scorers({}) + kEnd},
  };
  ExpectDocuments(cases);
}

TEST_F(GoalGettersPageTest, EqualCountsFollowEachOtherInEitherOrder) {
  // Starts well above the ids 1 to 19 that the fixture has already used in the same table.
  int id = 100;
  // League 5: 7, 5, 5 and 3 goals.
  Run({GoalRows(5, 3, 3, id), GoalRows(5, 1, 5, id), GoalRows(5, 2, 7, id),
       L"INSERT INTO players (id, name) VALUES (4, 'Di Libero')", GoalRows(5, 4, 5, id)});
  ASSERT_TRUE(Open(L"goalgetters?league=5"));
  const std::vector<Option> chosen = {
      {2, L"Championship"}, {3, L"Cup &amp; &lt;Shield&gt;"}, {1, L"Premier"}};
  // League 5 is in neither the leagues nor the chosen ones, so no option is marked, yet its
  // scorers are listed.
  const std::wstring adaFirst =
      kStart + Form(&chosen, 5) +
      Scorers(
          {{L"Bo &lt;Winger&gt;", 7}, {L"Ada Striker", 5}, {L"Di Libero", 5}, {L"Cy Keeper", 3}}) +
      kEnd;
  const std::wstring diFirst =
      kStart + Form(&chosen, 5) +
      Scorers(
          {{L"Bo &lt;Winger&gt;", 7}, {L"Di Libero", 5}, {L"Ada Striker", 5}, {L"Cy Keeper", 3}}) +
      kEnd;
  const std::wstring document = Document();
  // Both orders of the two players with 5 goals are right. A failed condition would print only
  // false, so the document is added to the message.
  EXPECT_TRUE(document == adaFirst || document == diFirst) << platform::ToUtf8(document);
}

TEST_F(GoalGettersPageTest, MissingTablesLeaveTheFormItsButton) {
  struct Case {
    const char* what;
    std::wstring drop;
    std::wstring expected;
  };
  const std::vector<Option> chosen = {
      {2, L"Championship"}, {3, L"Cup &amp; &lt;Shield&gt;"}, {1, L"Premier"}};
  const std::vector<Option> none;
  // The losses add up: the last case drops only the goals, but its form has no select either,
  // because selectedleagues is still gone from the case before.
  const std::vector<Case> cases = {
      {"no leagues chosen: a select without options", L"DELETE FROM selectedleagues",
       kStart + Form(&none, 1) +
           Scorers({{L"Bo &lt;Winger&gt;", 7}, {L"Ada Striker", 3}, {L"Cy Keeper", 2}}) + kEnd},
      {"chosen leagues unreadable: the Go button alone", L"DROP TABLE selectedleagues",
       kStart + Form(nullptr, 1) +
           Scorers({{L"Bo &lt;Winger&gt;", 7}, {L"Ada Striker", 3}, {L"Cy Keeper", 2}}) + kEnd},
      {"goals unreadable: the page ends after the form", L"DROP TABLE goals",
       kStart + Form(nullptr, 1) + kEnd},
  };
  // Each case takes away a little more, in this order.
  for (const Case& c : cases) {
    Run({c.drop});
    ASSERT_TRUE(Open(L"goalgetters")) << c.what;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
  }
}

TEST_F(GoalGettersPageTest, LabelsAreTranslatedAndTheCaptionIsNot) {
  // Go gets a translation as well, so that the unchanged caption in the expected form proves
  // something.
  Run(
      InGerman(L"(1, 'League', 'Liga'), "
               L"(2, 'Player', 'Spieler'), (3, 'Goals', 'Tore'), (4, 'Go', 'Los')"));
  // The language is loaded after its rows are written and before the page opens, since the
  // document is made from the labels known at that moment.
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  ASSERT_TRUE(Open(L"goalgetters?league=2"));
  const std::vector<Option> chosen = {
      {2, L"Championship"}, {3, L"Cup &amp; &lt;Shield&gt;"}, {1, L"Premier"}};
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + Form(&chosen, 2, L"Liga") + Scorers({}, L"Spieler", L"Tore") +
                             kEnd));
}

TEST_F(GoalGettersPageTest, SubmittingTheFormOpensTheChosenLeague) {
  ASSERT_TRUE(Open(L"goalgetters?league=2"));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, 588);
  EXPECT_EQ(rect.right, 480);

  // The address is the one the form would submit with league 3 selected.
  Hotspot(L"goalgetters?league=3");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "the old viewer is destroyed";
  EXPECT_EQ(PageManager().History().back().address, L"goalgetters?league=3");
  EXPECT_NE(Document().find(L"<option selected value=\"3\">"), std::wstring::npos);

  // A select without options submits no league value.
  Hotspot(L"goalgetters?");
  // Without a league value the page falls back to league 1, just as it does when opened without
  // parameters.
  EXPECT_NE(Document().find(L"<option selected value=\"1\">"), std::wstring::npos);

  // Taken again because the earlier hotspots replaced the viewer; the handle from the start of the
  // test is no longer valid.
  const HWND current = Viewer();
  Hotspot(L"nosuchpage");
  EXPECT_EQ(Viewer(), current) << "an unknown page keeps this one";
}

// The seasons line of the page: every season, the shown one in bold, the others linking to the
// page of that season.
std::wstring SeasonsLine(int league, int shown, const std::vector<int>& seasons) {
  std::wstring html = L"<p> <font size=\"1\"><strong>Seasons:</strong>";
  for (const int season : seasons) {
    // A season is named by the year it ends in, so 2027 gives 2026/27. The remainder isn't padded
    // with a zero, which suits the years 2026 to 2028 used here.
    const std::wstring label = std::to_wstring(season - 1) + L"/" + std::to_wstring(season % 100);
    html += season == shown ? L" &nbsp;<strong>" + label + L"</strong>"
                            : L" &nbsp;<a href=\"goalgetters?league=" + std::to_wstring(league) +
                                  L"&season=" + std::to_wstring(season) + L"\">" + label + L"</a>";
  }
  return html + L"</font></p>";
}

// League 1 of the seasons fixture has three seasons, league 2 one. Ada scored twice in 2025/26
// and once in 2026/27, Bo once and twice; league 2 has Cy's goal and one whose game is unknown.
class GoalGettersSeasonsTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    // A goal row holds no season; it follows from the game. Games 1 and 2 count for 2025/26, games
    // 5 and 6 for 2026/27, and game 99 does not exist.
    Run({program_tables::kPlayers, program_tables::kGoals,
         L"INSERT INTO players (id, name) VALUES (1, 'Ada Striker'), (2, 'Bo Winger'), "
         L"(3, 'Cy Keeper');",
         L"INSERT INTO goals (id, game, player, minute, goal, league) VALUES "
         L"(1, 1, 1, 10, '1:0', 1), (2, 1, 2, 50, '2:0', 1), (3, 2, 1, 70, '0:1', 1), "
         L"(4, 5, 1, 12, '1:0', 1), (5, 6, 2, 30, '1:0', 1), (6, 6, 2, 80, '2:2', 1), "
         L"(7, 3, 3, 20, '1:0', 2), (8, 99, 3, 25, '2:0', 2);"});
    Register(L"goalgetters", page_);
  }

  CGoalGettersPage page_;
};

TEST_F(GoalGettersSeasonsTest, CountsTheGoalsOfOneSeasonAndLinksTheOthers) {
  const std::vector<int> premier = {2026, 2027, 2028};
  // For league 1 the season picks the goals: Ada has goals 1 and 3 in 2026 but only goal 4 in
  // 2027. League 2 has a single season, so its goals aren't narrowed by game, and the one from
  // unknown game 99 still counts, making 2 for Cy.
  const std::vector<AddressCase> cases = {
      {"the current season when none is named", L"goalgetters?league=1",
       kStart + Form(nullptr, 1) + Scorers({{L"Bo Winger", 2}, {L"Ada Striker", 1}}) +
           SeasonsLine(1, 2027, premier) + kEnd},
      {"a season named by the link", L"goalgetters?league=1&season=2026",
       kStart + Form(nullptr, 1) + Scorers({{L"Ada Striker", 2}, {L"Bo Winger", 1}}) +
           SeasonsLine(1, 2026, premier) + kEnd},
      {"a season without goals", L"goalgetters?league=1&season=2028",
       kStart + Form(nullptr, 1) + Scorers({}) + SeasonsLine(1, 2028, premier) + kEnd},
      {"a league of one season: every goal of the league, no seasons line", L"goalgetters?league=2",
       kStart + Form(nullptr, 2) + Scorers({{L"Cy Keeper", 2}}) + kEnd},
  };
  ExpectDocuments(cases);
}

}  // namespace
