// The rules by which each country's seasons count their tables, and the tables they give, held
// against the tables published at the time where the open data reach them.

#include "sampledata/season_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sampledata/openfootball_results.h"
#include "sampledata/season_rules.h"
#include "testing/file_bytes.h"

namespace {

TEST(SeasonRules, EachCountryByItsYearOfChange) {
  struct Case {
    const wchar_t* league;
    int firstYear;
    int points;
    TieOrder order;
    SplitPoints split;
  };
  const std::vector<Case> cases = {
      {L"Deutsche Bundesliga", 1963, 2, TieOrder::kGoalAverage, SplitPoints::kCarriedOver},
      {L"Deutsche Bundesliga", 1969, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Deutsche Bundesliga", 1994, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Germany | Bundesliga", 1995, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"English Premier League", 1975, 2, TieOrder::kGoalAverage, SplitPoints::kCarriedOver},
      {L"English Football League", 1980, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"English Championship", 1981, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Scottish Premiership", 1993, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Scottish Premiership", 2025, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Austria | Bundesliga", 2025, 3, TieOrder::kGoalDifference, SplitPoints::kHalved},
      {L"Turkish S\u00FCper Lig", 1986, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Turkish S\u00FCper Lig", 1987, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Brasileiro S\u00E9rie A", 1994, 2, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Italian Serie A", 1994, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
      {L"Spain Primera Divisi\u00F3n", 1994, 2, TieOrder::kGoalDifference,
       SplitPoints::kCarriedOver},
      {L"Liga of Nowhere", 1950, 3, TieOrder::kGoalDifference, SplitPoints::kCarriedOver},
  };
  for (const Case& c : cases) {
    const SeasonRules rules = RulesOfSeason(CountryOfLeague(c.league), c.firstYear);
    EXPECT_EQ(rules, (SeasonRules{c.points, c.order, c.split}))
        << platform::ToUtf8(c.league) << " " << c.firstYear;
  }
}

struct Counted {
  std::wstring name;
  std::int64_t points;
  std::string goals;
};

std::vector<Counted> FinalTable(const SeasonResults& results) {
  std::vector<StandingsTeam> teams;
  std::vector<SeasonTableGame> games;
  std::vector<std::wstring> names;
  const auto id = [&](const std::wstring& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i) + 1;
    }
    names.push_back(name);
    teams.push_back({static_cast<int>(names.size()), name});
    return static_cast<int>(names.size());
  };
  for (const ResultGame& game : results.games) {
    games.push_back(
        {{game.day, id(game.home), id(game.guest), game.homeGoals, game.guestGoals, game.played},
         game.stage});
  }
  const SeasonRules rules = RulesOfSeason(CountryOfLeague(results.name), results.seasonYear);
  std::vector<Counted> table;
  const std::vector<Standings> tables = ComputeSeasonStandings(teams, games, rules);
  if (tables.empty()) return {};
  for (const StandingsRow& row : tables.back().rows) {
    table.push_back({names[static_cast<std::size_t>(row.team - 1)], row.points,
                     std::to_string(row.goalsFor) + ":" + std::to_string(row.goalsAgainst)});
  }
  return table;
}

// The first Bundesliga season, 2 points a win: Köln champions with 45 points, and Meidericher
// SV second before Eintracht Frankfurt, level on points and goal difference, by goal average
// (60:36 before 65:41), as the table of 1964 has them.
TEST(SeasonTable, TheFirstBundesligaSeasonEndsAsPublished) {
  const std::string text =
      ReadFile(std::string(SCORELANE_TEST_DATA) + "/de-1963-64-1-bundesliga.txt");
  SeasonResults results;
  ReadError error;
  ASSERT_TRUE(ReadResults(text, results, error)) << error.line << ": " << error.message;
  const std::vector<Counted> table = FinalTable(results);
  ASSERT_EQ(table.size(), 16u);
  EXPECT_EQ(table[0].name, L"1. FC K\u00F6ln");
  EXPECT_EQ(table[0].points, 45);
  EXPECT_EQ(table[0].goals, "78:40");
  EXPECT_EQ(table[1].name, L"MSV Duisburg");
  EXPECT_EQ(table[1].points, 39);
  EXPECT_EQ(table[1].goals, "60:36");
  EXPECT_EQ(table[2].name, L"Eintracht Frankfurt");
  EXPECT_EQ(table[2].points, 39);
  EXPECT_EQ(table[2].goals, "65:41");
}

std::vector<std::string> Order(const std::string& text) {
  SeasonResults results;
  ReadError error;
  EXPECT_TRUE(ReadResults(text, results, error)) << error.line << ": " << error.message;
  std::vector<std::string> order;
  for (const Counted& row : FinalTable(results))
    order.push_back(platform::ToUtf8(row.name) + " " + std::to_string(row.points) + " " +
                    row.goals);
  return order;
}

TEST(SeasonTable, LevelClubsByGoalAverageInOldSeasonsAndGoalDifferenceSince) {
  // Huddersfield and Cardiff of 1923/24 in small: level on points and goal difference, one with
  // the better average (6:3), the other with more goals (7:4).
  const std::string games =
      "Matchday 1\n[Sat Sep/1]\n  Huddersfield  6-3  Rovers\n  Cardiff  7-4  United\n";
  EXPECT_EQ(Order("= English Football League 1923/24\n" + games),
            (std::vector<std::string>{"Huddersfield 2 6:3", "Cardiff 2 7:4", "United 0 4:7",
                                      "Rovers 0 3:6"}));
  EXPECT_EQ(Order("= English Football League 1978/79\n" + games),
            (std::vector<std::string>{"Cardiff 2 7:4", "Huddersfield 2 6:3", "United 0 4:7",
                                      "Rovers 0 3:6"}));
}

// Four clubs; after the regular season A (4 points) and B (5) play the championship round, C (6)
// and D (1) the relegation round.
const std::string kRegularSeason =
    "Matchday 1\n  Sat Aug 2\n    A v B  1-1\n    C v D  1-0\n"
    "Matchday 2\n  Sat Aug 9\n    A v D  2-0\n    B v C  3-0\n"
    "Matchday 3\n  Sat Aug 16\n    A v C  0-1\n    D v B  2-2\n";

TEST(SeasonTable, APointsCarriedOverSplitKeepsEachGroupApart) {
  // C keeps its regular season's 6 points, more than A's, and still stands below A and below
  // nobody of its own round.
  EXPECT_EQ(Order("= Scottish Premiership 2024/25\n" + kRegularSeason +
                  "\xE2\x96\xAA Championship, Matchday 4\n  Sat Aug 23\n    A v B  0-2\n"
                  "\xE2\x96\xAA Relegation, Matchday 4\n  Sat Aug 23\n    D v C  5-0\n"),
            (std::vector<std::string>{"B 8 8:3", "A 4 3:4", "C 6 2:8", "D 4 7:5"}));
}

TEST(SeasonTable, HalvedPointsRoundDownAndTheClubThatLostHalfAPointRanksFirst) {
  // At the split A has 5 points (halved: 2, losing half a point), B 4 (halved: 2); level after
  // the championship round, A ranks first though B has the better goal difference.
  const std::string text =
      "= Austria | Bundesliga 2024/25\n"
      "\xE2\x96\xAA Regular Season - 1\nSat Aug 2 2024\n  15:00  A v B  0-0\n  15:00  C v D  1-1\n"
      "\xE2\x96\xAA Regular Season - 2\nSat Aug 9\n  15:00  A v C  0-0\n  15:00  B v D  0-1\n"
      "\xE2\x96\xAA Regular Season - 3\nSat Aug 16\n  15:00  A v D  1-0\n  15:00  B v C  5-0\n"
      "\xE2\x96\xAA Championship Round - 1\nSat Aug 23\n  15:00  A v B  0-0\n"
      "\xE2\x96\xAA Relegation Round - 1\nSat Aug 23\n  15:00  C v D  2-0\n";
  EXPECT_EQ(Order(text), (std::vector<std::string>{"A 3 1:0", "B 3 5:1", "C 4 3:6", "D 2 2:4"}));
}

}  // namespace

namespace {

// Goal averages of sums near the largest 64-bit products still order the clubs: 2M:(M-2) is
// better than 2M:(M-1), where M is the largest int and each product passes 2^63.
TEST(SeasonTable, GoalAveragesOfTheLargestResultsStillOrderTheClubs) {
  constexpr int kMost = 2147483647;
  const std::vector<StandingsTeam> teams = {
      {1, L"Ashford"}, {2, L"Brook"}, {3, L"Cole"}, {4, L"Dale"}};
  const std::vector<SeasonTableGame> games = {
      {{1, 1, 3, kMost, kMost - 1, true}, RoundStage::kRegular},
      {{1, 2, 4, kMost, 0, true}, RoundStage::kRegular},
      {{2, 1, 4, kMost, 0, true}, RoundStage::kRegular},
      {{2, 2, 3, kMost, kMost - 2, true}, RoundStage::kRegular},
  };
  SeasonRules rules;
  rules.order = TieOrder::kGoalAverage;
  const std::vector<Standings> tables = ComputeSeasonStandings(teams, games, rules);
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(tables[1].rows.size(), 4u);
  EXPECT_EQ(tables[1].rows[0].team, 2);
  EXPECT_EQ(tables[1].rows[1].team, 1);
  EXPECT_EQ(tables[1].rows[1].goalsFor, std::int64_t{2} * kMost);
}

}  // namespace
