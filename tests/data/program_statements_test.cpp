// Every statement the program's pages, settings and update send to the database, run as they
// stand on tables created the way an update creates them. Each case checks what the page then
// reads from the result, so a statement that runs but means something else fails too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"

namespace {

class ProgramStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CDatabase::Create(folder_.Wide("maindb.sdf")));
    ASSERT_TRUE(db_.Open(folder_.Wide("maindb.sdf")));
    const std::vector<std::wstring> schema = {
        program_tables::kLeagues,
        program_tables::kCountries,
        program_tables::kPlayers,
        program_tables::kReferees,
        program_tables::kTeams,
        program_tables::kStadiums,
        program_tables::kGames,
        program_tables::kGoals,
        program_tables::kTables,
        program_tables::kDays,
        program_tables::kLanguages,
        program_tables::kSelectedLeagues,
        L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
        L"INSERT INTO countries (id, name) VALUES (1, 'England'), (2, 'Germany');",
        L"INSERT INTO players (id, name) VALUES (1, 'Ada Striker'), (2, 'Bo Winger');",
        L"INSERT INTO referees (id, name) VALUES (1, 'R. Whistle');",
        L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES (1, "
        L"'North Park', 1, "
        L"'Northtown', 30000, 1905, ''), (2, 'South Ground', 1, 'Southby', 12000, 1921, NULL), (3, "
        L"'Waldstadion', "
        L"2, 'Waldheim', 40000, 1925, NULL);",
        L"INSERT INTO teams (id, name, country, fname, nname, founded, colors, members, stadium, "
        L"phone, fax, "
        L"homepage, mail) VALUES (1, 'Northtown', 1, 'Northtown FC', 'The North', '1905-05-01', "
        L"'red', 1200, 1, "
        L"'1', '2', 'http://n.example', 'n@example'), (2, 'Southby', 1, 'Southby United', "
        L"'Saints', "
        L"'1899-3-7', 'blue', 800, 2, '', '', '', ''), (3, 'Eastham', 1, 'Eastham Town', '', NULL, "
        L"'', 0, 2, '', "
        L"'', '', '');",
        L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date, "
        L"stadium, spectators, "
        L"referee) VALUES (1, 1, 2007, 1, 1, 2, '2:1', '1:0', '2006-08-19 15:00:00', 1, 25000, 1), "
        L"(2, 1, 2007, "
        L"1, 3, 1, '0:0', '', '2006-8-20', 2, 9000, 1), (3, 1, 2007, 2, 2, 3, '-:-', '', "
        L"'2006-08-26 15:00', 2, "
        L"0, 1), (4, 2, 2007, 1, 2, 1, '1:1', '', '2006-8-19', 2, 100, 1);",
        L"INSERT INTO goals (id, game, player, minute, goal, league) VALUES (1, 1, 1, 10, '1:0', "
        L"1), (2, 1, 2, "
        L"55, '1:1', 1), (3, 1, 1, 80, '2:1', 1);",
        L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
        L"looses, goals, "
        L"diff, points) VALUES (1, 1, 2007, 1, 1, 1, 0, 1, 1, 0, 0, '2:1', 1, 3), (2, 1, 2007, 1, "
        L"3, 2, 0, 1, 0, "
        L"1, 0, '0:0', 0, 1), (3, 1, 2007, 1, 2, 3, 0, 1, 0, 0, 1, '1:2', -1, 0), (4, 1, 2007, 2, "
        L"1, 2, -1, 2, 1, "
        L"1, 0, '2:1', 1, 4);",
        L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 2), (2, 1, 2007, 1), (3, 2, "
        L"2007, 1);",
        L"INSERT INTO languages (id, keyword, name) VALUES (1, 'german', 'Deutsch'), (2, "
        L"'english', 'English');",
        L"INSERT INTO selectedleagues (league,selected) VALUES (2,1);",
        L"INSERT INTO selectedleagues (league,selected) VALUES (1,1);",
    };
    CRowset rs(db_);
    for (const auto& sql : schema)
      ASSERT_TRUE(rs.Execute(sql)) << platform::ToUtf8(sql);
  }

  TempFolder folder_;
  CDatabase db_;
};

TEST_F(ProgramStatementsTest, PageStatementsRunAndReadAsThePagesExpect) {
  struct Case {
    std::wstring statement;
    std::wstring column;               // read from every row
    std::vector<std::wstring> values;  // what the page reads
  };
  const std::vector<Case> cases = {
      // Menu bar, settings, goal scorers and teams lists.
      {L"SELECT id, name FROM leagues ORDER BY name ASC", L"name", {L"Championship", L"Premier"}},
      {L"SELECT leagues.id, leagues.name FROM leagues ORDER BY leagues.name ASC",
       L"id",
       {L"2", L"1"}},
      {L"SELECT id, name FROM teams ORDER BY name ASC",
       L"name",
       {L"Eastham", L"Northtown", L"Southby"}},
      {L"SELECT keyword, name FROM languages ORDER BY name ASC",
       L"keyword",
       {L"german", L"english"}},
      {L"SELECT leagues.id, leagues.name FROM leagues, selectedleagues WHERE "
       L"leagues.id=selectedleagues.league AND "
       L"selectedleagues.selected=1 ORDER BY leagues.name ASC",
       L"name",
       {L"Championship", L"Premier"}},
      {L"SELECT COUNT(id) AS ngoals, player FROM goals WHERE league=1 GROUP BY player ORDER BY "
       L"ngoals DESC",
       L"player",
       {L"1", L"2"}},
      {L"SELECT name FROM players WHERE id=2", L"name", {L"Bo Winger"}},
      // Overview, table and league pages.
      {L"SELECT name AS team, team AS teamid, position, dev, games, wins, draws, looses, goals, "
       L"diff, points FROM "
       L"tables, teams WHERE teams.id = tables.team AND league=1 AND season=2007 AND day=1 ORDER "
       L"BY position ASC",
       L"team",
       {L"Northtown", L"Eastham", L"Southby"}},
      {L"SELECT name AS team, team AS teamid, position, dev, games, points FROM tables, teams "
       L"WHERE teams.id = "
       L"tables.team AND league=1 AND season=2007 AND day=1 AND position<6 ORDER BY position ASC",
       L"goals",
       {L"<null>", L"<null>", L"<null>"}},  // not selected: the page must not find it
      {L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
       L"result, resultp FROM "
       L"games WHERE league=1 AND season=2007 AND day=1 ORDER BY date ASC",
       L"day",
       {L"19", L"20"}},
      {L"SELECT day FROM days WHERE league=1 AND year=2007 ORDER BY day ASC", L"day", {L"1", L"2"}},
      // The seasons line of the league page: each season once.
      {L"SELECT DISTINCT year FROM days WHERE league=1 ORDER BY year ASC", L"year", {L"2007"}},
      // Current season: the latest begun by 60 days after today (before midnight of the 61st
      // day), else the first; no row reads as NULL.
      {L"SELECT MAX(season) AS season FROM games WHERE league=1 AND "
       L"date<dateadd(day,61,'2006-6-20')",
       L"season",
       {L"2007"}},
      {L"SELECT MAX(season) AS season FROM games WHERE league=1 AND "
       L"date<dateadd(day,61,'2006-6-19')",
       L"season",
       {L""}},
      {L"SELECT MIN(season) AS season FROM games WHERE league=1", L"season", {L"2007"}},
      // The league of a team's pages: its games at home or away, latest season first.
      {L"SELECT league FROM games WHERE (teamh=2 OR teamg=2) AND date<dateadd(day,61,'2006-9-1') "
       L"ORDER BY season DESC, league ASC",
       L"league",
       {L"1", L"1", L"2"}},
      {L"SELECT league FROM games WHERE (teamh=2 OR teamg=2) ORDER BY season ASC, league ASC",
       L"league",
       {L"1", L"1", L"2"}},
      // A season over: no game from today on, and its highest matchday.
      {L"SELECT COUNT(id) AS later FROM games WHERE league=1 AND season=2007 AND "
       L"date>='2006-8-20'",
       L"later",
       {L"2"}},
      {L"SELECT MAX(day) AS day FROM games WHERE league=1 AND season=2007", L"day", {L"2"}},
      {L"SELECT name FROM teams WHERE id=3", L"name", {L"Eastham"}},
      // Game page.
      {L"SELECT league, season, day, teamh, teamg, result, resultp, date, stadium, spectators, "
       L"referee FROM games "
       L"WHERE id=1",
       L"resultp",
       {L"1:0"}},
      {L"SELECT name FROM leagues WHERE id=1", L"name", {L"Premier"}},
      {L"SELECT name FROM stadiums WHERE id=2", L"name", {L"South Ground"}},
      {L"SELECT name FROM referees WHERE id=1", L"name", {L"R. Whistle"}},
      {L"SELECT players.name AS playername, minute, goal FROM goals, players WHERE game=1 AND "
       L"players.id=goals.player ORDER BY minute ASC",
       L"playername",
       {L"Ada Striker", L"Bo Winger", L"Ada Striker"}},
      // My team page: games from a month before to a month after today, midnight included.
      {L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
       L"result, resultp FROM "
       L"games WHERE date>=dateadd(month,-1,'2006-9-20') AND date<=dateadd(month,1,'2006-9-20') "
       L"AND (teamh=1 OR "
       L"teamg=1) ORDER BY date ASC",
       L"id",
       {L"2"}},
      {L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
       L"result, resultp FROM "
       L"games WHERE date>=dateadd(month,-1,'2006-9-19') AND date<=dateadd(month,1,'2006-9-19') "
       L"AND (teamh=1 OR "
       L"teamg=1) ORDER BY date ASC",
       L"id",
       {L"4", L"1", L"2"}},
      // Teams, team, graph, stadiums and stadium pages.
      {L"SELECT teams.id, teams.name, teams.stadium, stadiums.name AS stadiumname FROM teams, "
       L"stadiums, tables "
       L"WHERE teams.id=tables.team AND tables.league=1 AND tables.season=2007 AND tables.day=1 "
       L"AND "
       L"stadiums.id=teams.stadium ORDER BY teams.name ASC",
       L"stadiumname",
       {L"South Ground", L"North Park", L"South Ground"}},
      {L"SELECT teams.id, teams.name, teams.stadium, stadiums.name AS stadiumname FROM teams, "
       L"stadiums WHERE "
       L"stadiums.id=teams.stadium ORDER BY teams.name ASC",
       L"name",
       {L"Eastham", L"Northtown", L"Southby"}},
      {L"SELECT teams.name, countries.name AS countryname, fname, nname, founded, colors, members, "
       L"teams.stadium AS "
       L"stadiumid, stadiums.name AS stadiumname, phone, fax, homepage, mail FROM teams, "
       L"countries, stadiums WHERE "
       L"countries.id=teams.country AND stadiums.id=teams.stadium AND teams.id=1",
       L"name",
       {L"Northtown"}},
      {L"SELECT league FROM tables WHERE season=2007 AND team=1", L"league", {L"1", L"1"}},
      {L"SELECT COUNT(id) AS numberofteams FROM tables WHERE league=1 AND season=2007 AND day=1",
       L"numberofteams",
       {L"3"}},
      {L"SELECT COUNT(id) AS numberofdays FROM tables WHERE league=1 AND season=2007 AND team=1",
       L"numberofdays",
       {L"2"}},
      {L"SELECT day, position FROM tables WHERE season=2007 AND team=1", L"position", {L"1", L"2"}},
      {L"SELECT id, name FROM countries ORDER BY name ASC", L"name", {L"England", L"Germany"}},
      {L"SELECT id, name, city FROM stadiums WHERE country=1 ORDER BY name ASC",
       L"city",
       {L"Northtown", L"Southby"}},
      {L"SELECT id, name, city FROM stadiums ORDER BY name ASC", L"id", {L"1", L"2", L"3"}},
      {L"SELECT stadiums.name, countries.name AS countryname, city, capacity, build, website FROM "
       L"stadiums, "
       L"countries WHERE countries.id=stadiums.country AND stadiums.id=3",
       L"countryname",
       {L"Germany"}},
      // League selection and the update.
      {L"SELECT selected FROM selectedleagues WHERE league=2 AND selected=1", L"selected", {L"1"}},
      {L"SELECT league FROM selectedleagues WHERE league=1", L"league", {L"1"}},
      {L"SELECT league FROM selectedleagues WHERE selected=1 ORDER BY league ASC",
       L"league",
       {L"1", L"2"}},
      {L"SELECT * FROM teams WHERE id=0;", L"name", {}},
      {L"SELECT id FROM teams WHERE id=2", L"id", {L"2"}},
  };
  for (const auto& c : cases) {
    CRowset rs(db_);
    ASSERT_TRUE(rs.Execute(c.statement)) << platform::ToUtf8(c.statement);
    EXPECT_EQ(rs.RowCount(), c.values.size()) << platform::ToUtf8(c.statement);
    std::vector<std::wstring> values;
    rs.ForEachRow([&] {
      const wchar_t* text = rs.TextOf(c.column);
      values.push_back(text == nullptr ? L"<null>" : text);
    });
    EXPECT_EQ(values, c.values) << platform::ToUtf8(c.statement);
  }
}

TEST_F(ProgramStatementsTest, WritingStatementsChangeWhatTheyShould) {
  CRowset rs(db_);
  const std::vector<std::wstring> writes = {
      L"UPDATE games SET result='3:2' WHERE id=3",
      L"SELECT league FROM selectedleagues WHERE id=0",  // the probe, expected to fail
      program_tables::kSelectedLeagues,                  // fails: already there
      L"UPDATE selectedleagues SET selected=0;",
      L"UPDATE selectedleagues SET selected=1 WHERE league=2",
      L"INSERT INTO selectedleagues (league,selected) VALUES (3,1);",
      L"DELETE FROM teams WHERE id=3",
      L"INSERT INTO teams (id, name, founded) VALUES (7, 'Club \"North\", 1905', '1905-05-01');",
  };
  const std::vector<bool> expected = {true, false, false, true, true, true, true, true};
  for (size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ(rs.Execute(writes[i]), expected[i]) << platform::ToUtf8(writes[i]);

  ASSERT_TRUE(rs.Execute(L"SELECT result FROM games WHERE id=3"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"result"), L"3:2");
  ASSERT_TRUE(
      rs.Execute(L"SELECT league FROM selectedleagues WHERE selected=1 ORDER BY league ASC"));
  EXPECT_EQ(rs.RowCount(), 2u);
  ASSERT_TRUE(rs.Execute(L"SELECT name, founded FROM teams WHERE id=7"));
  ASSERT_EQ(rs.FirstRow(), S_OK);
  EXPECT_STREQ(rs.TextOf(L"name"), L"Club \"North\", 1905");
  DBTIMESTAMP founded;
  ASSERT_TRUE(rs.TimestampOf(L"founded", founded));
  EXPECT_EQ(founded.year, 1905);
  ASSERT_TRUE(rs.Execute(L"SELECT id FROM teams WHERE id=3"));
  EXPECT_EQ(rs.RowCount(), 0u);
}

}  // namespace
