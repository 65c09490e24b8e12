// The seasons of the sample database against the open data files they were made from. The
// files are read here a second time, by a reading of this test's own that shares nothing with
// the importer: a line pattern per layout for the results, the goals in parentheses for the
// scorers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

const std::string kData = SCORELANE_SAMPLE_DATA;

struct Result {
  std::string home;
  std::string guest;
  int homeGoals = 0;
  int guestGoals = 0;
};

std::vector<std::string> FileLines(const std::string& name) {
  std::istringstream in(ReadFile(kData + "/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The played games of a text file: "Home 2-1 (1-0) Guest" in the 2006/07 files and the older
// English ones, "Home v Guest 2-1 (1-0)" in the others, where a goalless first half may go
// without its score; a kick-off time in front belongs to no name.
std::vector<Result> TextResults(const std::string& name) {
  static const std::regex kOld{
      R"(\s+(?:\d\d\.\d\d\s+)?(\S.*?)\s+(\d+)-(\d+)(?:\s+\(\d+-\d+\))?\s+(\S.*?)\s*)"};
  static const std::regex kVersus{
      R"(\s+(?:\d\d[.:]\d\d\s+)?(\S.*?)\s+v\s+(\S.*?)\s+(\d+)-(\d+)\s+\(\d+-\d+\)\s*)"};
  static const std::regex kShortVersus{
      R"(\s+(?:\d\d[.:]\d\d\s+)?(\S.*?)\s+v\s+(\S.*?)\s+(\d+)-(\d+)\s*)"};
  const bool old = name.find("2006-07") != std::string::npos ||
                   ReadFile(kData + "/" + name).find(" v ") == std::string::npos;
  const bool detailed = name.find("-full") != std::string::npos;
  std::vector<Result> results;
  for (const std::string& line : FileLines(name)) {
    std::smatch m;
    if (old && std::regex_match(line, m, kOld))
      results.push_back({m[1], m[4], std::stoi(m[2]), std::stoi(m[3])});
    if (!old && (std::regex_match(line, m, kVersus) ||
                 (!detailed && std::regex_match(line, m, kShortVersus))))
      results.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4])});
  }
  return results;
}

std::vector<Result> JsonResults(const std::string& name) {
  const nlohmann::json season = nlohmann::json::parse(ReadFile(kData + "/" + name));
  std::vector<Result> results;
  for (const nlohmann::json& match : season["matches"]) {
    if (!match.contains("score")) continue;
    const nlohmann::json& score =
        match["score"].is_object() ? match["score"]["ft"] : match["score"];
    results.push_back({match["team1"], match["team2"], score[0], score[1]});
  }
  return results;
}

// A team's line of a table without its name: games, wins, draws, losses, goals, points.
using Line = std::tuple<int, int, int, int, std::string, int>;

// How a season counts: points of a win, how clubs level on points are ordered, and the points
// deducted from clubs by name.
struct Counting {
  int win = 3;
  enum class Ties { kDifference, kAverage, kHeadToHead } ties = Ties::kDifference;
  std::map<std::string, int> deducted;
};

struct Count {
  std::string name;
  int games = 0, wins = 0, draws = 0, losses = 0, scored = 0, conceded = 0, points = 0;
};

// Before, level or after by goal difference, then goals scored.
int ByDifference(const Count& a, const Count& b) {
  const auto left = std::make_tuple(a.scored - a.conceded, a.scored);
  const auto right = std::make_tuple(b.scored - b.conceded, b.scored);
  return left > right ? -1 : left < right ? 1 : 0;
}

// By goals scored divided by goals conceded, then goals scored.
int ByAverage(const Count& a, const Count& b) {
  const long long left = static_cast<long long>(a.scored) * b.conceded;
  const long long right = static_cast<long long>(b.scored) * a.conceded;
  if (left != right) return left > right ? -1 : 1;
  return a.scored > b.scored ? -1 : a.scored < b.scored ? 1 : 0;
}

// The final lines counted from the results, in the order of points and the season's ties.
std::vector<Line> Counted(const std::vector<Result>& results, const Counting& counting = {}) {
  std::map<std::string, Count> counts;
  for (const Result& r : results) {
    for (const bool home : {true, false}) {
      Count& c = counts[home ? r.home : r.guest];
      const int scored = home ? r.homeGoals : r.guestGoals;
      const int conceded = home ? r.guestGoals : r.homeGoals;
      ++c.games;
      c.scored += scored;
      c.conceded += conceded;
      ++(scored > conceded ? c.wins : scored == conceded ? c.draws : c.losses);
    }
  }
  std::vector<Count> order;
  for (auto& [name, c] : counts) {
    c.name = name;
    c.points = counting.win * c.wins + c.draws;
    if (const auto deducted = counting.deducted.find(name); deducted != counting.deducted.end())
      c.points -= deducted->second;
    order.push_back(c);
  }
  // Head to head: the points and goal difference of the games among the clubs level on points.
  const auto miniTable = [&](const Count& club) {
    int points = 0;
    int difference = 0;
    for (const Result& r : results) {
      const bool home = r.home == club.name;
      if (!home && r.guest != club.name) continue;
      const std::string& other = home ? r.guest : r.home;
      if (counts.at(other).points != club.points) continue;
      const int scored = home ? r.homeGoals : r.guestGoals;
      const int conceded = home ? r.guestGoals : r.homeGoals;
      points += scored > conceded ? 3 : scored == conceded ? 1 : 0;
      difference += scored - conceded;
    }
    return std::make_pair(points, difference);
  };
  for (Count& c : order)
    counts.at(c.name).points = c.points;
  std::sort(order.begin(), order.end(), [&](const Count& a, const Count& b) {
    if (a.points != b.points) return a.points > b.points;
    switch (counting.ties) {
      case Counting::Ties::kDifference:
        return ByDifference(a, b) < 0;
      case Counting::Ties::kAverage:
        return ByAverage(a, b) < 0;
      case Counting::Ties::kHeadToHead:
        break;
    }
    const auto miniA = miniTable(a);
    const auto miniB = miniTable(b);
    if (miniA != miniB) return miniA > miniB;
    return ByDifference(a, b) < 0;
  });
  std::vector<Line> lines;
  for (const Count& c : order) {
    lines.emplace_back(c.games, c.wins, c.draws, c.losses,
                       std::to_string(c.scored) + ":" + std::to_string(c.conceded), c.points);
  }
  return lines;
}

// Lower case, the ISO 8859-1 capitals too (UTF-8 "É" is C3 89, "é" C3 A9).
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char& c = lower[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool latinCapital = i > 0 && static_cast<unsigned char>(lower[i - 1]) == 0xC3 &&
                              static_cast<unsigned char>(c) >= 0x80 &&
                              static_cast<unsigned char>(c) <= 0x9E &&
                              static_cast<unsigned char>(c) != 0x97;
    if (latinCapital) c = static_cast<char>(c + 0x20);
  }
  return lower;
}

// The goals of a detailed file by scorer (own goals left out), and the number of own goals.
std::map<std::string, int> Scorers(const std::string& name, int& ownGoals) {
  static const std::regex kGame{R"(\s+\S.*\sv\s.*\d+-\d+ \(\d+-\d+\)\s*)"};
  static const std::regex kGoal{R"((.*?)\s*\d+(?:\+\d+)?'(\((?:p|og)\))?)"};
  std::map<std::string, int> goals;
  ownGoals = 0;
  std::string block;
  bool afterGame = false;
  for (const std::string& line : FileLines(name)) {
    if (std::regex_match(line, kGame)) {
      afterGame = true;
      continue;
    }
    const std::size_t start = line.find_first_not_of(' ');
    if (block.empty() && !(afterGame && start != std::string::npos && line[start] == '(')) {
      afterGame = false;
      continue;
    }
    block += " " + line;
    if (std::count(block.begin(), block.end(), '(') != std::count(block.begin(), block.end(), ')'))
      continue;
    std::string inside = block.substr(block.find('(') + 1);
    inside.erase(inside.rfind(')'));
    std::replace(inside.begin(), inside.end(), ';', ',');
    std::istringstream items(inside);
    std::string player;
    for (std::string item; std::getline(items, item, ',');) {
      item.erase(0, item.find_first_not_of(' '));
      std::smatch m;
      EXPECT_TRUE(std::regex_match(item, m, kGoal)) << name << ": " << item;
      if (m[1].length() > 0) player = Lower(m[1]);
      if (m[2] == "(og)") {
        ++ownGoals;
      } else {
        ++goals[player];
      }
    }
    block.clear();
    afterGame = false;
  }
  return goals;
}

class SampleSeasonsTest : public ToolTest {
 protected:
  void SetUp() override {
    const Outcome made = Run({CMAKE_COMMAND, "-DTOOL=" + std::string(SCORELANE_TOOL),
                              "-DDOCUMENTS=" + std::string(SAMPLE_DOCUMENTS), "-DDATABASE=" + db_,
                              "-P", MAKE_SAMPLE_DB});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }

  std::vector<std::vector<std::string>> Rows(const std::string& statement) {
    const Outcome outcome = Sql(statement);
    EXPECT_EQ(outcome.exitCode, 0) << statement << "\n" << outcome.err;
    std::istringstream in(outcome.out);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');)
        fields.push_back(cell);
      rows.push_back(fields);
    }
    return rows;
  }
};

struct SampleSeason {
  int league;
  int season;
  std::string file;
  Counting counting;
};

const Counting kHeadToHead{3, Counting::Ties::kHeadToHead, {}};
const Counting kTwoPoints{2, Counting::Ties::kDifference, {}};

const std::vector<SampleSeason> kSeasons = {
    {1, 2007, "de-2006-07-1-bundesliga.txt", {}},
    {2, 2007, "de-2006-07-2-bundesliga2.txt", {}},
    {3, 2007, "eng-2006-07-1-premierleague.txt", {}},
    {1, 2026, "de-2025-26-1-bundesliga-full.txt", {}},
    {3, 2026, "eng-2025-26-1-premierleague-full.txt", {}},
    {1, 2027, "de-2026-27-de.1.json", {}},
    {3, 2027, "eng-2026-27-en.1.json", {}},
    // The histories in both of their layouts, by the rules of their time: 2 points a win and
    // goal average in the first Bundesliga seasons, goal difference from 1969/70, 3 points a
    // win from 1995/96; the Premier League's deductions of 2023/24.
    {1, 1964, "history/de/1963-64-1-bundesliga.txt", {2, Counting::Ties::kAverage, {}}},
    {1, 1967, "history/de/1966-67-1-bundesliga.txt", {2, Counting::Ties::kAverage, {}}},
    {1, 1970, "history/de/1969-70-1-bundesliga.txt", kTwoPoints},
    {1, 1995, "history/de/1994-95-1-bundesliga.txt", kTwoPoints},
    {1, 1996, "history/de/1995-96-1-bundesliga.txt", {}},
    {1, 2016, "history/de/2015-16-1-bundesliga.txt", {}},
    {3, 1993, "history/eng/1992-93-1-premierleague.txt", {}},
    {3, 2016, "history/eng/2015-16-1-premierleague.txt", {}},
    {3,
     2024,
     "history/eng/2023-24-1-premierleague.txt",
     {3, Counting::Ties::kDifference, {{"Everton FC", 8}, {"Nottingham Forest FC", 4}}}},
    {5, 2026, "es-2025-26-1-liga.txt", kHeadToHead},
    {5, 2027, "es-2026-27-1-liga.txt", kHeadToHead},
    {6, 2026, "it-2025-26-1-seriea.txt", kHeadToHead},
    {6, 2027, "it-2026-27-1-seriea.txt", kHeadToHead},
    {7, 2026, "fr-2025-26_fr1.txt", {}},
    {7, 2027, "fr-2026-27_fr1.txt", {}},
};

// After the last matchday with a result, each season's table is the one its file's results
// give; 2026/27 is under way, so that is the table as far as results are known.
TEST_F(SampleSeasonsTest, StandingsAfterTheLastPlayedMatchdayAreTheFilesResults) {
  for (const SampleSeason& s : kSeasons) {
    const std::string where =
        "league=" + std::to_string(s.league) + " AND season=" + std::to_string(s.season);
    const std::vector<Result> results =
        s.file.ends_with(".json") ? JsonResults(s.file) : TextResults(s.file);
    ASSERT_FALSE(results.empty()) << s.file;
    const auto lastDay = Rows("SELECT MAX(day) AS d FROM games WHERE " + where + " AND result<>''");
    ASSERT_EQ(lastDay.size(), 1u) << s.file;
    std::vector<Line> stored;
    for (const auto& row :
         Rows("SELECT games, wins, draws, looses, goals, points FROM tables WHERE " + where +
              " AND day=" + lastDay[0][0] + " ORDER BY position")) {
      stored.emplace_back(std::stoi(row[0]), std::stoi(row[1]), std::stoi(row[2]),
                          std::stoi(row[3]), row[4], std::stoi(row[5]));
    }
    EXPECT_EQ(stored, Counted(results, s.counting))
        << s.file << " after matchday " << lastDay[0][0];
  }
}

// The 2025/26 scorers: every player's goals as the detailed file lists them, own goals shown
// with their games but counted for nobody.
TEST_F(SampleSeasonsTest, TheScorersOf2025To26AreTheDetailedFilesGoals) {
  for (const SampleSeason& s : {kSeasons[3], kSeasons[4]}) {
    int ownGoals = 0;
    const std::map<std::string, int> counted = Scorers(s.file, ownGoals);
    const std::string league = std::to_string(s.league);
    std::map<std::string, int> stored;
    for (const auto& row :
         Rows("SELECT players.name AS name, COUNT(goals.id) AS n FROM goals, players, games WHERE "
              "players.id=goals.player AND games.id=goals.game AND games.season=2026 AND "
              "games.league=" +
              league + " AND goals.league=" + league + " GROUP BY players.name")) {
      stored[Lower(row[0])] += std::stoi(row[1]);
    }
    EXPECT_EQ(stored, counted) << s.file;
    EXPECT_GT(ownGoals, 0) << s.file;
    EXPECT_EQ(Rows("SELECT COUNT(goals.id) AS n FROM goals, games WHERE games.id=goals.game AND "
                   "games.season=2026 AND games.league=" +
                   league + " AND goals.league=0")[0][0],
              std::to_string(ownGoals))
        << s.file;
  }
}

// Every league of the sample has a team page for each of its teams (a stadium to show) and its
// banner pictures.
TEST_F(SampleSeasonsTest, EveryTeamHasAStadiumAndEveryLeagueItsBanner) {
  EXPECT_EQ(Rows("SELECT COUNT(teams.id) AS n FROM teams WHERE stadium IS NULL OR stadium NOT IN "
                 "(SELECT id FROM "
                 "stadiums)")[0][0],
            "0");
  for (const auto& league : Rows("SELECT id FROM leagues")) {
    for (const char* resolution : {"hi", "lo"}) {
      const std::string picture =
          std::string(SCORELANE_IMAGES) + "/head_league_" + league[0] + "_" + resolution + ".gif";
      EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
    }
  }
}

}  // namespace
