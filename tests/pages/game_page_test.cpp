#include "pages/game_page.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/page_address.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"

namespace {

// Stands in for a page this test does not cover: records how it was opened, shows nothing.
struct CRecordingPage {
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGEOPEN) {
      ++opens;
      params = OpenedParams(wParam);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  int opens = 0;
  PageParams params;
};

// Stands in for the games page: records its opening parameters and the result of game 1 as the
// database holds it when the page is generated.
struct CGamesStandIn : CRecordingPage {
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGEOPEN) {
      CRowset rowset;
      const wchar_t* text = nullptr;
      if (rowset.Execute(L"SELECT result FROM games WHERE id=1") && rowset.FirstRow() == S_OK) {
        text = rowset.TextOf(L"result");
      }
      resultShown = text == nullptr ? L"" : text;
    }
    return CRecordingPage::Handle(hwnd, message, wParam, lParam);
  }
  std::wstring resultShown;
};

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";
const std::wstring kPlain = L"#FFFFFF";
const std::wstring kShaded = L"#F0F0F0";

std::wstring Num(int value) {
  return std::to_wstring(value);
}

// The select of one team's goals, 0 to 15, with selected marked (none when out of range).
std::wstring Select(const std::wstring& name, int selected) {
  std::wstring html = L"<select name=\"" + name + L"\" size=\"1\">";
  for (int goals = 0; goals <= 15; ++goals) {
    html += goals == selected ? L"<option selected value=\"" : L"<option value=\"";
    html += Num(goals) + L"\">" + Num(goals) + L"</option>";
  }
  return html + L"</select>";
}

std::wstring FormCell(int home, int guest) {
  return L"<td width=\"30%\" align=\"center\" valign=\"middle\"><font size=\"1\">" +
         Select(L"teamhgoals", home) + L":" + Select(L"teamggoals", guest) + L"</font></td>";
}

std::wstring FixedResultCell(const std::wstring& result, const std::wstring& resultp) {
  return L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\"><b>" + result +
         L" (" + resultp + L")</b></font></td>";
}

struct Match {
  std::wstring league;
  int season;
  int day;
  int home;
  std::wstring homeName;
  std::wstring resultCell;
  int guest;
  std::wstring guestName;
  bool form;  // whether the Save row follows
};

std::wstring MatchPart(const Match& m, const std::wstring& dayLabel = L"Day") {
  std::wstring html =
      L"<p><form name=\"SelectLeagues\" method=\"get\" action=\"saveresult\">"
      L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
      L"<tr bgcolor=\"#C8CED3\"> <td align=\"center\" colspan=\"3\"><font color=\"#000000\" "
      L"size=\"2\">" +
      m.league + L" " + Num(m.season - 1) + L"/" + Num(m.season) + L" " + dayLabel + L" " +
      Num(m.day) + L"</font></td> </tr>" + L"<tr bgcolor=\"#FFFFFF\">" +
      L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\"><a href=\"team?id=" +
      Num(m.home) + L".\">" + m.homeName + L"</a></font></td>" + m.resultCell +
      L"<td align=\"right\" colspan=\"1\"><font size=\"1\" color=\"#000000\"><a href=\"team?id=" +
      Num(m.guest) + L".\">" + m.guestName + L"</a></font></td>" + L"</tr>";
  if (m.form) {
    html +=
        L"<tr><td align=\"right\" colspan=\"3\"><input type=\"submit\" value=\"Save\"/></td>"
        L"</tr>";
  }
  return html + L"</table></form></p>";
}

std::wstring InfoRow(const std::wstring& colour, const std::wstring& label,
                     const std::wstring& value) {
  return L"<tr bgcolor=\"" + colour + L"\"> <td><font size=\"1\">" + label +
         L"</font></td> <td><font size=\"1\">" + value + L"</font></td> </tr>";
}

std::wstring InfoPart(const std::vector<std::wstring>& rows,
                      const std::wstring& heading = L"Information") {
  std::wstring html =
      L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">"
      L"<tr bgcolor=\"#C8CED3\"> <td align=\"center\" colspan=\"2\"><font color=\"#000000\" "
      L"size=\"2\">" +
      heading + L"</font></td> </tr>";
  for (const std::wstring& row : rows)
    html += row;
  return html + L"</table></p>";
}

struct Goal {
  int minute;
  std::wstring player;
  std::wstring goal;
};

std::wstring GoalsPart(const std::vector<Goal>& goals) {
  std::wstring html =
      L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">"
      L"<tr bgcolor=\"#C8CED3\"> <td align=\"center\" colspan=\"3\"><font size=\"2\" "
      L"color=\"#000000\">Goals</font></td> </tr>";
  for (std::size_t i = 0; i < goals.size(); ++i) {
    html += L"<tr bgcolor=\"" + (i % 2 == 0 ? kPlain : kShaded) + L"\"> <td><font size=\"1\">" +
            Num(goals[i].minute) + L".</font></td> <td><font size=\"1\">" + goals[i].player +
            L"</font></td> <td><font size=\"1\">" + goals[i].goal + L"</font></td> </tr>";
  }
  return html + L"</table>";
}

const std::wstring kStadiumRow =
    InfoRow(kShaded, L"Stadium", L"<a href=\"stadium?id=1\">North Park</a>");
const std::wstring kSpectatorsRow = InfoRow(kPlain, L"Spectators", L"25000");
const std::wstring kRefereeRow = InfoRow(kShaded, L"Referee", L"R. Whistle");
const std::vector<Goal> kGameOneGoals = {
    {10, L"Ada Striker", L"1:0"}, {55, L"Bo &lt;Winger&gt;", L"1:1"}, {80, L"Ada Striker", L"2:1"}};

class GamePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Run({program_tables::kLeagues, program_tables::kPlayers, program_tables::kReferees,
         program_tables::kTeams, program_tables::kStadiums, program_tables::kGames,
         program_tables::kGoals, L"INSERT INTO leagues (id, name) VALUES (1, 'Premier & <Co>');",
         L"INSERT INTO players (id, name) VALUES (1, 'Ada Striker'), (2, 'Bo <Winger>');",
         L"INSERT INTO referees (id, name) VALUES (1, 'R. Whistle');",
         L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES "
         L"(1, 'North Park', 1, 'Northtown', 30000, 1905, '');",
         L"INSERT INTO teams (id, name, stadium) VALUES (1, 'Northtown', 1), (2, 'Southby', 1);",
         // Game 1 is the full case; the others vary one thing each.
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date, "
         L"stadium, spectators, referee) VALUES "
         L"(1, 1, 2007, 12, 1, 2, '3:1', '', '2007-03-17 15:00:00', 1, 25000, 1), "
         L"(2, 1, 2007, 12, 2, 1, '3:1', '2:0', '2007-03-17 15:00:00', 1, 25000, 1), "
         L"(3, 1, 2007, 13, 1, 2, NULL, NULL, '2007-03-24 09:05:00', 1, 25000, 1), "
         L"(4, 1, 2007, 13, 1, 2, '17:0', '', '2007-03-24 15:00:00', 1, 25000, 1), "
         L"(5, 1, 2007, 13, 1, 2, '3', '', '2007-03-24 15:00:00', 1, 25000, 1), "
         L"(6, 1, 2007, 14, 1, 2, '', '', '2007-04-01 18:30:00', 9, 100, 1), "
         L"(7, 1, 2007, 14, 1, 2, '1:', '', '2007-04-01 18:30:00', 1, 0, 9), "
         L"(8, 9, 2006, 3, 7, 8, '0:0', '', '2006-10-02 00:00:00', 1, 25000, 1);",
         L"INSERT INTO goals (id, game, player, minute, goal, league) VALUES "
         L"(1, 1, 2, 55, '1:1', 1), (2, 1, 1, 80, '2:1', 1), (3, 1, 1, 10, '1:0', 1), "
         L"(4, 99, 1, 33, '0:1', 1), (5, 2, 9, 20, '1:0', 1);"});
    Register(L"game", game_);
    Register(L"games", games_);
    Register(L"team", team_);
    Register(L"stadium", stadium_);
  }

  // The stored result of a game; "<none>" when there is no such row.
  static std::wstring StoredResult(int game) {
    CRowset rowset;
    if (!rowset.Execute(L"SELECT result FROM games WHERE id=" + Num(game)) ||
        rowset.FirstRow() != S_OK) {
      return L"<none>";
    }
    const wchar_t* text = rowset.TextOf(L"result");
    return text == nullptr ? L"" : text;
  }

  CGamePage game_;
  CGamesStandIn games_;
  CRecordingPage team_;
  CRecordingPage stadium_;
};

Match GameMatch(int day, std::wstring resultCell, bool form, bool swapped = false) {
  return Match{L"Premier &amp; &lt;Co&gt;",
               2007,
               day,
               swapped ? 2 : 1,
               swapped ? L"Southby" : L"Northtown",
               std::move(resultCell),
               swapped ? 1 : 2,
               swapped ? L"Northtown" : L"Southby",
               form};
}

TEST_F(GamePageTest, ShowsTheGameWithItsResultFormOrFixedResult) {
  const std::wstring date0317 = InfoRow(kPlain, L"Date", L"2007.3.17 15:0");
  const std::wstring date0324 = InfoRow(kPlain, L"Date", L"2007.3.24 15:0");
  const std::vector<AddressCase> cases = {
      {"result 3:1 selects 3 and 1; goals by minute", L"game?id=1.",
       kStart + MatchPart(GameMatch(12, FormCell(3, 1), true)) +
           InfoPart({date0317, kStadiumRow, kSpectatorsRow, kRefereeRow}) +
           GoalsPart(kGameOneGoals) + kEnd},
      {"a second result fixes the result; a goal of an unknown player is left out", L"game?id=2",
       kStart + MatchPart(GameMatch(12, FixedResultCell(L"3:1", L"2:0"), false, true)) +
           InfoPart({date0317, kStadiumRow, kSpectatorsRow, kRefereeRow}) + kEnd},
      {"NULL results select 0 and 0; minutes without leading zeros", L"game?id=3",
       kStart + MatchPart(GameMatch(13, FormCell(0, 0), true)) +
           InfoPart({InfoRow(kPlain, L"Date", L"2007.3.24 9:5"), kStadiumRow, kSpectatorsRow,
                     kRefereeRow}) +
           kEnd},
      {"a home score beyond 15 marks no home option", L"game?id=4",
       kStart + MatchPart(GameMatch(13, FormCell(-1, 0), true)) +
           InfoPart({date0324, kStadiumRow, kSpectatorsRow, kRefereeRow}) + kEnd},
      {"a result without a colon is the home score", L"game?id=5",
       kStart + MatchPart(GameMatch(13, FormCell(3, 0), true)) +
           InfoPart({date0324, kStadiumRow, kSpectatorsRow, kRefereeRow}) + kEnd},
      {"no stadium: spectators stay plain, referee shaded", L"game?id=6",
       kStart + MatchPart(GameMatch(14, FormCell(0, 0), true)) +
           InfoPart({InfoRow(kPlain, L"Date", L"2007.4.1 18:30"),
                     InfoRow(kPlain, L"Spectators", L"100"), kRefereeRow}) +
           kEnd},
      {"colon at the end keeps guest 0; no spectators, no referee", L"game?id=7",
       kStart + MatchPart(GameMatch(14, FormCell(1, 0), true)) +
           InfoPart({InfoRow(kPlain, L"Date", L"2007.4.1 18:30"), kStadiumRow}) + kEnd},
      {"unknown league and teams leave empty names", L"game?id=8",
       kStart + MatchPart(Match{L"", 2006, 3, 7, L"", FormCell(0, 0), 8, L"", true}) +
           InfoPart({InfoRow(kPlain, L"Date", L"2006.10.2 0:0"), kStadiumRow, kSpectatorsRow,
                     kRefereeRow}) +
           kEnd},
      {"no game row: only its goals", L"game?id=99",
       kStart + GoalsPart({{33, L"Ada Striker", L"0:1"}}) + kEnd},
      {"no game and no goals", L"game?id=50", kStart + kEnd},
      {"no identifier", L"game", kStart + kEnd},
  };
  ExpectDocuments(cases);
}

TEST_F(GamePageTest, LabelsAreTranslated) {
  Run(InGerman(
      L"(1, 'Day', 'Spieltag'), "
      L"(2, 'Information', 'Info'), (3, 'Date', 'Datum'), (4, 'Stadium', 'Stadion'), "
      L"(5, 'Spectators', 'Zuschauer'), (6, 'Referee', 'Schiedsrichter'), (7, 'Save', 'S'), "
      L"(8, 'Goals', '')"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  ASSERT_TRUE(Open(L"game?id=1"));
  // The Save caption is never translated; an empty translation keeps the English word.
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(
                kStart + MatchPart(GameMatch(12, FormCell(3, 1), true), L"Spieltag") +
                InfoPart({InfoRow(kPlain, L"Datum", L"2007.3.17 15:0"),
                          InfoRow(kShaded, L"Stadion", L"<a href=\"stadium?id=1\">North Park</a>"),
                          InfoRow(kPlain, L"Zuschauer", L"25000"),
                          InfoRow(kShaded, L"Schiedsrichter", L"R. Whistle")},
                         L"Info") +
                GoalsPart(kGameOneGoals) + kEnd));
}

TEST_F(GamePageTest, CoversTheClientAreaAndFollowsOtherLinks) {
  ASSERT_TRUE(Open(L"game?id=1."));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);

  Hotspot(L"team?id=2.");
  EXPECT_EQ(PageManager().History().back().address, L"team?id=2.");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
  EXPECT_EQ(team_.opens, 1);
  EXPECT_EQ(StoredResult(1), L"3:1");
}

struct SaveCase {
  const char* what;
  std::wstring target;
  std::wstring stored;
};

TEST_F(GamePageTest, SavingStoresTheResultAsIntegersAndGoesBack) {
  const std::vector<SaveCase> cases = {
      {"the two selected values", L"saveresult?teamhgoals=2&teamggoals=2", L"2:2"},
      {"fields in either order", L"saveresult?teamggoals=0&teamhgoals=15", L"15:0"},
      {"a missing field reads 0", L"saveresult?teamggoals=4", L"0:4"},
      {"no fields", L"saveresult", L"0:0"},
      {"trailing text after the numbers is ignored", L"saveresult?teamhgoals=5x&teamggoals=+2",
       L"5:2"},
      {"quotes and statements in a value never reach the SQL",
       L"saveresult?teamhgoals=1';DELETE FROM games;--&teamggoals=0' OR '1'='1", L"1:0"},
      {"a value that is not a number reads 0", L"saveresult?teamhgoals=abc&teamggoals=3", L"0:3"},
      {"a pair too long for the column keeps the stored result",
       L"saveresult?teamhgoals=99999999999&teamggoals=99999999999", L"3:1"},
  };
  for (const SaveCase& c : cases) {
    Run({L"UPDATE games SET result='3:1' WHERE id=1"});
    ASSERT_TRUE(Open(L"games?league=1&day=12")) << c.what;
    ASSERT_TRUE(Open(L"game?id=1.")) << c.what;
    const int opensBefore = games_.opens;

    Hotspot(c.target);
    EXPECT_EQ(StoredResult(1), c.stored) << c.what;
    EXPECT_EQ(games_.resultShown, c.stored) << c.what << ": stored before going back";
    EXPECT_EQ(games_.opens, opensBefore + 1) << c.what << ": goes back to the games page";
    EXPECT_EQ(games_.params, (PageParams{{L"league", L"1"}, {L"day", L"12"}})) << c.what;
    EXPECT_EQ(PageManager().CurrentPage(), L"games") << c.what;
    EXPECT_EQ(Viewer(), nullptr) << c.what << ": the game viewer is gone";
  }
  EXPECT_EQ(Rows(L"SELECT id FROM games"), 8);
  EXPECT_EQ(StoredResult(2), L"3:1") << "other games are untouched";
  EXPECT_EQ(StoredResult(4), L"17:0");
}

TEST_F(GamePageTest, SaveWritesTheGameTheReopenedPageShows) {
  ASSERT_TRUE(Open(L"games"));
  ASSERT_TRUE(Open(L"game?id=3"));
  ASSERT_TRUE(Open(L"game?id=5"));

  // Back from game 5 reopens the game page for game 3; the next save writes game 3.
  Hotspot(L"saveresult?teamhgoals=4&teamggoals=1");
  EXPECT_EQ(StoredResult(5), L"4:1");
  EXPECT_EQ(game_.GameId(), 3);
  EXPECT_NE(Document().find(FormCell(0, 0)), std::wstring::npos);

  Hotspot(L"saveresult?teamhgoals=2&teamggoals=3");
  EXPECT_EQ(StoredResult(3), L"2:3");
  EXPECT_EQ(StoredResult(5), L"4:1");
  EXPECT_EQ(PageManager().CurrentPage(), L"games");
}

TEST_F(GamePageTest, SaveWithNoPageToGoBackToStaysOnTheGame) {
  ASSERT_TRUE(Open(L"game?id=1"));
  const HWND viewer = Viewer();
  Hotspot(L"saveresult?teamhgoals=0&teamggoals=1");
  EXPECT_EQ(StoredResult(1), L"0:1");
  EXPECT_EQ(PageManager().History().size(), 1u);
  EXPECT_EQ(Viewer(), viewer);
}

TEST_F(GamePageTest, SaveOfAMissingGameChangesNothing) {
  ASSERT_TRUE(Open(L"games"));
  ASSERT_TRUE(Open(L"game?id=99"));
  Hotspot(L"saveresult?teamhgoals=1&teamggoals=1");
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='1:1'"), 0);
  EXPECT_EQ(PageManager().CurrentPage(), L"games");
}

struct ParseCase {
  std::wstring text;
  bool parsed;
  int home;
  int guest;
};

TEST(ParseResultTest, ReadsLeadingIntegersAroundTheFirstColon) {
  // Both numbers start at -7 so that "unchanged" shows.
  const std::vector<ParseCase> cases = {
      {L"", false, -7, -7}, {L"3:1", true, 3, 1},    {L"17:0", true, 17, 0}, {L"3", true, 3, -7},
      {L"3:", true, 3, -7}, {L":2", true, 0, 2},     {L"-:-", true, 0, 0},   {L"2:1:5", true, 2, 1},
      {L"x", true, 0, -7},  {L" 4 : 5", true, 4, 5},
  };
  for (const ParseCase& c : cases) {
    int home = -7;
    int guest = -7;
    EXPECT_EQ(ParseResult(c.text, home, guest), c.parsed) << platform::ToUtf8(c.text);
    EXPECT_EQ(home, c.home) << platform::ToUtf8(c.text);
    EXPECT_EQ(guest, c.guest) << platform::ToUtf8(c.text);
  }
}

}  // namespace

// The saved result and the standings it moves come together: the standings of the game's
// matchday follow at once, and when they cannot be recomputed the result is kept alone.
TEST_F(GamePageTest, ASavedResultMovesTheStandingsOrIsKeptAlone) {
  struct Case {
    const char* what;
    std::wstring tables;    // its CREATE TABLE statement
    std::wstring expected;  // position, points and goals of each row at matchday 12
  };
  const std::wstring columns =
      L"id integer, league integer, season integer, day integer, team integer, position "
      L"integer, dev integer, games integer, wins integer, draws integer, ";
  const std::vector<Case> cases = {
      {"the standings follow",
       L"CREATE TABLE tables ( " + columns +
           L"looses integer, goals nvarchar(20), diff integer, "
           L"points nvarchar(20));",
       L"1 6 5:1 | 2 0 1:5"},
      // Matchday 12 is written first; matchday 13's goals "18:5" do not fit.
      {"a row that cannot be written takes back the rows written before it",
       L"CREATE TABLE tables ( " + columns +
           L"looses integer, goals nvarchar(3), diff integer, "
           L"points nvarchar(20));",
       L"1 3 3:3 | 2 0 3:3"},
      {"standings that cannot be read stay as they were",
       L"CREATE TABLE tables ( " + columns +
           L"goals nvarchar(20), diff integer, points "
           L"nvarchar(20));",
       L"1 3 3:3 | 2 0 3:3"},
  };
  for (const Case& c : cases) {
    Run({L"DROP TABLE IF EXISTS tables", c.tables,
         L"INSERT INTO tables (id, league, season, day, team, position, games, wins, draws, "
         L"goals, diff, points) VALUES (1, 1, 2007, 12, 1, 1, 2, 1, 0, '3:3', 0, '3'), "
         L"(2, 1, 2007, 12, 2, 2, 2, 1, 0, '3:3', 0, '0'), "
         L"(3, 1, 2007, 13, 1, 1, 2, 1, 0, '3:3', 0, '3'), "
         L"(4, 1, 2007, 13, 2, 2, 2, 1, 0, '3:3', 0, '0')"});
    ASSERT_TRUE(Open(L"games?league=1&day=12")) << c.what;
    ASSERT_TRUE(Open(L"game?id=1.")) << c.what;
    Hotspot(L"saveresult?teamhgoals=0&teamggoals=2");
    EXPECT_EQ(StoredResult(1), L"0:2") << c.what;

    CRowset rowset;
    ASSERT_TRUE(rowset.Execute(
        L"SELECT position, points, goals FROM tables WHERE day=12 ORDER BY position"));
    std::wstring shown;
    rowset.ForEachRow([&] {
      shown += std::wstring(shown.empty() ? L"" : L" | ") + rowset.TextOf(L"position") + L" " +
               rowset.TextOf(L"points") + L" " + rowset.TextOf(L"goals");
    });
    EXPECT_EQ(platform::ToUtf8(shown), platform::ToUtf8(c.expected)) << c.what;
  }
}

namespace {

// The line a refused save shows above the form.
std::wstring RefusalRow(const std::wstring& why) {
  return L"<tr bgcolor=\"#F0F0F0\"> <td align=\"center\" colspan=\"3\"><font size=\"1\"><b>" + why +
         L"</b></font></td> </tr>";
}

// Writes past this process's file size limit fail (EFBIG) rather than end the process, as the
// desktop program has it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

}  // namespace

// A save the database cannot take keeps the page, with the goals chosen and a line that says
// why; nothing of it is stored, neither the result nor its standings. The lock is given up only
// after the save's own wait but well within a statement's busy wait: a result written before
// the transaction is known to have begun would be stored alone once the lock goes.
TEST_F(GamePageTest, ASaveTheDatabaseCannotTakeIsNotMadeAndSaysWhy) {
  Run(
      {L"CREATE TABLE tables ( id integer, league integer, season integer, day integer, team "
       L"integer, position integer, dev integer, games integer, wins integer, draws integer, "
       L"looses integer, goals nvarchar(20), diff integer, points nvarchar(20));",
       L"INSERT INTO tables (id, league, season, day, team, position, games, wins, draws, goals, "
       L"diff, points) VALUES (1, 1, 2007, 12, 1, 1, 2, 1, 0, '3:3', 0, '3'), "
       L"(2, 1, 2007, 12, 2, 2, 2, 1, 0, '3:3', 0, '0')",
       L"PRAGMA wal_checkpoint(TRUNCATE)"});
  const auto standings = [] {
    CRowset rowset;
    std::wstring shown;
    if (rowset.Execute(L"SELECT team, position, points FROM tables ORDER BY id")) {
      rowset.ForEachRow([&] {
        shown += std::wstring(rowset.TextOf(L"team")) + L" " + rowset.TextOf(L"position") + L" " +
                 rowset.TextOf(L"points") + L";";
      });
    }
    return shown;
  };
  const std::wstring standingsBefore = standings();

  struct Case {
    const char* what;
    std::function<std::function<void()>()> fault;  // makes the fault, returns its undoing
    std::wstring why;
  };
  const std::wstring path = ProcessDatabase().Path();
  const std::vector<Case> cases = {
      {"another program holds the database",
       [&path] {
         auto holder = std::make_shared<LockHolder>(path);
         EXPECT_TRUE(holder->Hold());
         auto release = std::make_shared<std::thread>([holder] {
           std::this_thread::sleep_for(CGamePage::kSaveWait + std::chrono::milliseconds(1500));
           holder->Release();
         });
         return std::function<void()>([release] { release->join(); });
       },
       L"Not saved: the database is in use by another program. Try again in a moment."},
      {"the database cannot be written",
       [] {
         Run({L"PRAGMA query_only=1"});
         return std::function<void()>([] { Run({L"PRAGMA query_only=0"}); });
       },
       L"Not saved: the database cannot be written to"},
      {"no room for the change",
       [] {
         auto limit = std::make_shared<FileSizeLimit>(1024);
         return std::function<void()>([limit]() mutable { limit.reset(); });
       },
       L"Not saved: there is no space left for the database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(L"games?league=1&day=12"));
    ASSERT_TRUE(Open(L"game?id=1."));
    const int opensBefore = games_.opens;
    const std::function<void()> undo = c.fault();
    Hotspot(L"saveresult?teamhgoals=0&teamggoals=2");
    undo();
    EXPECT_EQ(PageManager().CurrentPage(), L"game");
    EXPECT_EQ(games_.opens, opensBefore);
    const std::wstring document = Document();
    const std::size_t refusal = document.find(RefusalRow(c.why));
    EXPECT_NE(refusal, std::wstring::npos) << platform::ToUtf8(document);
    EXPECT_GT(document.find(FormCell(0, 2)), refusal) << "the chosen goals, below the line";
    EXPECT_EQ(StoredResult(1), L"3:1");
    EXPECT_EQ(standings(), standingsBefore);

    // Once the database takes writes again, the same save is made, with its standings.
    Hotspot(L"saveresult?teamhgoals=0&teamggoals=2");
    EXPECT_EQ(PageManager().CurrentPage(), L"games");
    EXPECT_EQ(StoredResult(1), L"0:2");
    EXPECT_NE(standings(), standingsBefore);
    Run({L"UPDATE games SET result='3:1' WHERE id=1",
         L"UPDATE tables SET position=id, points=CASE id WHEN 1 THEN '3' ELSE '0' END",
         L"PRAGMA wal_checkpoint(TRUNCATE)"});
    ASSERT_EQ(standings(), standingsBefore);
  }
}
