// A result the user saves on the game page moves the standings: on the sample data, the tables
// of its matchday and every later one, the overview, the league page's top five, My Team and
// the team graph all agree with standings counted here, independently, from the games; and the
// next update puts the server's own rows back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "testing/file_bytes.h"
#include "tests/pages/page_test.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

constexpr int kSavedDay = 26;
constexpr int kLastDay = 34;

// One team's line after a matchday, as counted here.
struct Line {
  int team = 0;
  std::wstring name;
  int games = 0, wins = 0, draws = 0, losses = 0, goalsFor = 0, goalsAgainst = 0, points = 0;
  int position = 0;
};

// The standings after every matchday of the season, counted from the games' results: three
// points a win, one a draw; ranked by points, goal difference, goals scored, then name.
std::map<int, std::vector<Line>> CountStandings() {
  std::map<int, std::wstring> names;
  CRowset teams;
  EXPECT_TRUE(
      teams.Execute(L"SELECT DISTINCT teams.id AS id, name FROM teams, tables WHERE "
                    L"teams.id = tables.team AND league=1 AND season=2007"));
  teams.ForEachRow([&] {
    int id = 0;
    teams.IntOf(L"id", id);
    names[id] = teams.TextOf(L"name");
  });
  struct Played {
    int day, home, guest, homeGoals, guestGoals;
  };
  std::vector<Played> played;
  CRowset games;
  EXPECT_TRUE(
      games.Execute(L"SELECT day, teamh, teamg, result FROM games WHERE league=1 AND "
                    L"season=2007"));
  games.ForEachRow([&] {
    Played p{};
    games.IntOf(L"day", p.day);
    games.IntOf(L"teamh", p.home);
    games.IntOf(L"teamg", p.guest);
    if (std::swscanf(games.TextOf(L"result"), L"%d:%d", &p.homeGoals, &p.guestGoals) == 2)
      played.push_back(p);
  });
  std::map<int, std::vector<Line>> standings;
  for (int day = 1; day <= kLastDay; ++day) {
    std::map<int, Line> lines;
    for (const auto& [id, name] : names)
      lines[id] = Line{.team = id, .name = name};
    for (const Played& p : played) {
      if (p.day > day) continue;
      for (const bool home : {true, false}) {
        Line& line = lines[home ? p.home : p.guest];
        const int scored = home ? p.homeGoals : p.guestGoals;
        const int conceded = home ? p.guestGoals : p.homeGoals;
        ++line.games;
        line.goalsFor += scored;
        line.goalsAgainst += conceded;
        line.wins += scored > conceded;
        line.draws += scored == conceded;
        line.losses += scored < conceded;
        line.points += scored > conceded ? 3 : scored == conceded ? 1 : 0;
      }
    }
    std::vector<Line> table;
    for (const auto& entry : lines)
      table.push_back(entry.second);
    std::sort(table.begin(), table.end(), [](const Line& a, const Line& b) {
      return std::make_tuple(-a.points, a.goalsAgainst - a.goalsFor, -a.goalsFor, a.name) <
             std::make_tuple(-b.points, b.goalsAgainst - b.goalsFor, -b.goalsFor, b.name);
    });
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i].position = static_cast<int>(i) + 1;
    standings[day] = table;
  }
  return standings;
}

// The stored rows of one matchday as "team position games wins draws looses goals diff points",
// by position.
std::vector<std::string> StoredRows(int day) {
  CRowset rs;
  EXPECT_TRUE(rs.Execute(L"SELECT * FROM tables WHERE league=1 AND season=2007 AND day=" +
                         std::to_wstring(day) + L" ORDER BY position"));
  std::vector<std::string> rows;
  rs.ForEachRow([&] {
    std::string row;
    for (const wchar_t* column : {L"team", L"position", L"games", L"wins", L"draws", L"looses",
                                  L"goals", L"diff", L"points"})
      row += (row.empty() ? "" : " ") + platform::ToUtf8(rs.TextOf(column));
    rows.push_back(row);
  });
  return rows;
}

std::vector<std::string> CountedRows(const std::vector<Line>& table) {
  std::vector<std::string> rows;
  for (const Line& l : table) {
    std::ostringstream row;
    row << l.team << ' ' << l.position << ' ' << l.games << ' ' << l.wins << ' ' << l.draws << ' '
        << l.losses << ' ' << l.goalsFor << ':' << l.goalsAgainst << ' '
        << l.goalsFor - l.goalsAgainst << ' ' << l.points;
    rows.push_back(row.str());
  }
  return rows;
}

// The standings rows a document shows, as "position team points": a row that starts with a
// position cell "N.", links its team, and ends with the points cell.
std::vector<std::string> ShownRows(const std::wstring& document, std::size_t from = 0) {
  static const std::regex row(
      R"(<tr[^>]*><td[^>]*><font[^>]*>(\d+)\.</font></td><td[^>]*><font[^>]*><a href="team\?id=(\d+)\.">[^<]*</a></font></td>(?:<td[^>]*><font[^>]*>[^<]*</font></td>)*?<td[^>]*><font[^>]*>(\d+)</font></td></tr>)");
  const std::string text = platform::ToUtf8(document.substr(from));
  std::vector<std::string> rows;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  return rows;
}

std::vector<std::string> ExpectedShown(const std::vector<Line>& table, std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < std::min(count, table.size()); ++i)
    rows.push_back(std::to_string(table[i].position) + " " + std::to_string(table[i].team) + " " +
                   std::to_string(table[i].points));
  return rows;
}

class SavedResultTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The sample database in place of the empty one.
    ProcessDatabase().Close();
    std::filesystem::copy_file(SCORELANE_BUILD_FOLDER "/maindb.sdf", folder_.Path() / "maindb.sdf",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
    LoadLanguage(ProcessDatabase());
    shell_->RegisterPages();
  }

  // The game of the saved matchday whose home team stands lowest in that matchday's table: a
  // big home win moves it up.
  void PickGame(int& game, int& home) {
    CRowset rs;
    ASSERT_TRUE(rs.Execute(
        L"SELECT games.id AS id, teamh, position FROM games, tables WHERE games.league=1 AND "
        L"games.season=2007 AND games.day=26 AND tables.league=1 AND tables.season=2007 AND "
        L"tables.day=26 AND tables.team=games.teamh ORDER BY position DESC"));
    ASSERT_EQ(rs.FirstRow(), S_OK);
    rs.IntOf(L"id", game);
    rs.IntOf(L"teamh", home);
  }

  // Every matchday's stored rows.
  static std::map<int, std::vector<std::string>> AllStoredRows() {
    std::map<int, std::vector<std::string>> rows;
    for (int day = 1; day <= kLastDay; ++day)
      rows[day] = StoredRows(day);
    return rows;
  }

  // Saves 9:0 for the game as the user does: from the matchday's games to the game's page and
  // its form, which goes back to the games.
  void SaveBigHomeWin(int game) {
    ASSERT_TRUE(Open(L"games?league=1&day=26"));
    ASSERT_TRUE(Open(L"game?id=" + std::to_wstring(game) + L"."));
    Hotspot(L"saveresult?teamhgoals=9&teamggoals=0");
    ASSERT_EQ(PageManager().CurrentPage(), L"games");
  }

  static int PositionOf(const std::vector<Line>& table, int team) {
    for (const Line& line : table) {
      if (line.team == team) return line.position;
    }
    return 0;
  }
};

TEST_F(SavedResultTest, TheStandingsAndEveryPageShowingThemFollowTheSavedResult) {
  int game = 0;
  int team = 0;
  PickGame(game, team);
  const auto before = CountStandings();
  const auto storedBefore = AllStoredRows();
  SaveBigHomeWin(game);

  const auto after = CountStandings();
  ASSERT_LT(PositionOf(after.at(kSavedDay), team), PositionOf(before.at(kSavedDay), team))
      << "the saved result moves its home team up";
  for (int day = 1; day < kSavedDay; ++day)
    EXPECT_EQ(StoredRows(day), storedBefore.at(day)) << "matchday " << day << " stays";
  for (int day = kSavedDay; day <= kLastDay; ++day) {
    EXPECT_EQ(StoredRows(day), CountedRows(after.at(day))) << "matchday " << day;
    ASSERT_TRUE(Open(L"table?league=1&day=" + std::to_wstring(day)));
    EXPECT_EQ(ShownRows(Document()), ExpectedShown(after.at(day), 18)) << "table page " << day;
    // The top five follow the matchday's games list on the league page.
    ASSERT_TRUE(Open(L"league?league=1&day=" + std::to_wstring(day)));
    const std::wstring league = Document();
    EXPECT_EQ(ShownRows(league, league.find(L"Table")), ExpectedShown(after.at(day), 5))
        << "league page " << day;
  }

  // Today is 2007-05-01: the overview and My Team show the current matchday's table.
  SetFavouriteTeam(team);
  ASSERT_TRUE(Open(L"main"));
  const std::wstring overview = Document();
  const std::vector<std::string> shown = ShownRows(overview);
  ASSERT_FALSE(shown.empty());
  int current = 0;
  for (int day = kSavedDay; day <= kLastDay && current == 0; ++day) {
    if (shown == ExpectedShown(after.at(day), 18)) current = day;
  }
  ASSERT_NE(current, 0) << "the overview shows one of the recomputed tables";

  ASSERT_TRUE(Open(L"myteam"));
  const std::wstring summary = L"Rank: " + std::to_wstring(PositionOf(after.at(current), team)) +
                               L"</b><br />Before: " +
                               std::to_wstring(PositionOf(after.at(current - 1), team));
  EXPECT_NE(Document().find(summary), std::wstring::npos) << platform::ToUtf8(summary);

  ASSERT_TRUE(Open(L"teamgraph?id=" + std::to_wstring(team)));
  std::map<int, int> positions;
  for (int day = 1; day <= kLastDay; ++day)
    positions[day] = PositionOf(after.at(day), team);
  EXPECT_EQ(shell_->Pages().teamGraph.Positions(), positions);
}

// The rows stay the update server's: its next tables document replaces them with its own
// figures, whatever a save made of them.
TEST_F(SavedResultTest, AnUpdateAfterTheSaveReplacesTheRowsWithTheServersOwn) {
  int game = 0;
  int team = 0;
  PickGame(game, team);
  const auto server = AllStoredRows();
  SaveBigHomeWin(game);
  ASSERT_NE(StoredRows(kLastDay), server.at(kLastDay)) << "the save changed the tables";

  const std::string bytes = ReadFile(SAMPLE_DOCUMENTS "/tables-1.txt");
  CDataTable document;
  ASSERT_TRUE(document.Parse(bytes.c_str()));
  ASSERT_TRUE(ApplyDataTable(document));
  for (int day = 1; day <= kLastDay; ++day)
    EXPECT_EQ(StoredRows(day), server.at(day)) << "matchday " << day;
}

}  // namespace
