// Test fixture for the pages of leagues with several seasons: the page fixture with today pinned
// to Friday 2026-12-18 at noon, and the tables leagues, teams, games, tables and days holding:
//
// League 1 "Premier":
// - 2025/26 (season 2026), over: matchday 1 (Northtown 2:1 Southby) and matchday 2
//   (Southby 0:0 Northtown, in May), standings after both;
// - 2026/27 (season 2027), under way: matchday 1 in August (Northtown 1:0 Eastham), matchday 2
//   two days ago (Eastham 2:2 Southby, the current one), matchday 3 in January without a result;
//   standings after matchdays 1 and 2;
// - 2027/28 (season 2028), not begun: matchday 1 in August 2027, more than 60 days ahead.
// League 2 "Championship", 2025/26 only: Eastham and Westfield on matchdays 1 and 2, standings
// after both. Eastham came up from it into league 1 for 2026/27.
//
// kRelegatedTeam adds Lowtown (team 5) to league 1's 2025/26, third after matchday 1 and second
// after matchday 2 (9 May), and to none of the later seasons: it went down to a league the
// database does not hold. kNewSeasonStandings adds the standings after matchday 1 of 2027/28.
#pragma once

#include <string>
#include <vector>

#include "testing/pinned_today.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"

class SeasonsPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    sltest::PinToday(2026, 12, 18);
    Run(kSchema);
    Run(kData);
  }

  static inline const std::vector<std::wstring> kRelegatedTeam = {
      L"INSERT INTO teams (id, name) VALUES (5, 'Lowtown');",
      L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) VALUES "
      L"(20, 1, 2026, 1, 5, 2, '0:1', '0:0', '2025-08-30 15:30:00'), "
      L"(21, 1, 2026, 2, 1, 5, '3:0', '1:0', '2026-05-09 15:30:00');",
      L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
      L"looses, goals, diff, points) VALUES "
      L"(20, 1, 2026, 1, 5, 3, 0, 1, 0, 0, 1, '0:1', -1, 0), "
      L"(21, 1, 2026, 2, 5, 2, 1, 2, 0, 0, 2, '0:4', -4, 0);",
  };

  static inline const std::vector<std::wstring> kNewSeasonStandings = {
      L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
      L"looses, goals, diff, points) VALUES "
      L"(30, 1, 2028, 1, 2, 1, 0, 0, 0, 0, 0, '0:0', 0, 0), "
      L"(31, 1, 2028, 1, 3, 2, 0, 0, 0, 0, 0, '0:0', 0, 0);",
  };

  static inline const std::vector<std::wstring> kSchema = {
      program_tables::kLeagues, program_tables::kTeams, program_tables::kGames,
      program_tables::kTables,  program_tables::kDays,
  };

  static inline const std::vector<std::wstring> kData = {
      L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
      L"INSERT INTO teams (id, name) VALUES (1, 'Northtown'), (2, 'Southby'), (3, 'Eastham'), "
      L"(4, 'Westfield');",
      L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date) VALUES "
      L"(1, 1, 2026, 1, 1, 2, '2:1', '1:0', '2025-08-23 15:30:00'), "
      L"(2, 1, 2026, 2, 2, 1, '0:0', '0:0', '2026-05-16 15:30:00'), "
      L"(3, 2, 2026, 1, 3, 4, '3:0', '1:0', '2025-08-24 13:30:00'), "
      L"(4, 2, 2026, 2, 4, 3, '1:1', '0:1', '2026-05-17 13:30:00'), "
      L"(5, 1, 2027, 1, 1, 3, '1:0', '0:0', '2026-08-22 15:30:00'), "
      L"(6, 1, 2027, 2, 3, 2, '2:2', '1:1', '2026-12-16 20:30:00'), "
      L"(7, 1, 2027, 3, 2, 1, NULL, NULL, '2027-01-16 15:30:00'), "
      L"(8, 1, 2028, 1, 2, 3, NULL, NULL, '2027-08-14 15:30:00');",
      L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, draws, "
      L"looses, goals, diff, points) VALUES "
      L"(1, 1, 2026, 1, 1, 1, 0, 1, 1, 0, 0, '2:1', 1, 3), "
      L"(2, 1, 2026, 1, 2, 2, 0, 1, 0, 0, 1, '1:2', -1, 0), "
      L"(3, 1, 2026, 2, 1, 1, 0, 2, 1, 1, 0, '2:1', 1, 4), "
      L"(4, 1, 2026, 2, 2, 2, 0, 2, 0, 1, 1, '1:2', -1, 1), "
      L"(5, 2, 2026, 1, 3, 1, 0, 1, 1, 0, 0, '3:0', 3, 3), "
      L"(6, 2, 2026, 1, 4, 2, 0, 1, 0, 0, 1, '0:3', -3, 0), "
      L"(7, 2, 2026, 2, 3, 1, 0, 2, 1, 1, 0, '4:1', 3, 4), "
      L"(8, 2, 2026, 2, 4, 2, 0, 2, 0, 1, 1, '1:4', -3, 1), "
      L"(9, 1, 2027, 1, 1, 1, 0, 1, 1, 0, 0, '1:0', 1, 3), "
      L"(10, 1, 2027, 1, 2, 2, 0, 0, 0, 0, 0, '0:0', 0, 0), "
      L"(11, 1, 2027, 1, 3, 3, 0, 1, 0, 0, 1, '0:1', -1, 0), "
      L"(12, 1, 2027, 2, 1, 1, 0, 1, 1, 0, 0, '1:0', 1, 3), "
      L"(13, 1, 2027, 2, 3, 2, 0, 2, 0, 1, 1, '2:3', -1, 1), "
      L"(14, 1, 2027, 2, 2, 3, 0, 1, 0, 1, 0, '2:2', 0, 1);",
      L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2026, 1), (2, 1, 2026, 2), "
      L"(3, 1, 2027, 1), (4, 1, 2027, 2), (5, 1, 2027, 3), (6, 1, 2028, 1), (7, 2, 2026, 1), "
      L"(8, 2, 2026, 2);",
  };
};
