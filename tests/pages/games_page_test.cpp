/*
 * Compares whole documents written by CGamesPage with expected HTML that helpers build from plain
 * rows, so a change in the markup, the order of the games or the row colours fails a test. Rows go
 * into the database first, then an address is opened and the viewer's document is read back. The
 * parameterised cases vary the address, the favourite team and extra statements; another test
 * leaves for a game and returns, and the last checks which season is shown.
 */
#include "pages/games_page.h"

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

// Stands in for the team page.

// Stands in for the game page: notes whether another viewer still existed when it opened.
struct CGameStandIn {
  // Counts the windows under hwnd while WM_PAGEOPEN is handled, because a later look could not
  // tell whether the previous viewer went before or after the opening.
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGEOPEN) {
      ++openings;
      viewersAtOpening = platform::headless::ChildrenOf(hwnd).size();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  int openings = 0;
  std::size_t viewersAtOpening = 0;
};

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";

struct GameLine {
  std::wstring date;
  int home;
  // GamesTable inserts this unchanged, so ampersands and angle brackets must already be written as
  // entities.
  std::wstring homeName;
  int game;
  // The text shown, not the stored value: a question mark where the database holds NULL or an
  // empty result.
  std::wstring result;
  int guest;
  std::wstring guestName;
  const wchar_t* colour;
};

std::wstring GamesTable(const std::vector<GameLine>& games) {
  std::wstring html = L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  for (const GameLine& g : games) {
    // The links to the home team and the game end in a dot after the id, the guest's does not; the
    // comparison is exact, so the difference matters.
    html +=
        L"<tr bgcolor=\"" + std::wstring(g.colour) + L"\">" + Cell(g.date) +
        Cell(L"<a href=\"team?id=" + std::to_wstring(g.home) + L".\">" + g.homeName + L"</a>") +
        Cell(L"<a href=\"game?id=" + std::to_wstring(g.game) + L".\">" + g.result + L"</a>") +
        Cell(L"<a href=\"team?id=" + std::to_wstring(g.guest) + L"\">" + g.guestName + L"</a>") +
        L"</tr>";
  }
  return html + L"</table>";
}

// Matchday 10 of league 1 in date order: a game without a result (NULL), one with, and one
// with an empty result against a team that has no row.
std::vector<GameLine> MatchdayTen(std::vector<const wchar_t*> colours) {
  // Game 12 precedes game 11 because it is played a day earlier, so ordering by id would not pass.
  // Team 9 keeps its link with an empty name. The colours are indexed unchecked: pass at least
  // three.
  return {{L"4.27.", 3, L"Rovers &amp; &lt;Co&gt;", 12, L"?", 4, L"Eastham", colours[0]},
          {L"4.28.", 1, L"Northtown", 11, L"2:1", 2, L"Southby", colours[1]},
          {L"4.29.", 5, L"Westfield", 13, L"?", 9, L"", colours[2]}};
}

// The matchdays are stored in the order 10, 1, 9 and expected as 1, 9, 10; sorting them as text
// would put 10 before 9.
std::wstring MatchdayTenDocument(std::vector<const wchar_t*> colours) {
  return kStart + GamesTable(MatchdayTen(colours)) + DayLine(L"games", 1, 2007, 10, {1, 9, 10}) +
         kEnd;
}

class GamesPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Games 14, 15 and 16 must stay out of matchday 10: 14 is of another matchday, 15 of another
    // season, and 16 shares season and day but belongs to league 2, so it would appear if the
    // league were ignored.
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kGames,
         program_tables::kDays,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
         L"INSERT INTO teams (id, name, country) VALUES (1, 'Northtown', 1), (2, 'Southby', 1), "
         L"(3, 'Rovers & <Co>', 1), (4, 'Eastham', 1), (5, 'Westfield', 1);",
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) "
         L"VALUES (11, 1, 2007, 10, 1, 2, '2:1', '1:0', '2007-04-28 15:30:00'), "
         L"(12, 1, 2007, 10, 3, 4, NULL, NULL, '2007-04-27 20:00:00'), "
         L"(13, 1, 2007, 10, 5, 9, '', NULL, '2007-04-29 15:00:00'), "
         L"(14, 1, 2007, 1, 2, 1, '0:0', '0:0', '2006-08-12 15:30:00'), "
         L"(15, 1, 2006, 1, 4, 5, '3:3', '1:1', '2005-08-13 15:30:00'), "
         L"(16, 2, 2007, 10, 2, 3, '1:0', '0:0', '2007-04-28 18:00:00');",
         L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 10), (2, 1, 2007, 1), "
         L"(3, 1, 2007, 9), (4, 1, 2006, 1), (5, 2, 2007, 10);"});
    Register(L"games", games_);
    Register(L"team", blank_);
    Register(L"game", game_);
  }

  CGamesPage games_;
  CBlankPage blank_;
  CGameStandIn game_;
};

class GamesDocumentTest : public GamesPageTest,
                          public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(GamesDocumentTest, ListsTheGamesOfTheMatchday) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(platform::ToUtf8(ShowAfter(c.statements, c.favouriteTeam, c.address)),
            platform::ToUtf8(c.document));
}

// Rows alternate by position, plain then shaded, and the favourite's colour replaces a stripe
// without shifting the next: team 1 is at home in the second row, giving plain, favourite, plain.
// Without a day the first matchday is shown, without a season 2007. A season is numbered by the
// year it ends in, so game 15, played in August 2005, belongs to 2006. Dropping games removes the
// table but not the matchday line.
INSTANTIATE_TEST_SUITE_P(
    Cases, GamesDocumentTest,
    ::testing::Values(
        DocumentCase{"GivenMatchday",
                     L"games?league=1&season=2007&day=10",
                     0,
                     {},
                     MatchdayTenDocument({kPlain, kShaded, kPlain})},
        DocumentCase{"FavouriteAsGuest",
                     L"games?league=1&day=10",
                     4,
                     {},
                     MatchdayTenDocument({kFavourite, kShaded, kPlain})},
        DocumentCase{"FavouriteAtHomeKeepsTheStripesAfterIt",
                     L"games?league=1&day=10",
                     1,
                     {},
                     MatchdayTenDocument({kPlain, kFavourite, kPlain})},
        DocumentCase{
            "FirstMatchdayWhenNoneIsGiven",
            L"games?league=1",
            0,
            {},
            kStart + GamesTable({{L"8.12.", 2, L"Southby", 14, L"0:0", 1, L"Northtown", kPlain}}) +
                DayLine(L"games", 1, 2007, 1, {1, 9, 10}) + kEnd},
        DocumentCase{
            "GivenSeason",
            L"games?league=1&season=2006",
            0,
            {},
            kStart + GamesTable({{L"8.13.", 4, L"Eastham", 15, L"3:3", 5, L"Westfield", kPlain}}) +
                DayLine(L"games", 1, 2006, 1, {1}) + kEnd},
        DocumentCase{"MatchdayWithoutGames",
                     L"games?league=1&day=9",
                     0,
                     {},
                     kStart + GamesTable({}) + DayLine(L"games", 1, 2007, 9, {1, 9, 10}) + kEnd},
        DocumentCase{"NoParameters",
                     L"games",
                     0,
                     {},
                     kStart + GamesTable({}) + DayLine(L"games", 0, 2007, 1, {}) + kEnd},
        DocumentCase{"FailedGamesStatementLeavesTheMatchdayLine",
                     L"games?league=1&day=10",
                     0,
                     {L"DROP TABLE games"},
                     kStart + DayLine(L"games", 1, 2007, 10, {1, 9, 10}) + kEnd},
        DocumentCase{"DaysIsTranslated", L"games?league=1&day=9", 0,
                     InGerman(L"(1, 'Days', 'Spieltage')"),
                     kStart + GamesTable({}) +
                         DayLine(L"games", 1, 2007, 9, {1, 9, 10}, L"Spieltage") + kEnd}),
    CaseName<DocumentCase>);

TEST_F(GamesPageTest, GoingToAGameAndBackShowsItsSavedResult) {
  ASSERT_TRUE(Open(L"games?league=1&day=10"));
  const HWND gamesViewer = Viewer();
  Hotspot(L"game?id=12.");
  ASSERT_EQ(game_.openings, 1);
  EXPECT_EQ(PageManager().History().back().address, L"game?id=12.");
  EXPECT_EQ(game_.viewersAtOpening, 0u) << "the games viewer is destroyed before the game opens";
  EXPECT_FALSE(platform::headless::StateOf(gamesViewer));

  // What saving a result on the game page stores.
  Run({L"UPDATE games SET result='1:1' WHERE id=12"});
  // Read before going back, so that only paints caused by the return count.
  const int paints = platform::headless::StateOf(main_)->paints;
  ASSERT_TRUE(Back());
  EXPECT_GT(platform::headless::StateOf(main_)->paints, paints) << "the banner is painted again";
  const RECT rect = platform::headless::StateOf(Viewer())->rect;
  EXPECT_EQ(rect.top, games_.Banner().Height());
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);
  // Game 12 is the first row by date, hence index 0. Expecting 1:1 there means that going back
  // must read the database again and not reuse the earlier document.
  std::vector<GameLine> games = MatchdayTen({kPlain, kShaded, kPlain});
  games[0].result = L"1:1";
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(kStart + GamesTable(games) +
                             DayLine(L"games", 1, 2007, 10, {1, 9, 10}) + kEnd));
  EXPECT_EQ(games_.Handle(main_, WM_PAINT, 0, 0), 1) << "a paint request repaints the banner";
}

class GamesSeasonsTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Register(L"games", games_);
  }

  CGamesPage games_;
};

// Without a season the page shows the league's current one; every matchday link carries the
// season shown, so following one stays in it.
TEST_F(GamesSeasonsTest, KeepsItsSeasonThroughTheMatchdayLinks) {
  // Seasons carry the year they end in, 2026/27 being 2027. The seasons have three, two and one
  // matchdays for 2027, 2026 and 2028, so a matchday line built from the wrong season is noticed.
  ExpectDocuments({
      {"current season 2026/27", L"games?league=1",
       kStart + GamesTable({{L"8.22.", 1, L"Northtown", 5, L"1:0", 3, L"Eastham", kPlain}}) +
           DayLine(L"games", 1, 2027, 1, {1, 2, 3}) + kEnd},
      {"the finished season 2025/26", L"games?league=1&season=2026&day=1",
       kStart + GamesTable({{L"8.23.", 1, L"Northtown", 1, L"2:1", 2, L"Southby", kPlain}}) +
           DayLine(L"games", 1, 2026, 1, {1, 2}) + kEnd},
      {"its link to matchday 2", L"games?league=1&season=2026&day=2",
       kStart + GamesTable({{L"5.16.", 2, L"Southby", 2, L"0:0", 1, L"Northtown", kPlain}}) +
           DayLine(L"games", 1, 2026, 2, {1, 2}) + kEnd},
      {"the season not begun", L"games?league=1&season=2028",
       kStart + GamesTable({{L"8.14.", 2, L"Southby", 8, L"?", 3, L"Eastham", kPlain}}) +
           DayLine(L"games", 1, 2028, 1, {1}) + kEnd},
  });
}

}  // namespace
