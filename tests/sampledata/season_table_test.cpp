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

const CompetitionRules& BuiltIn() {
  static const CompetitionRules table = [] {
    CompetitionRules parsed;
    std::string error;
    EXPECT_TRUE(ParseCompetitionRules(BuiltInRulesText(), parsed, error)) << error;
    return parsed;
  }();
  return table;
}

TEST(SeasonRules, EachCompetitionOrCountryByItsSeasons) {
  using enum TieBreak;
  const std::vector<TieBreak> difference = {kGoalDifference, kGoalsScored};
  const std::vector<TieBreak> average = {kGoalAverage, kGoalsScored};
  const std::vector<TieBreak> headToHead = {kHeadToHeadPoints, kHeadToHeadGoalDifference,
                                            kGoalDifference, kGoalsScored};
  const std::vector<TieBreak> wins = {kWins, kGoalDifference, kGoalsScored};
  struct Case {
    const char* code;
    const wchar_t* league;
    int firstYear;
    int points;
    std::vector<TieBreak> ties;
    SplitPoints split;
  };
  const std::vector<Case> cases = {
      {"de.1", L"Deutsche Bundesliga", 1963, 2, average, SplitPoints::kCarriedOver},
      {"de.1", L"Deutsche Bundesliga", 1969, 2, difference, SplitPoints::kCarriedOver},
      {"de.1", L"Deutsche Bundesliga", 1994, 2, difference, SplitPoints::kCarriedOver},
      {"de.2", L"Deutsche 2. Bundesliga", 1995, 3, difference, SplitPoints::kCarriedOver},
      {"", L"English Premier League", 1975, 2, average, SplitPoints::kCarriedOver},
      {"", L"English Football League", 1980, 2, difference, SplitPoints::kCarriedOver},
      {"eng.2", L"English Championship", 1981, 3, difference, SplitPoints::kCarriedOver},
      {"", L"Scottish Premiership", 1993, 2, difference, SplitPoints::kCarriedOver},
      {"sco.1", L"Scottish Premiership", 2025, 3, difference, SplitPoints::kCarriedOver},
      {"at.1", L"Austria | Bundesliga", 2025, 3, difference, SplitPoints::kHalved},
      {"", L"Turkish S\u00FCper Lig", 1986, 2, difference, SplitPoints::kCarriedOver},
      {"tr.1", L"Turkish S\u00FCper Lig", 1987, 3, difference, SplitPoints::kCarriedOver},
      {"tr.1", L"Turkish S\u00FCper Lig", 2009, 3, difference, SplitPoints::kCarriedOver},
      {"tr.1", L"Turkish S\u00FCper Lig", 2010, 3, headToHead, SplitPoints::kCarriedOver},
      {"", L"Brasileiro S\u00E9rie A", 1994, 2, difference, SplitPoints::kCarriedOver},
      {"br.1", L"Brasileiro S\u00E9rie A", 2002, 3, difference, SplitPoints::kCarriedOver},
      {"br.1", L"Brasileiro S\u00E9rie A", 2003, 3, wins, SplitPoints::kCarriedOver},
      {"it.1", L"Italian Serie A", 2004, 3, difference, SplitPoints::kCarriedOver},
      {"it.1", L"Italian Serie A", 2017, 3, headToHead, SplitPoints::kCarriedOver},
      {"it.2", L"Italian Serie B", 2017, 3, difference, SplitPoints::kCarriedOver},
      {"", L"Spain Primera Divisi\u00F3n", 1994, 2, difference, SplitPoints::kCarriedOver},
      {"es.1", L"Spain Primera Divisi\u00F3n", 2014, 3, headToHead, SplitPoints::kCarriedOver},
      {"", L"Liga of Nowhere", 1950, 3, difference, SplitPoints::kCarriedOver},
  };
  for (const Case& c : cases) {
    const SeasonRules rules =
        RulesOfSeason(BuiltIn(), c.code, CountryOfLeague(c.league), c.firstYear);
    SeasonRules wanted;
    wanted.standings.win = c.points;
    wanted.standings.ties = c.ties;
    wanted.split = c.split;
    EXPECT_EQ(rules, wanted) << platform::ToUtf8(c.league) << " " << c.firstYear;
  }
}

TEST(SeasonRules, ARulesTableWithABadLineIsRefusedNamingIt) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"de | 1995/96- | 3 1 0 | goal-difference | carried | DFB\n", "1: a row before"},
      {"[rules]\n# fine\nde | 1995/97- | 3 1 0 | goals | carried | DFB\n", "3: \"1995/97-\""},
      {"[rules]\nde | 1995/96- | 3 1 | goals | carried | DFB\n", "2: \"3 1\" are not"},
      {"[rules]\nde | 1995/96- | 3 1 0 | goal-diff | carried | DFB\n", "2: \"goal-diff\" is no"},
      {"[rules]\nde | 1995/96- | 3 1 0 | goals | shared | DFB\n", "2: \"shared\" is neither"},
      {"[rules]\nde | 1995/96- | 3 1 0 | goals | carried\n", "2: a rules row has 6"},
      {"[deductions]\neng.1 | 2023/24 | Everton FC | 0 | 1 | why | PL\n", "2: a deduction needs a"},
      {"[deductions]\neng.1 | 2023/24 | Everton FC | 6 | 1 |  | PL\n", "2: a deduction needs its"},
  };
  for (const Case& c : cases) {
    CompetitionRules table;
    std::string error;
    EXPECT_FALSE(ParseCompetitionRules(c.text, table, error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

struct Counted {
  std::wstring name;
  std::int64_t points;
  std::string goals;
};

// The final table of a season's results by the rules table's row of that competition, with
// its deductions.
std::vector<Counted> FinalTable(const SeasonResults& results, std::string_view code) {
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
  SeasonRules rules =
      RulesOfSeason(BuiltIn(), code, CountryOfLeague(results.name), results.seasonYear);
  for (const CompetitionDeduction& deduction :
       DeductionsOfSeason(BuiltIn(), code, results.seasonYear))
    rules.standings.deductions.push_back({id(deduction.club), deduction.points, deduction.fromDay});
  std::vector<Counted> table;
  const std::vector<Standings> tables = ComputeSeasonStandings(teams, games, rules);
  if (tables.empty()) return {};
  for (const StandingsRow& row : tables.back().rows) {
    table.push_back({names[static_cast<std::size_t>(row.team - 1)], row.points,
                     std::to_string(row.goalsFor) + ":" + std::to_string(row.goalsAgainst)});
  }
  return table;
}

SeasonResults ReadSeason(const std::string& path) {
  SeasonResults results;
  ReadError error;
  EXPECT_TRUE(ReadResults(ReadFile(path), results, error))
      << path << ":" << error.line << ": " << error.message;
  return results;
}

// The places of the clubs named, from 1, in the final table.
std::vector<std::string> Places(const std::vector<Counted>& table,
                                const std::vector<std::wstring>& clubs) {
  std::vector<std::string> places;
  for (const std::wstring& club : clubs) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].name == club)
        places.push_back(std::to_string(i + 1) + " " + platform::ToUtf8(club) + " " +
                         std::to_string(table[i].points));
    }
  }
  return places;
}

// Every head-to-head rule and every deduction of the table against a published final table of
// a season where it decides an order.
TEST(SeasonTable, HeadToHeadAndDeductionsGiveThePublishedFinalTables) {
  struct Case {
    const char* file;
    const char* code;
    std::vector<std::wstring> clubs;
    std::vector<std::string> places;
  };
  const std::string data = SCORELANE_TEST_DATA;
  const std::vector<Case> cases = {
      // La Liga 2014/15: Deportivo, Granada and Eibar level on 35 points in that order by the
      // games among them, although Eibar's goal difference (-21) was the best of the three;
      // Levante before Getafe on 37 by their two games, with the worse goal difference.
      {"es-2014-15-1-liga.txt",
       "es.1",
       {L"Levante UD", L"Getafe CF", L"Deportivo La Coru\u00F1a", L"Granada CF", L"SD Eibar"},
       {"14 Levante UD 37", "15 Getafe CF 37",
        "16 Deportivo La Coru\xC3\xB1"
        "a 35",
        "17 Granada CF 35", "18 SD Eibar 35"}},
      // Serie A 2017/18: Inter fourth before Lazio on 72 by their games, Lazio's goal
      // difference the better (+40 against +36).
      {"it-2017-18-1-seriea.txt",
       "it.1",
       {L"Inter", L"Lazio Roma"},
       {"4 Inter 72", "5 Lazio Roma 72"}},
      // Serie A 2022/23: Juventus 62 after 10 points deducted, seventh.
      {"it-2022-23-1-seriea.txt", "it.1", {L"Juventus FC"}, {"7 Juventus FC 62"}},
  };
  for (const Case& c : cases) {
    const std::vector<Counted> table = FinalTable(ReadSeason(data + "/" + c.file), c.code);
    EXPECT_EQ(Places(table, c.clubs), c.places) << c.file;
  }
}

// Every other tie-break and the split of a season against a published final table of a season
// where it decides an order: the clubs' places and points as the table of the time has them.
TEST(SeasonTable, TieBreaksAndSplitsGiveThePublishedFinalTables) {
  struct Place {
    std::wstring club;
    int place;
    int points;
  };
  struct Case {
    std::string path;
    const char* code;
    std::vector<Place> places;
  };
  const std::string data = std::string(SCORELANE_TEST_DATA) + "/";
  const std::string history = std::string(SCORELANE_SAMPLE_DATA) + "/history/";
  const std::vector<Case> cases = {
      // Bundesliga 1983/84, 2 points a win: three clubs on 48 by goal difference (+46, +39,
      // +33), M\u00F6nchengladbach, who scored the most, third.
      {history + "de/1983-84-1-bundesliga.txt",
       "de.1",
       {{L"VfB Stuttgart", 1, 48},
        {L"Hamburger SV", 2, 48},
        {L"Bor. M\u00F6nchengladbach", 3, 48}}},
      // Bundesliga 1999/2000: Bayern before Leverkusen on 73 by goal difference (+45 to +38).
      {history + "de/1999-00-1-bundesliga.txt",
       "de.1",
       {{L"Bayern M\u00FCnchen", 1, 73}, {L"Bayer 04 Leverkusen", 2, 73}}},
      // Football League 1888/89, 2 points a win: Preston unbeaten; Notts County before Stoke on
      // 12 by goal average (40:73 before 26:51), Stoke's goal difference the better.
      {data + "eng-1888-89-1-footballleague.txt",
       "eng.1",
       {{L"Preston North End FC", 1, 40}, {L"Notts County FC", 11, 12}, {L"Stoke FC", 12, 12}}},
      // Premier League 1995/96: Aston Villa before Arsenal on 63 and +17 by goals (52 to 49).
      {history + "eng/1995-96-1-premierleague.txt",
       "eng.1",
       {{L"Aston Villa FC", 4, 63}, {L"Arsenal FC", 5, 63}}},
      // Premier League 2003/04: Leeds before Wolves on 33 and -39 by goals (40 to 38).
      {history + "eng/2003-04-1-premierleague.txt",
       "eng.1",
       {{L"Leeds United", 19, 33}, {L"Wolverhampton Wanderers", 20, 33}}},
      // Scottish Premiership 2023/24: the points carried into the split; Aberdeen, first of the
      // bottom six with 48, stand below Dundee, sixth with 42.
      {data + "sco-2023-24_sco1.txt",
       "sco.1",
       {{L"Celtic FC", 1, 93},
        {L"Rangers FC", 2, 85},
        {L"Dundee FC", 6, 42},
        {L"Aberdeen FC", 7, 48}}},
      // Eredivisie 2019/20, stopped in March: Ajax before AZ on 56 by goal difference (+45 to
      // +37), although AZ won both their games.
      {data + "nl-2019-20_nl1.txt", "nl.1", {{L"AFC Ajax", 1, 56}, {L"AZ Alkmaar", 2, 56}}},
      // Ligue 1 2015/16: Lyon before Monaco on 65 by goal difference (+24 to +7).
      {data + "fr-2015-16_fr1.txt",
       "fr.1",
       {{L"Olympique Lyonnais", 2, 65}, {L"AS Monaco", 3, 65}}},
      // S\u00FCper Lig 2020/21: Be\u015Fikta\u015F and Galatasaray on 84, level in their two
      // games (2:0 and 1:3), Be\u015Fikta\u015F champions by goal difference (+45 to +44).
      {data + "tr-2020-21_tr1.txt",
       "tr.1",
       {{L"Be\u015Fikta\u015F", 1, 84}, {L"Galatasaray", 2, 84}}},
      // S\u00FCper Lig 2023/24: Kas\u0131mpa\u015Fa before Be\u015Fikta\u015F on 56 by their
      // two games, Be\u015Fikta\u015F's goal difference the better (+5 to -3).
      {data + "tr-2023-24_tr1.txt",
       "tr.1",
       {{L"Kas\u0131mpa\u015Fa SK", 5, 56}, {L"Be\u015Fikta\u015F", 6, 56}}},
      // Brasileir\u00E3o 2019: Santos before Palmeiras on 74 by wins (22 to 21), Palmeiras'
      // goal difference the better (+29 to +27).
      {data + "br-2019_br1.txt", "br.1", {{L"Santos FC", 2, 74}, {L"Palmeiras", 3, 74}}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> clubs;
    std::vector<std::string> wanted;
    for (const Place& place : c.places) {
      clubs.push_back(place.club);
      wanted.push_back(std::to_string(place.place) + " " + platform::ToUtf8(place.club) + " " +
                       std::to_string(place.points));
    }
    EXPECT_EQ(Places(FinalTable(ReadSeason(c.path), c.code), clubs), wanted) << c.path;
  }
}

// Premier League seasons with points deducted, as their final tables have them.
TEST(SeasonTable, PremierLeagueDeductionsGiveThePublishedFinalTables) {
  struct Case {
    const char* file;
    std::vector<std::wstring> clubs;
    std::vector<std::string> places;
  };
  const std::vector<Case> cases = {
      // 2023/24: Everton 40 points, not the 48 of their results, and 15th, not 12th, where
      // Bournemouth stand; Nottingham Forest 32, not 36, still 17th above Luton.
      {"2023-24-1-premierleague.txt",
       {L"AFC Bournemouth", L"Everton FC", L"Brentford FC", L"Nottingham Forest FC",
        L"Luton Town FC"},
       {"12 AFC Bournemouth 48", "15 Everton FC 40", "16 Brentford FC 39",
        "17 Nottingham Forest FC 32", "18 Luton Town FC 26"}},
      // 1996/97: Middlesbrough, 3 points deducted for the game at Blackburn they did not play,
      // relegated 19th on 39, below Coventry (41) and Sunderland (40).
      {"1996-97-1-premierleague.txt",
       {L"Coventry City FC", L"Sunderland AFC", L"Middlesbrough FC", L"Nottingham Forest FC"},
       {"17 Coventry City FC 41", "18 Sunderland AFC 40", "19 Middlesbrough FC 39",
        "20 Nottingham Forest FC 34"}},
      // 2009/10: Portsmouth, 9 points deducted on going into administration, last on 19.
      {"2009-10-1-premierleague.txt", {L"Portsmouth FC"}, {"20 Portsmouth FC 19"}},
  };
  const std::string history = std::string(SCORELANE_SAMPLE_DATA) + "/history/eng/";
  for (const Case& c : cases) {
    const std::vector<Counted> table = FinalTable(ReadSeason(history + c.file), "eng.1");
    EXPECT_EQ(Places(table, c.clubs), c.places) << c.file;
  }
}

// The first Bundesliga season, 2 points a win: Köln champions with 45 points, and Meidericher
// SV second before Eintracht Frankfurt, level on points and goal difference, by goal average
// (60:36 before 65:41), as the table of 1964 has them.
TEST(SeasonTable, TheFirstBundesligaSeasonEndsAsPublished) {
  const std::vector<Counted> table = FinalTable(
      ReadSeason(std::string(SCORELANE_TEST_DATA) + "/de-1963-64-1-bundesliga.txt"), "de.1");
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
  for (const Counted& row : FinalTable(results, ""))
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
  rules.standings.ties = {TieBreak::kGoalAverage, TieBreak::kGoalsScored};
  const std::vector<Standings> tables = ComputeSeasonStandings(teams, games, rules);
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(tables[1].rows.size(), 4u);
  EXPECT_EQ(tables[1].rows[0].team, 2);
  EXPECT_EQ(tables[1].rows[1].team, 1);
  EXPECT_EQ(tables[1].rows[1].goalsFor, std::int64_t{2} * kMost);
}

}  // namespace
