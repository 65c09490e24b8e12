#include "league/standings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "league/standings_rules.h"

namespace {

// A team's line in a table: "position team games wins draws losses for:against points dev".
std::string Line(const StandingsRow& row) {
  return std::to_string(row.position) + " " + std::to_string(row.team) + " " +
         std::to_string(row.games) + " " + std::to_string(row.wins) + " " +
         std::to_string(row.draws) + " " + std::to_string(row.losses) + " " +
         std::to_string(row.goalsFor) + ":" + std::to_string(row.goalsAgainst) + " " +
         std::to_string(row.points) + " " + std::to_string(row.dev);
}

std::vector<std::string> Lines(const Standings& table) {
  std::vector<std::string> lines;
  for (const StandingsRow& row : table.rows)
    lines.push_back(Line(row));
  return lines;
}

const std::vector<StandingsTeam> kFour = {
    {1, L"Ashford"}, {2, L"Brook"}, {3, L"Cole"}, {4, L"Dale"}};

TEST(ComputeStandings, RanksByPointsThenDifferenceThenGoalsThenName) {
  struct Case {
    const char* what;
    std::vector<StandingsGame> games;
    std::vector<int> order;  // team ids by position after the last matchday
  };
  const std::vector<Case> cases = {
      {"points beat goal difference",
       {{1, 1, 2, 1, 0}, {1, 3, 4, 0, 0}, {2, 3, 1, 5, 0}, {2, 4, 2, 1, 1}},
       {3, 1, 4, 2}},
      {"goal difference when points are level", {{1, 1, 2, 3, 0}, {1, 3, 4, 1, 0}}, {1, 3, 4, 2}},
      {"goals scored when points and difference are level",
       {{1, 1, 2, 1, 0}, {1, 3, 4, 3, 2}},
       {3, 1, 4, 2}},
      {"name when all numbers are level, whatever the ids",
       {{1, 4, 1, 1, 1}, {1, 3, 2, 1, 1}},
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const std::vector<Standings> tables = ComputeStandings(kFour, c.games);
    ASSERT_FALSE(tables.empty()) << c.what;
    std::vector<int> order;
    for (const StandingsRow& row : tables.back().rows)
      order.push_back(row.team);
    EXPECT_EQ(order, c.order) << c.what;
  }
}

TEST(ComputeStandings, CountsEveryGameUpToTheMatchdayAndGivesDevAsRise) {
  // Matchday 2's game 1-4 was played after matchday 3 but is listed last: it still counts
  // from matchday 2 on.
  const std::vector<StandingsGame> games = {
      {1, 1, 2, 2, 0}, {1, 3, 4, 1, 1}, {2, 2, 3, 0, 1},
      {3, 2, 4, 3, 0}, {3, 3, 1, 2, 2}, {2, 1, 4, 0, 4},
  };
  const std::vector<Standings> tables = ComputeStandings(kFour, games);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].day, 1);
  EXPECT_EQ(Lines(tables[0]),
            (std::vector<std::string>{"1 1 1 1 0 0 2:0 3 0", "2 3 1 0 1 0 1:1 1 0",
                                      "3 4 1 0 1 0 1:1 1 0", "4 2 1 0 0 1 0:2 0 0"}));
  EXPECT_EQ(Lines(tables[1]),
            (std::vector<std::string>{"1 4 2 1 1 0 5:1 4 2", "2 3 2 1 1 0 2:1 4 0",
                                      "3 1 2 1 0 1 2:4 3 -2", "4 2 2 0 0 2 0:3 0 0"}));
  EXPECT_EQ(Lines(tables[2]),
            (std::vector<std::string>{"1 3 3 1 2 0 4:3 5 1", "2 4 3 1 1 1 5:4 4 -1",
                                      "3 1 3 1 1 1 4:6 4 0", "4 2 3 1 0 2 3:3 3 0"}));
}

TEST(ComputeStandings, TeamsWithoutGamesStandWithZerosAndDaysWithoutGamesHaveNoTable) {
  // Matchday 2 has no played game yet; a team of the game not among the given teams is added.
  const std::vector<StandingsGame> games = {{1, 1, 5, 1, 0}, {3, 2, 1, 0, 2}};
  const std::vector<Standings> tables = ComputeStandings(kFour, games);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].day, 1);
  EXPECT_EQ(tables[1].day, 3);
  EXPECT_EQ(
      Lines(tables[0]),
      (std::vector<std::string>{"1 1 1 1 0 0 1:0 3 0", "2 2 0 0 0 0 0:0 0 0", "3 3 0 0 0 0 0:0 0 0",
                                "4 4 0 0 0 0 0:0 0 0", "5 5 1 0 0 1 0:1 0 0"}));
  EXPECT_TRUE(ComputeStandings(kFour, {}).empty());
}

// A season in progress: the fixtures of matchdays 2 and 3 are known, one game of matchday 2 is
// played. Every matchday gets a table; a fixture counts nothing, also after its matchday.
TEST(ComputeStandings, FixturesGiveTheirMatchdayATableAndCountNothing) {
  const std::vector<StandingsGame> games = {{1, 1, 2, 2, 0},        {1, 3, 4, 1, 1},
                                            {2, 2, 3, 0, 3},        {2, 4, 1, 0, 0, false},
                                            {3, 1, 3, 0, 0, false}, {3, 2, 4, 0, 0, false}};
  const std::vector<Standings> tables = ComputeStandings(kFour, games);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[2].day, 3);
  EXPECT_EQ(Lines(tables[1]),
            (std::vector<std::string>{"1 3 2 1 1 0 4:1 4 1", "2 1 1 1 0 0 2:0 3 -1",
                                      "3 4 1 0 1 0 1:1 1 0", "4 2 2 0 0 2 0:5 0 0"}));
  const std::vector<std::string> afterThree = {"1 3 2 1 1 0 4:1 4 0", "2 1 1 1 0 0 2:0 3 0",
                                               "3 4 1 0 1 0 1:1 1 0", "4 2 2 0 0 2 0:5 0 0"};
  EXPECT_EQ(Lines(tables[2]), afterThree);
}

}  // namespace

namespace {

// Results near the largest int add up past it: the sums, the difference and the order hold.
TEST(ComputeStandings, SumsOfTheLargestResultsDoNotOverflow) {
  constexpr int kMost = 2147483647;
  const std::vector<StandingsGame> games = {
      {.day = 1, .home = 1, .guest = 2, .homeGoals = kMost, .guestGoals = 0},
      {.day = 2, .home = 3, .guest = 1, .homeGoals = 0, .guestGoals = kMost},
      {.day = 2, .home = 2, .guest = 4, .homeGoals = kMost, .guestGoals = kMost},
  };
  const std::vector<Standings> tables = ComputeStandings(kFour, games);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(Lines(tables[1]),
            (std::vector<std::string>{
                "1 1 2 2 0 0 4294967294:0 6 0", "2 4 1 0 1 0 2147483647:2147483647 1 1",
                "3 2 2 0 1 1 2147483647:4294967294 1 1", "4 3 1 0 0 1 0:2147483647 0 -2"}));
}

}  // namespace

namespace {

StandingsRules Ties(std::vector<TieBreak> ties) {
  StandingsRules rules;
  rules.ties = std::move(ties);
  return rules;
}

// Each rule against the default's order on the same games: the final order by team id.
TEST(ComputeStandings, TheRulesPointsAndTieBreaksDecideTheOrder) {
  using enum TieBreak;
  // Ashford beat Brook, who have the better goal difference; Dale beat Ashford.
  const std::vector<StandingsGame> headToHead = {
      {1, 1, 2, 1, 0}, {1, 3, 4, 0, 0}, {2, 2, 3, 5, 0}, {2, 4, 1, 1, 0}};
  // Ashford and Brook win one each, 2:1 at home and 1:0 away: only away goals part them.
  const std::vector<StandingsGame> twoMeetings = {{1, 1, 2, 2, 1}, {2, 2, 1, 1, 0}};
  // Ashford and Dale on 3 points, Dale with the better goal difference.
  const std::vector<StandingsGame> twoWins = {{1, 1, 3, 1, 0}, {1, 4, 2, 3, 0}};
  // Ashford (a win and a loss, 1:3) and Brook (three draws, 0:0) on 3 points.
  const std::vector<StandingsGame> winOrDraws = {
      {1, 1, 3, 1, 0}, {1, 2, 4, 0, 0}, {2, 4, 1, 3, 0}, {2, 2, 3, 0, 0}, {3, 3, 2, 0, 0}};
  StandingsRules winTwoLossOne;
  winTwoLossOne.win = 2;
  winTwoLossOne.loss = 1;
  struct Case {
    const char* what;
    std::vector<StandingsGame> games;
    StandingsRules rules;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {"goal difference by default", headToHead, {}, {4, 2, 1, 3}},
      {"head-to-head points before it",
       headToHead,
       Ties({kHeadToHeadPoints, kGoalDifference}),
       {4, 1, 2, 3}},
      {"level head to head: name",
       twoMeetings,
       Ties({kHeadToHeadPoints, kHeadToHeadGoalDifference, kHeadToHeadGoals}),
       {1, 2, 3, 4}},
      {"away goals",
       twoMeetings,
       Ties({kHeadToHeadPoints, kHeadToHeadGoalDifference, kHeadToHeadAwayGoals}),
       {2, 1, 3, 4}},
      {"goal difference", twoWins, {}, {4, 1, 3, 2}},
      {"a play-off stops the tie-breaks: name",
       twoWins,
       Ties({kPlayOff, kGoalDifference}),
       {1, 4, 2, 3}},
      {"2 points a win, 1 a loss", twoWins, winTwoLossOne, {4, 1, 3, 2}},
      {"the draws by goal difference", winOrDraws, {}, {4, 2, 1, 3}},
      {"wins first", winOrDraws, Ties({kWins, kGoalDifference}), {4, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<Standings> tables = ComputeStandings(kFour, c.games, c.rules);
    ASSERT_FALSE(tables.empty()) << c.what;
    std::vector<int> order;
    for (const StandingsRow& row : tables.back().rows)
      order.push_back(row.team);
    EXPECT_EQ(order, c.order) << c.what;
  }
}

// Three clubs level, each having beaten one of the others: taken pair by pair they go round in a
// circle; the mini-table of all three orders them by its goal difference, Brook (4:2) before
// Ashford (2:2) and Cole (1:3).
TEST(ComputeStandings, HeadToHeadAmongThreeCountsTheGamesOfAllThree) {
  const std::vector<StandingsGame> games = {{1, 1, 2, 2, 1}, {2, 2, 3, 3, 0}, {3, 3, 1, 1, 0}};
  const std::vector<Standings> tables = ComputeStandings(
      kFour, games, Ties({TieBreak::kHeadToHeadPoints, TieBreak::kHeadToHeadGoalDifference}));
  ASSERT_EQ(tables.size(), 3u);
  std::vector<int> order;
  for (const StandingsRow& row : tables.back().rows)
    order.push_back(row.team);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 4}));
}

// A deduction counts from its matchday on and moves the club in that table.
TEST(ComputeStandings, ADeductionCountsFromItsMatchdayOn) {
  StandingsRules rules;
  rules.deductions = {{.team = 1, .points = 4, .fromDay = 2}};
  const std::vector<StandingsGame> games = {{1, 1, 2, 1, 0}, {2, 3, 4, 1, 0}};
  const std::vector<Standings> tables = ComputeStandings(kFour, games, rules);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(Lines(tables[0])[0], "1 1 1 1 0 0 1:0 3 0");
  EXPECT_EQ(Lines(tables[1]),
            (std::vector<std::string>{"1 3 1 1 0 0 1:0 3 1", "2 2 1 0 0 1 0:1 0 2",
                                      "3 4 1 0 0 1 0:1 0 0", "4 1 1 1 0 0 1:0 -1 -3"}));
}

}  // namespace
