// scorelane-tool make-demo: the demo league's documents, read back as the update reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/tools/tool_fixture.h"
#include "update/data_table.h"

namespace {

constexpr int kUsageExit = 2;  // the tool's exit code for arguments that do not fit

using Row = std::map<std::wstring, std::wstring>;  // column name -> value

const std::vector<std::string> kDocumentFiles = {
    "demo-countries.txt", "demo-days.txt",    "demo-games.txt",    "demo-goals.txt",
    "demo-leagues.txt",   "demo-players.txt", "demo-referees.txt", "demo-stadiums.txt",
    "demo-tables.txt",    "demo-teams.txt"};

int Number(const std::wstring& text) {
  return platform::LeadingInteger(text);
}

struct Score {
  int home = 0;
  int guest = 0;
  bool operator==(const Score&) const = default;
};

Score ScoreOf(const std::wstring& text) {
  const std::size_t colon = text.find(L':');
  if (colon == std::wstring::npos) return {-1, -1};
  return {Number(text.substr(0, colon)), Number(text.substr(colon + 1))};
}

class MakeDemoTest : public ToolTest {
 protected:
  void SetUp() override {
    const Outcome outcome = Tool({"make-demo", "--out", Out("a")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const std::string& file : kDocumentFiles) {
      const std::string bytes = ReadFile(folder_.Path() / "a" / file);
      CDataTable table;
      ASSERT_TRUE(table.Parse(bytes.c_str())) << file;
      std::vector<Row>& rows = tables_[platform::ToUtf8(table.Name())];
      for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
        Row values;
        for (const auto& [index, column] : table.Columns())
          values[column.name] = row.ValueAt(index);
        rows.push_back(values);
      }
    }
  }

  std::string Out(const std::string& name) { return (folder_.Path() / name).string(); }
  const std::vector<Row>& Rows(const std::string& table) { return tables_[table]; }

  // The ids of a table's rows.
  std::set<int> Ids(const std::string& table) {
    std::set<int> ids;
    for (const Row& row : Rows(table))
      ids.insert(Number(row.at(L"id")));
    return ids;
  }

  std::map<std::string, std::vector<Row>> tables_;
};

TEST_F(MakeDemoTest, TwoRunsWriteTheSameBytes) {
  ASSERT_EQ(Tool({"make-demo", "--out", Out("b")}).exitCode, 0);
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "b"))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, kDocumentFiles);
  for (const std::string& file : kDocumentFiles) {
    const std::string first = ReadFile(folder_.Path() / "a" / file);
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, ReadFile(folder_.Path() / "b" / file)) << file;
  }
}

TEST_F(MakeDemoTest, TextsAreLatin1) {
  const std::string teams = ReadFile(folder_.Path() / "a" / "demo-teams.txt");
  EXPECT_NE(teams.find("\xC9toile Marlowe"), std::string::npos);
  EXPECT_EQ(teams.find("\xC3\x89"), std::string::npos) << "UTF-8 bytes in a Latin-1 document";
  std::set<std::wstring> names;
  for (const Row& row : Rows("teams"))
    names.insert(row.at(L"name"));
  EXPECT_TRUE(names.count(L"SV Brakenh\u00F6he 08"));
}

TEST_F(MakeDemoTest, RowsTakeTheirIdsClearOfTheRealData) {
  for (const std::string table :
       {"countries", "teams", "stadiums", "games", "goals", "tables", "players", "referees"}) {
    const std::set<int> ids = Ids(table);
    ASSERT_FALSE(ids.empty()) << table;
    EXPECT_GE(*ids.begin(), 10001) << table;
    EXPECT_EQ(ids.size(), Rows(table).size()) << table << ": an id used twice";
  }
  ASSERT_EQ(Rows("leagues").size(), 1u);
  EXPECT_EQ(Rows("leagues")[0].at(L"id"), L"4");
}

TEST_F(MakeDemoTest, EveryReferenceFindsItsRow) {
  const std::set<int> countries = Ids("countries");
  const std::set<int> stadiums = Ids("stadiums");
  const std::set<int> teams = Ids("teams");
  const std::set<int> players = Ids("players");
  const std::set<int> referees = Ids("referees");
  const std::set<int> games = Ids("games");
  for (const Row& row : Rows("teams")) {
    EXPECT_TRUE(countries.count(Number(row.at(L"country"))));
    EXPECT_TRUE(stadiums.count(Number(row.at(L"stadium"))));
    for (const wchar_t* column : {L"fname", L"nname", L"colors", L"phone", L"fax", L"homepage",
                                  L"mail", L"founded", L"members"})
      EXPECT_FALSE(row.at(column).empty())
          << platform::ToUtf8(row.at(L"name")) << " " << platform::ToUtf8(column);
  }
  for (const Row& row : Rows("stadiums")) {
    EXPECT_TRUE(countries.count(Number(row.at(L"country"))));
    EXPECT_FALSE(row.at(L"website").empty());
  }
  for (const Row& row : Rows("games")) {
    EXPECT_TRUE(teams.count(Number(row.at(L"teamh"))));
    EXPECT_TRUE(teams.count(Number(row.at(L"teamg"))));
    EXPECT_TRUE(stadiums.count(Number(row.at(L"stadium"))));
    EXPECT_TRUE(referees.count(Number(row.at(L"referee"))));
    EXPECT_EQ(row.at(L"league"), L"4");
    EXPECT_EQ(row.at(L"season"), L"2007");
  }
  for (const Row& row : Rows("goals")) {
    EXPECT_TRUE(games.count(Number(row.at(L"game"))));
    EXPECT_TRUE(players.count(Number(row.at(L"player"))));
    EXPECT_EQ(row.at(L"league"), L"4");
  }
  // The goal scorers page lists players by name: two players of one name would read as one.
  std::set<std::wstring> names;
  for (const Row& row : Rows("players"))
    EXPECT_TRUE(names.insert(row.at(L"name")).second) << platform::ToUtf8(row.at(L"name"));
}

TEST_F(MakeDemoTest, GoalsAgreeWithResults) {
  std::map<int, std::vector<const Row*>> goalsOf;
  for (const Row& row : Rows("goals"))
    goalsOf[Number(row.at(L"game"))].push_back(&row);
  int unplayed = 0;
  int halfTimes = 0;
  for (const Row& game : Rows("games")) {
    const int id = Number(game.at(L"id"));
    std::vector<const Row*> goals = goalsOf[id];
    std::sort(goals.begin(), goals.end(), [](const Row* a, const Row* b) {
      return Number(a->at(L"minute")) < Number(b->at(L"minute"));
    });
    if (game.at(L"result").empty()) {
      ++unplayed;
      EXPECT_TRUE(goals.empty()) << id;
      EXPECT_TRUE(game.at(L"resultp").empty()) << id;
      EXPECT_EQ(game.at(L"spectators"), L"0") << id;
      continue;
    }
    EXPECT_GT(Number(game.at(L"spectators")), 0) << id;
    Score score;
    Score halfTime;
    int lastMinute = 0;
    for (const Row* goal : goals) {
      const int minute = Number(goal->at(L"minute"));
      EXPECT_GT(minute, lastMinute) << "game " << id << ": two goals in one minute";
      EXPECT_LE(minute, 90);
      lastMinute = minute;
      const Score next = ScoreOf(goal->at(L"goal"));
      const bool oneMore =
          next == Score{score.home + 1, score.guest} || next == Score{score.home, score.guest + 1};
      EXPECT_TRUE(oneMore) << "game " << id << ": " << platform::ToUtf8(goal->at(L"goal"));
      score = next;
      if (minute <= 45) halfTime = score;
    }
    EXPECT_EQ(ScoreOf(game.at(L"result")), score) << "game " << id;
    if (!game.at(L"resultp").empty()) {
      ++halfTimes;
      EXPECT_EQ(ScoreOf(game.at(L"resultp")), halfTime) << "game " << id;
    }
  }
  // What the pages show for the demo league: games still to come and second results.
  EXPECT_GT(unplayed, 0);
  EXPECT_GT(halfTimes, 0);
}

// The standings recounted from the games: each matchday's table must hold every played game
// of the matchdays up to it, ranked by points.
TEST_F(MakeDemoTest, StandingsAgreeWithTheGames) {
  struct Tally {
    int games = 0, wins = 0, draws = 0, looses = 0, scored = 0, conceded = 0;
  };
  std::map<int, std::vector<const Row*>> tableOf;
  for (const Row& row : Rows("tables"))
    tableOf[Number(row.at(L"day"))].push_back(&row);
  ASSERT_FALSE(tableOf.empty());
  std::map<int, int> previousPosition;
  for (auto& [day, rows] : tableOf) {
    std::map<int, Tally> tally;
    for (const Row& game : Rows("games")) {
      if (game.at(L"result").empty() || Number(game.at(L"day")) > day) continue;
      const Score score = ScoreOf(game.at(L"result"));
      const auto count = [&](int team, int scored, int conceded) {
        Tally& t = tally[team];
        ++t.games;
        t.scored += scored;
        t.conceded += conceded;
        (scored > conceded ? t.wins : scored == conceded ? t.draws : t.looses) += 1;
      };
      count(Number(game.at(L"teamh")), score.home, score.guest);
      count(Number(game.at(L"teamg")), score.guest, score.home);
    }
    ASSERT_EQ(rows.size(), Ids("teams").size()) << "day " << day;
    std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) {
      return Number(a->at(L"position")) < Number(b->at(L"position"));
    });
    int lastPoints = 1 << 30;
    for (std::size_t p = 0; p < rows.size(); ++p) {
      const Row& row = *rows[p];
      const int team = Number(row.at(L"team"));
      const Tally& t = tally[team];
      const std::string where = "day " + std::to_string(day) + " team " + std::to_string(team);
      EXPECT_EQ(Number(row.at(L"position")), static_cast<int>(p) + 1) << where;
      EXPECT_EQ(Number(row.at(L"games")), t.games) << where;
      EXPECT_EQ(Number(row.at(L"wins")), t.wins) << where;
      EXPECT_EQ(Number(row.at(L"draws")), t.draws) << where;
      EXPECT_EQ(Number(row.at(L"looses")), t.looses) << where;
      EXPECT_EQ(ScoreOf(row.at(L"goals")), (Score{t.scored, t.conceded})) << where;
      EXPECT_EQ(Number(row.at(L"diff")), t.scored - t.conceded) << where;
      const int points = Number(row.at(L"points"));
      EXPECT_EQ(points, 3 * t.wins + t.draws) << where;
      EXPECT_LE(points, lastPoints) << where;
      lastPoints = points;
      const int position = static_cast<int>(p) + 1;
      const int expectedDev =
          previousPosition.count(team) != 0 ? previousPosition[team] - position : 0;
      EXPECT_EQ(Number(row.at(L"dev")), expectedDev) << where;
    }
    for (const Row* row : rows)
      previousPosition[Number(row->at(L"team"))] = Number(row->at(L"position"));
  }
  // Every matchday is listed and has its table, the one still to come too (the league and
  // table pages of matchday 18 show the standings after 17).
  EXPECT_EQ(Rows("days").size(), 18u);
  ASSERT_EQ(tableOf.size(), 18u);
  EXPECT_EQ(tableOf.begin()->first, 1);
  EXPECT_EQ(tableOf.rbegin()->first, 18);
}

using MakeDemoUsageTest = ToolTest;

TEST_F(MakeDemoUsageTest, RefusesWhatItCannotUse) {
  std::ofstream(folder_.Path() / "file") << "x";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"make-demo"}, kUsageExit},
      {{"make-demo", "--out"}, kUsageExit},
      {{"make-demo", "--into", (folder_.Path() / "x").string()}, kUsageExit},
      {{"make-demo", "--out", (folder_.Path() / "file").string()}, 1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Tool(c.args);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.back();
    EXPECT_FALSE(outcome.err.empty()) << c.args.back();
  }
  EXPECT_EQ(ReadFile(folder_.Path() / "file"), "x");
}

}  // namespace
