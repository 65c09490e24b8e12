/*
 * Checks the lookups that tell which season, matchday and standings table are current, and those
 * that give a league's or team's name, a team's league and its table position. The date rules run
 * as tables of cases: each pins the clock, inserts its games into a fresh set of tables, then asks
 * one lookup for a single number. The fixed local time and the process's database are shared by
 * the whole test program, so the fixture sets both up and lets go of them around each test. Two
 * closing tests cover which connection is read and what comes back when the database is closed.
 */
#include "league/lookups.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"

namespace {

// Names each case of a table by its name field.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest makes this part of the test's name, so within one suite the names must differ and
  // hold only letters, digits and underscores.
  return info.param.name;
}

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour) {
  SYSTEMTIME time;
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  return time;
}

// One row for the games table. The date goes into the statement as written here, so a case decides
// for itself whether it has leading zeros or a time of day.
struct Game {
  int league;
  int season;
  int day;
  const wchar_t* date;
};

// Tables as the update creates them, with the clock pinned to a Saturday afternoon.
class LookupTest : public ProcessDatabaseTest {
 protected:
  // The base class comes first because Run needs the database it prepares. The tables start out
  // empty, so a test sees no rows but those it adds.
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    platform::SetFixedLocalTime(At(2007, 3, 17, 15));
    Run({program_tables::kGames, program_tables::kTables, program_tables::kLeagues,
         program_tables::kTeams});
  }
  void TearDown() override {
    // The fixed time belongs to the process and not to this object; left in place, it would still
    // be today for whatever test runs next.
    platform::SetFixedLocalTime(std::nullopt);
    ProcessDatabaseTest::TearDown();
  }

  // Quotes the date as text and takes a new id for the row. The default teams serve the tests that
  // ask only about leagues and dates; those about a team name both sides.
  void AddGame(const Game& game, int teamh = 1, int teamg = 2) {
    ++lastId_;
    Run(
        {fmt::sprintf(L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
                      L"(%d, %d, %d, %d, %d, %d, '%s');",
                      lastId_, game.league, game.season, game.day, teamh, teamg, game.date)});
  }
  // The team comes before the position here, both plain ints, so swapping them compiles and stores
  // a wrong row without a complaint.
  void AddTableRow(int league, int season, int day, int team, int position) {
    ++lastId_;
    Run(
        {fmt::sprintf(L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
                      L"(%d, %d, %d, %d, %d, %d);",
                      lastId_, league, season, day, team, position)});
  }

  // Counts up over games and tables together, so ids are unique but leave gaps within one table.
  // It starts at 0 for each test, as GoogleTest builds a new fixture object every time.
  int lastId_ = 0;
};

struct MatchdayCase {
  const char* name;
  SYSTEMTIME today;
  std::vector<Game> games;  // inserted in this order
  int expected;             // for league 1, season 2007
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const MatchdayCase& c, std::ostream* out) {
  *out << c.name;
}

class CurrentMatchdayTest : public LookupTest,
                            public ::testing::WithParamInterface<MatchdayCase> {};

TEST_P(CurrentMatchdayTest, PicksTheRecentOrTheComingGame) {
  // Replaces the time pinned by SetUp; a few cases need a day just after the turn of a month or a
  // year.
  platform::SetFixedLocalTime(GetParam().today);
  for (const Game& game : GetParam().games)
    AddGame(game);
  EXPECT_EQ(CurrentMatchday(ProcessDatabase(), 1, 2007), GetParam().expected);
}

const SYSTEMTIME kSaturday = At(2007, 3, 17, 15);

// On 17 March at 15:00 a recent game lies from midnight on 13 March to the midnight that begins 17
// March, both included. A coming game lies after that, up to midnight on 16 May: 14 days left in
// March, 30 in April and 16 in May make 60. The latest recent game wins, then the earliest coming
// one. With neither, a season whose games are all past gives its highest matchday, and one with a
// game still ahead gives 1.
INSTANTIATE_TEST_SUITE_P(
    Dates, CurrentMatchdayTest,
    ::testing::Values(
        MatchdayCase{"LastGameFiveDaysBackNextInThree",
                     kSaturday,
                     {{1, 2007, 5, L"2007-3-12 15:30:00"}, {1, 2007, 6, L"2007-3-20 15:30:00"}},
                     6},
        MatchdayCase{
            "GameLaterTodayIsAComingGame", kSaturday, {{1, 2007, 7, L"2007-3-17 15:30:00"}}, 7},
        MatchdayCase{"RecentGameBeatsGameLaterToday",
                     kSaturday,
                     {{1, 2007, 7, L"2007-3-17 15:30:00"}, {1, 2007, 6, L"2007-3-15 20:00:00"}},
                     6},
        MatchdayCase{"MidnightTodayIsTheLatestRecentGame",
                     kSaturday,
                     {{1, 2007, 7, L"2007-3-16 18:00:00"},
                      {1, 2007, 8, L"2007-03-17 00:00:00"},
                      {1, 2007, 9, L"2007-3-18"}},
                     8},
        MatchdayCase{"MidnightFourDaysBackIsRecent",
                     kSaturday,
                     {{1, 2007, 4, L"2007-3-13"}, {1, 2007, 5, L"2007-3-20"}},
                     4},
        MatchdayCase{"JustBeforeFourDaysBackIsNot",
                     kSaturday,
                     {{1, 2007, 4, L"2007-3-12 23:59:59"}, {1, 2007, 5, L"2007-3-20"}},
                     5},
        MatchdayCase{"LatestOfSeveralRecentGames",
                     kSaturday,
                     {{1, 2007, 3, L"2007-3-14"},
                      {1, 2007, 4, L"2007-3-16 12:00:00"},
                      {1, 2007, 2, L"2007-3-13 12:00:00"}},
                     4},
        MatchdayCase{"EarliestOfSeveralComingGames",
                     kSaturday,
                     {{1, 2007, 9, L"2007-4-1"},
                      {1, 2007, 8, L"2007-3-24 15:30:00"},
                      {1, 2007, 10, L"2007-4-8"}},
                     8},
        MatchdayCase{
            "MidnightSixtyDaysAheadIsComing", kSaturday, {{1, 2007, 12, L"2007-5-16"}}, 12},
        MatchdayCase{
            "LaterThanSixtyDaysAheadIsNot", kSaturday, {{1, 2007, 12, L"2007-5-16 12:00:00"}}, 1},
        MatchdayCase{"NoGameInTheWindow",
                     kSaturday,
                     {{1, 2007, 2, L"2007-1-1"}, {1, 2007, 30, L"2007-8-1"}},
                     1},
        MatchdayCase{
            "OtherLeaguesAndSeasonsDoNotCount",
            kSaturday,
            {{2, 2007, 5, L"2007-3-16"}, {1, 2006, 6, L"2007-3-16"}, {1, 2007, 9, L"2007-4-10"}},
            9},
        // Dates compare as times, not as texts: "2007-3-8" sorts after "2007-3-10" as text.
        MatchdayCase{"SingleDigitDaysCompareAsDates",
                     At(2007, 3, 10, 9),
                     {{1, 2007, 5, L"2007-3-8 20:00:00"}, {1, 2007, 6, L"2007-3-12"}},
                     5},
        MatchdayCase{"LeadingZerosCompareAsDates",
                     kSaturday,
                     {{1, 2007, 6, L"2007-03-09 15:30:00"}, {1, 2007, 7, L"2007-03-16 15:30:00"}},
                     7},
        MatchdayCase{"FourDaysBackAcrossTheMonth",
                     At(2007, 3, 2, 12),
                     {{1, 2007, 3, L"2007-2-26 18:00:00"}, {1, 2007, 4, L"2007-3-5"}},
                     3},
        MatchdayCase{"FiveDaysBackAcrossTheMonth",
                     At(2007, 3, 2, 12),
                     {{1, 2007, 3, L"2007-2-25 18:00:00"}, {1, 2007, 4, L"2007-3-5"}},
                     4},
        MatchdayCase{
            "AcrossTheYear", At(2008, 1, 2, 12), {{1, 2007, 17, L"2007-12-30 15:00:00"}}, 17},
        // A season whose games all lie before today is over: it stays on its last matchday.
        MatchdayCase{"SeasonOverIsOnItsLastMatchday",
                     kSaturday,
                     {{1, 2007, 33, L"2007-2-3 15:30:00"},
                      {1, 2007, 34, L"2007-2-10 15:30:00"},
                      {1, 2007, 1, L"2006-8-12 15:30:00"}},
                     34},
        MatchdayCase{"LastMatchdayByNumberNotByDate",
                     kSaturday,
                     {{1, 2007, 34, L"2007-2-10"}, {1, 2007, 20, L"2007-3-1 20:00:00"}},
                     34},
        MatchdayCase{"SeasonOverWhileTheNextIsFarAhead",
                     kSaturday,
                     {{1, 2007, 34, L"2007-2-10"}, {1, 2008, 1, L"2007-8-1"}},
                     34},
        MatchdayCase{"GameLaterThanTheWindowKeepsTheSeasonOpen",
                     kSaturday,
                     {{1, 2007, 34, L"2007-2-10"}, {1, 2007, 20, L"2007-6-1"}},
                     1}),
    CaseName<MatchdayCase>);

// The season is numbered by the year it ends in; today is 1 June 2026, so 60 days ahead is
// 31 July.
const SYSTEMTIME kJuneFirst = At(2026, 6, 1, 12);

// The season has no argument to fix it, so the games of a case may spread over several seasons and
// leagues.
struct SeasonCase {
  const char* name;
  std::vector<Game> games;
  int expected;  // for league 1
};

void PrintTo(const SeasonCase& c, std::ostream* out) {
  *out << c.name;
}

class CurrentSeasonTest : public LookupTest, public ::testing::WithParamInterface<SeasonCase> {};

TEST_P(CurrentSeasonTest, IsTheLatestBegunWithinSixtyDays) {
  // Takes the place of the March 2007 time from SetUp, under which the games of 2025 and later
  // would all lie far ahead.
  platform::SetFixedLocalTime(kJuneFirst);
  for (const Game& game : GetParam().games)
    AddGame(game);
  EXPECT_EQ(CurrentSeason(ProcessDatabase(), 1), GetParam().expected);
}

// The 60th day counts to its end: 29 days left in June and 31 in July reach 31 July, and a game at
// 20:30 that evening still begins its season. This differs from the matchday window, which closes
// at midnight as its 60th day starts. Among begun seasons the highest number wins, whatever the
// order of the rows; if none has begun, the lowest is taken, and a league without games gives
// 2007.
INSTANTIATE_TEST_SUITE_P(
    Dates, CurrentSeasonTest,
    ::testing::Values(
        SeasonCase{"NoGames", {}, 2007},
        SeasonCase{"OnlyOtherLeaguesHaveGames", {{2, 2026, 1, L"2025-8-22"}}, 2007},
        SeasonCase{"OneSeasonLongAgo", {{1, 2007, 1, L"2006-8-11 20:30:00"}}, 2007},
        SeasonCase{"NextSeasonExactlySixtyDaysAhead",
                   {{1, 2026, 34, L"2026-5-16 15:30:00"}, {1, 2027, 1, L"2026-7-31 20:30:00"}},
                   2027},
        SeasonCase{"NextSeasonSixtyOneDaysAhead",
                   {{1, 2026, 34, L"2026-5-16 15:30:00"}, {1, 2027, 1, L"2026-8-1"}},
                   2026},
        SeasonCase{"AllGamesLaterGiveTheFirstSeason",
                   {{1, 2028, 1, L"2027-8-20"}, {1, 2027, 1, L"2026-8-21 20:30:00"}},
                   2027},
        SeasonCase{
            "LatestOfTheBegunSeasons",
            {{1, 2026, 1, L"2025-8-22"}, {1, 2007, 1, L"2006-8-11"}, {1, 2025, 1, L"2024-8-23"}},
            2026},
        SeasonCase{"AnotherLeaguesNextSeasonDoesNotCount",
                   {{1, 2026, 34, L"2026-5-16"}, {2, 2027, 1, L"2026-6-2"}},
                   2026}),
    CaseName<SeasonCase>);

// The team's side is kept apart from the game because the lookup has to find the team both as host
// and as guest.
struct TeamGame {
  Game game;
  bool home;  // team 5 at home, else away
};

struct TeamLeagueCase {
  const char* name;
  std::vector<TeamGame> games;
  int expected;  // for team 5
};

void PrintTo(const TeamLeagueCase& c, std::ostream* out) {
  *out << c.name;
}

class LeagueOfTeamTest : public LookupTest, public ::testing::WithParamInterface<TeamLeagueCase> {};

TEST_P(LeagueOfTeamTest, IsTheLeagueOfTheTeamsLatestBegunSeason) {
  platform::SetFixedLocalTime(kJuneFirst);
  // Season 2027 with a game four days ahead would beat most of the cases below, so a lookup that
  // forgot to filter by team would answer 9.
  AddGame({9, 2027, 1, L"2026-6-5"}, 6, 7);  // other teams never count
  // Team 6 is always the opponent, so it shares every league and season with team 5 and cannot
  // tell the two apart; the game above is what does.
  for (const TeamGame& g : GetParam().games)
    AddGame(g.game, g.home ? 5 : 6, g.home ? 6 : 5);
  EXPECT_EQ(LeagueOfTeam(ProcessDatabase(), 5), GetParam().expected);
}

// The season is chosen first, by the same 60 days as above, and the league follows from it. A team
// promoted from league 2 moves to league 1 once a game on 31 July is in reach, while one on 1
// August leaves it where it was. Two leagues in the chosen season give the lower id, and no games
// give 0.
INSTANTIATE_TEST_SUITE_P(
    Dates, LeagueOfTeamTest,
    ::testing::Values(
        TeamLeagueCase{"NoGames", {}, 0},
        TeamLeagueCase{"AwayGamesCount", {{{3, 2007, 1, L"2006-8-11"}, false}}, 3},
        TeamLeagueCase{"PromotedForTheSeasonAboutToBegin",
                       {{{2, 2026, 34, L"2026-5-17"}, true}, {{1, 2027, 1, L"2026-7-31"}, false}},
                       1},
        TeamLeagueCase{"RelegatedButTheNextSeasonIsFarAhead",
                       {{{1, 2026, 34, L"2026-5-16"}, true}, {{2, 2027, 1, L"2026-8-1"}, true}},
                       1},
        TeamLeagueCase{"AllGamesLaterGiveTheFirstSeason",
                       {{{1, 2028, 1, L"2027-8-20"}, true}, {{2, 2027, 1, L"2026-8-21"}, false}},
                       2},
        TeamLeagueCase{"LowestLeagueOfTheSeason",
                       {{{4, 2026, 1, L"2025-9-1"}, true}, {{1, 2026, 1, L"2025-8-22"}, false}},
                       1}),
    CaseName<TeamLeagueCase>);

// The matchday with a game and the last one with standings are set apart, so a case can leave any
// gap between them.
struct TableDayCase {
  const char* name;
  bool tablesExist;
  int currentDay;    // a game of that matchday yesterday; 0 for no game at all
  int lastTableDay;  // standings rows of league 1 for matchdays 1 to this
  int expected;
};

void PrintTo(const TableDayCase& c, std::ostream* out) {
  *out << c.name;
}

class CurrentTableDayTest : public LookupTest,
                            public ::testing::WithParamInterface<TableDayCase> {};

TEST_P(CurrentTableDayTest, StepsBackOnceWhenTheCurrentTableIsMissing) {
  const TableDayCase& c = GetParam();
  // SetUp pinned 17 March, so a game on the 16th is recent and makes its matchday the current one.
  // With no game at all the current matchday falls back to 1.
  if (c.currentDay > 0) AddGame({1, 2007, c.currentDay, L"2007-3-16 15:30:00"});
  for (int day = 1; day <= c.lastTableDay; ++day) {
    AddTableRow(1, 2007, day, 1, 1);
  }
  // Rows of another league and another season never count.
  AddTableRow(2, 2007, c.currentDay, 1, 1);
  // These rows stand on the very matchday asked about, so a lookup that ignored league or season
  // would find a table there and not step back.
  AddTableRow(1, 2006, c.currentDay, 1, 1);
  // Dropped only after the inserts above, which need the table. The query then fails, which is not
  // the same as finding no row.
  if (!c.tablesExist) Run({L"DROP TABLE tables"});
  EXPECT_EQ(CurrentTableDay(ProcessDatabase(), 1, 2007), c.expected);
}

// A missing table takes one off the matchday without looking whether the earlier one exists: with
// day 10 current and standings up to day 5 the answer is 9. Without games, day 1 becomes 0. A
// failed query says nothing about the table, so the day stays 10.
INSTANTIATE_TEST_SUITE_P(
    Days, CurrentTableDayTest,
    ::testing::Values(TableDayCase{"TableOfTheCurrentDayMissing", true, 10, 9, 9},
                      TableDayCase{"TableOfTheCurrentDayPresent", true, 10, 10, 10},
                      TableDayCase{"StepsBackOnlyOnce", true, 10, 5, 9},
                      TableDayCase{"FirstDayWithoutTable", true, 0, 0, 0},
                      TableDayCase{"FailedQueryKeepsTheDay", false, 10, 9, 10}),
    CaseName<TableDayCase>);

// A doubled apostrophe inside an SQL literal stands for one, so the second league must read back
// as Ligue 'A'. A NULL name and an unknown id both give an empty text, so a caller cannot tell
// them apart.
TEST_F(LookupTest, NamesOfLeaguesAndTeams) {
  Run({L"INSERT INTO leagues (id, name) VALUES (1, 'Premier Division');",
       L"INSERT INTO leagues (id, name) VALUES (2, 'Ligue ''A''');",
       L"INSERT INTO leagues (id, name) VALUES (3, NULL);",
       L"INSERT INTO teams (id, name, country) VALUES (1, 'North FC', 1);",
       L"INSERT INTO teams (id, name, country) VALUES (2, '\u00dcber S\u00fcd', 1);"});
  EXPECT_EQ(LeagueName(ProcessDatabase(), 1), L"Premier Division");
  EXPECT_EQ(LeagueName(ProcessDatabase(), 2), L"Ligue 'A'");
  EXPECT_EQ(LeagueName(ProcessDatabase(), 3), L"");
  EXPECT_EQ(LeagueName(ProcessDatabase(), 99), L"");
  EXPECT_EQ(LeagueName(ProcessDatabase(), 0), L"");
  EXPECT_EQ(TeamName(ProcessDatabase(), 1), L"North FC");
  EXPECT_EQ(TeamName(ProcessDatabase(), 2), L"\u00dcber S\u00fcd");
  EXPECT_EQ(TeamName(ProcessDatabase(), -1), L"");
  EXPECT_EQ(TeamName(ProcessDatabase(), 99), L"");
}

// Team 5 hosts in league 3 in one season and in league 4 in the other, so the season has to be
// part of the search. Only home games are looked at; without one the answer is 0.
TEST_F(LookupTest, HomeLeagueOfTeam) {
  AddGame({3, 2007, 1, L"2007-3-10"}, 5, 6);
  AddGame({4, 2006, 1, L"2006-3-10"}, 5, 7);
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 5, 2007), 3);
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 5, 2006), 4);
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 5, 2005), 0);
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 6, 2007), 0);  // plays only away
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 9, 2007), 0);
}

// The lookup takes team, matchday and season in that order, and no league. Each row differs from
// the first in just one of matchday or season and has its own position, so a condition left out
// shows up as a wrong number.
TEST_F(LookupTest, TablePosition) {
  AddTableRow(1, 2007, 5, 3, 7);
  AddTableRow(1, 2007, 6, 3, 2);
  AddTableRow(1, 2006, 5, 3, 11);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 3, 5, 2007), 7);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 3, 6, 2007), 2);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 3, 5, 2006), 11);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 5, 3, 2007), 0);  // team and matchday swapped
  EXPECT_EQ(TablePosition(ProcessDatabase(), 3, 7, 2007), 0);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 4, 5, 2007), 0);
}

// Every lookup reads the connection it is handed, never the process's: here the process's
// database holds a league of its own, and then is closed.
TEST_F(LookupTest, EachLookupReadsTheDatabaseItIsGiven) {
  // Team 1 exists in both databases under different names, and the other rows differ in league,
  // season, matchday or position, so an answer from the wrong connection cannot pass for the right
  // one.
  AddGame({1, 2007, 4, L"2007-3-17"}, 1, 2);
  AddTableRow(1, 2007, 4, 1, 9);
  Run({L"INSERT INTO leagues (id, name) VALUES (1, 'Process League');",
       L"INSERT INTO teams (id, name, country) VALUES (1, 'Process FC', 1);"});
  ASSERT_TRUE(CDatabase::Create(folder_.Wide("other.sdf")));
  CDatabase other;
  ASSERT_TRUE(other.Open(folder_.Wide("other.sdf")));
  // Run writes to the process's database, so the second one is filled through its own rowset. Its
  // season is 2006 because 2007 is also the default and would hide a failed lookup.
  const std::vector<std::wstring> statements = {
      program_tables::kGames,
      program_tables::kTables,
      program_tables::kLeagues,
      program_tables::kTeams,
      L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
      L"(1, 5, 2006, 7, 1, 2, '2007-3-16');",
      L"INSERT INTO tables (id, league, season, day, team, position) VALUES "
      L"(1, 5, 2006, 7, 1, 3);",
      L"INSERT INTO leagues (id, name) VALUES (5, 'Other League');",
      L"INSERT INTO teams (id, name, country) VALUES (1, 'Other FC', 1);"};
  for (const std::wstring& sql : statements)
    ASSERT_TRUE(CRowset(other).Execute(sql)) << platform::ToUtf8(sql);

  // The open pass must come first, as the database is not opened again. In the closed pass, a
  // lookup that still used the process's connection would fall back to its default.
  for (const bool processOpen : {true, false}) {
    SCOPED_TRACE(processOpen ? "process database open" : "process database closed");
    if (!processOpen) ProcessDatabase().Close();
    EXPECT_EQ(CurrentSeason(other, 5), 2006);
    // Team 2 is the guest in the only game here, so this also depends on away games being counted.
    EXPECT_EQ(LeagueOfTeam(other, 2), 5);
    EXPECT_EQ(CurrentMatchday(other, 5, 2006), 7);
    EXPECT_EQ(CurrentTableDay(other, 5, 2006), 7);
    EXPECT_EQ(LeagueName(other, 5), L"Other League");
    EXPECT_EQ(TeamName(other, 1), L"Other FC");
    EXPECT_EQ(HomeLeagueOfTeam(other, 1, 2006), 5);
    EXPECT_EQ(TablePosition(other, 1, 7, 2006), 3);
  }
}

TEST(LookupClosedDatabaseTest, EverythingGivesItsDefault) {
  // No fixture prepares this test, so it closes whatever an earlier one may have left open. The
  // clock is not pinned either, since none of these defaults depends on the date.
  ProcessDatabase().Close();
  EXPECT_EQ(CurrentSeason(ProcessDatabase(), 1), 2007);
  EXPECT_EQ(LeagueOfTeam(ProcessDatabase(), 1), 0);
  EXPECT_EQ(CurrentMatchday(ProcessDatabase(), 1, 2007), 1);
  // The matchday falls back to 1 and the failed query for its table leaves it there; an open
  // database with no standings would give 0.
  EXPECT_EQ(CurrentTableDay(ProcessDatabase(), 1, 2007), 1);
  EXPECT_EQ(LeagueName(ProcessDatabase(), 1), L"");
  EXPECT_EQ(TeamName(ProcessDatabase(), 1), L"");
  EXPECT_EQ(HomeLeagueOfTeam(ProcessDatabase(), 1, 2007), 0);
  EXPECT_EQ(TablePosition(ProcessDatabase(), 1, 1, 2007), 0);
}

}  // namespace
