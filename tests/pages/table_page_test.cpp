/*
 * Opens the league table page at various addresses and compares the HTML it shows with documents
 * assembled here. The expected text is kStart, a standings table, a line of matchday links and
 * kEnd, in that order. One fixture fills a small database by SQL and feeds both the parameterized
 * cases and a navigation test that follows links from the open page. A second fixture builds on
 * the shared seasons data to check which season is shown when the address names none.
 */
#include "pages/table_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace {

// Stands in for the pages the table links to.

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";

// League 1 after matchday 10 in position order, with these row colours.
std::vector<Standing> MatchdayTen(std::vector<const wchar_t*> colours) {
  // The values run position, team id, name, games, wins, draws, losses, goals, points and colour.
  // Names are given as they must appear in the HTML, so the stored "Rovers & <Co>" is already
  // escaped here. The colours vector must hold four entries, because it is indexed without a
  // check.
  return {{1, 1, L"Northtown", 10, 7, 2, 1, L"20:8", L"23", colours[0]},
          {2, 4, L"Eastham", 10, 6, 2, 2, L"15:9", L"20", colours[1]},
          {3, 3, L"Rovers &amp; &lt;Co&gt;", 10, 5, 1, 4, L"12:12", L"16", colours[2]},
          {4, 2, L"Southby", 10, 2, 1, 7, L"", L"", colours[3]}};
}

// Matchday 1 of 2007 in position order. The fixture inserts Northtown's row before Southby's, so
// the page has to sort by position to match.
const std::vector<Standing> kMatchdayOne = {
    {1, 2, L"Southby", 1, 1, 0, 0, L"3:0", L"3", kPlain},
    {2, 1, L"Northtown", 1, 0, 1, 0, L"1:1", L"1", kShaded}};

// Holds the standings of two leagues and two seasons, so that a page which filters by too little
// shows rows that don't belong.
class TablePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Rows 7 and 8 of tables are also of matchday 10 but belong to season 2006 and to league 2;
    // their 30:2 would stand out in league 1's table of 2007. The matchdays of 2007 are inserted
    // as 10, 1, 5, while the links are expected as 1, 5, 10. Matchday 5 has no standings at all,
    // and 2006 lists only matchday 1 although its standings are of matchday 10.
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kTables,
         program_tables::kDays,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
         L"INSERT INTO teams (id, name, country) VALUES (1, 'Northtown', 1), (2, 'Southby', 1), "
         L"(3, 'Rovers & <Co>', 1), (4, 'Eastham', 1);",
         L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, "
         L"draws, looses, goals, diff, points) VALUES "
         L"(1, 1, 2007, 10, 3, 3, 0, 10, 5, 1, 4, '12:12', 0, 16), "
         L"(2, 1, 2007, 10, 2, 4, 0, 10, 2, 1, 7, NULL, -13, NULL), "
         L"(3, 1, 2007, 10, 1, 1, 0, 10, 7, 2, 1, '20:8', 12, 23), "
         L"(4, 1, 2007, 10, 4, 2, 1, 10, 6, 2, 2, '15:9', 6, 20), "
         L"(5, 1, 2007, 1, 1, 2, 0, 1, 0, 1, 0, '1:1', 0, 1), "
         L"(6, 1, 2007, 1, 2, 1, 0, 1, 1, 0, 0, '3:0', 3, 3), "
         L"(7, 1, 2006, 10, 4, 1, 0, 10, 9, 1, 0, '30:2', 28, 28), "
         L"(8, 2, 2007, 10, 3, 1, 0, 10, 9, 1, 0, '30:2', 28, 28);",
         L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 10), (2, 1, 2007, 1), "
         L"(3, 1, 2007, 5), (4, 1, 2006, 1), (5, 2, 2007, 1);"});
    Register(L"table", table_);
    // A team link needs a registered page to lead to; this one opens without a viewer of its own.
    Register(L"team", blank_);
  }

  CTablePage table_;
  CBlankPage blank_;
};

// GoogleTest creates a new fixture for each case, so SetUp fills the tables again and a case that
// drops one does not disturb the others.
class TableDocumentTest : public TablePageTest,
                          public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(TableDocumentTest, ShowsTheStandingsAndTheMatchdays) {
  const DocumentCase& c = GetParam();
  // Both sides are turned into UTF-8, so a mismatch is reported as narrow text.
  EXPECT_EQ(platform::ToUtf8(ShowAfter(c.statements, c.favouriteTeam, c.address)),
            platform::ToUtf8(c.document));
}

// Without a season these cases expect 2007, and without a day matchday 1. The favourite, team 4,
// is in the second row: it replaces that row's shading, yet the third row stays plain and the
// fourth shaded, so the stripes follow the row number. A matchday without rows still has the table
// heading, whereas a failed standings query removes the heading too and leaves only the matchday
// line, which is read from days.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableDocumentTest,
    ::testing::Values(
        DocumentCase{"FirstMatchdayWhenNoneIsGiven",
                     L"table?league=1",
                     0,
                     {},
                     kStart + StandingsTable(kMatchdayOne) +
                         DayLine(L"table", 1, 2007, 1, {1, 5, 10}) + kEnd},
        DocumentCase{"GivenMatchday",
                     L"table?league=1&season=2007&day=10",
                     0,
                     {},
                     kStart + StandingsTable(MatchdayTen({kPlain, kShaded, kPlain, kShaded})) +
                         DayLine(L"table", 1, 2007, 10, {1, 5, 10}) + kEnd},
        DocumentCase{"FavouriteRowKeepsTheStripesAfterIt",
                     L"table?league=1&day=10",
                     4,
                     {},
                     kStart + StandingsTable(MatchdayTen({kPlain, kFavourite, kPlain, kShaded})) +
                         DayLine(L"table", 1, 2007, 10, {1, 5, 10}) + kEnd},
        DocumentCase{"GivenSeason",
                     L"table?league=1&season=2006&day=10",
                     0,
                     {},
                     kStart +
                         StandingsTable({{1, 4, L"Eastham", 10, 9, 1, 0, L"30:2", L"28", kPlain}}) +
                         DayLine(L"table", 1, 2006, 10, {1}) + kEnd},
        DocumentCase{
            "MatchdayWithoutRowsHasTheHeadingAlone",
            L"table?league=1&day=5",
            0,
            {},
            kStart + StandingsTable({}) + DayLine(L"table", 1, 2007, 5, {1, 5, 10}) + kEnd},
        DocumentCase{"NoParameters",
                     L"table",
                     0,
                     {},
                     kStart + StandingsTable({}) + DayLine(L"table", 0, 2007, 1, {}) + kEnd},
        DocumentCase{"FailedStandingsLeaveTheMatchdayLine",
                     L"table?league=1&day=10",
                     0,
                     {L"DROP TABLE tables"},
                     kStart + DayLine(L"table", 1, 2007, 10, {1, 5, 10}) + kEnd},
        DocumentCase{"DaysIsTranslatedAbbreviationsAreNot", L"table?league=1", 0,
                     InGerman(L"(1, 'Days', 'Spieltage'), "
                              L"(2, 'P', 'Sp'), (3, 'Pts', 'Pkt')"),
                     kStart + StandingsTable(kMatchdayOne) +
                         DayLine(L"table", 1, 2007, 1, {1, 5, 10}, L"Spieltage") + kEnd}),
    CaseName<DocumentCase>);

// Follows a matchday link and then a team link from the open page, checking which windows are left
// after each.
TEST_F(TablePageTest, MatchdayLinkReopensTheTableBelowItsBanner) {
  ASSERT_TRUE(Open(L"table?league=1"));
  // The handle is kept so that the first viewer can be looked up after the link has replaced it.
  const HWND first = Viewer();
  Hotspot(L"table?league=1&season=2007&day=10");
  EXPECT_FALSE(platform::headless::StateOf(first)) << "the old viewer is gone";
  ASSERT_EQ(platform::headless::ChildrenOf(main_).size(), 1u);
  const RECT rect = platform::headless::StateOf(Viewer())->rect;
  // The viewer begins where the banner ends and fills the rest of the 480 x 588 client area.
  EXPECT_EQ(rect.top, table_.Banner().Height());
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);
  EXPECT_EQ(
      platform::ToUtf8(Document()),
      platform::ToUtf8(kStart + StandingsTable(MatchdayTen({kPlain, kShaded, kPlain, kShaded})) +
                       DayLine(L"table", 1, 2007, 10, {1, 5, 10}) + kEnd));
  EXPECT_EQ(table_.Handle(main_, WM_PAINT, 0, 0), 1) << "a paint request repaints the banner";

  Hotspot(L"team?id=4.");
  // The history keeps the address exactly as it was followed, including the full stop after the
  // number.
  EXPECT_EQ(PageManager().History().back().address, L"team?id=4.");
  EXPECT_EQ(Viewer(), nullptr);
}

// Uses the leagues and seasons that SeasonsPageTest provides instead of the rows inserted above.
class TableSeasonsTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Register(L"table", table_);
  }

  CTablePage table_;
};

// Without a season the page shows the league's current one; every matchday link carries the
// season shown, so following one stays in it.
TEST_F(TableSeasonsTest, KeepsItsSeasonThroughTheMatchdayLinks) {
  // A season is numbered by the year it ends in: 2026/27 is 2027 in the matchday line, and 2025/26
  // is season=2026 in the address. League 1 opens at 2027 but league 2 at 2026, so the default
  // season is worked out for each league.
  ExpectDocuments({
      {"current season 2026/27", L"table?league=1",
       kStart +
           StandingsTable({{1, 1, L"Northtown", 1, 1, 0, 0, L"1:0", L"3", kPlain},
                           {2, 2, L"Southby", 0, 0, 0, 0, L"0:0", L"0", kShaded},
                           {3, 3, L"Eastham", 1, 0, 0, 1, L"0:1", L"0", kPlain}}) +
           DayLine(L"table", 1, 2027, 1, {1, 2, 3}) + kEnd},
      {"the finished season 2025/26", L"table?league=1&season=2026&day=1",
       kStart +
           StandingsTable({{1, 1, L"Northtown", 1, 1, 0, 0, L"2:1", L"3", kPlain},
                           {2, 2, L"Southby", 1, 0, 0, 1, L"1:2", L"0", kShaded}}) +
           DayLine(L"table", 1, 2026, 1, {1, 2}) + kEnd},
      {"its link to matchday 2", L"table?league=1&season=2026&day=2",
       kStart +
           StandingsTable({{1, 1, L"Northtown", 2, 1, 1, 0, L"2:1", L"4", kPlain},
                           {2, 2, L"Southby", 2, 0, 1, 1, L"1:2", L"1", kShaded}}) +
           DayLine(L"table", 1, 2026, 2, {1, 2}) + kEnd},
      {"a league of one season", L"table?league=2",
       kStart +
           StandingsTable({{1, 3, L"Eastham", 1, 1, 0, 0, L"3:0", L"3", kPlain},
                           {2, 4, L"Westfield", 1, 0, 0, 1, L"0:3", L"0", kShaded}}) +
           DayLine(L"table", 2, 2026, 1, {1, 2}) + kEnd},
  });
}

}  // namespace
