/*
 * Enlarges a database that already holds the LeagueSeason data by copying its 2007 season into new
 * leagues. CopyStatements turns a copy's number into INSERT ... SELECT statements that shift ids
 * and years, and AddLeagueSeasons runs them for one copy after another inside a single
 * transaction. The rows are copied within the database, so none pass through the program.
 */
#include "bench/more_seasons.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <vector>

#include "bench/league_season.h"
#include "data/database.h"
#include "platform/text.h"

namespace {

// Room for each copy's ids above the original's.
constexpr int kRowStep = 100000;
constexpr int kTeamStep = 100;
// Must stay above the 330 matchday rows of LeagueSeason, whose ids the copies are shifted from.
constexpr int kDayStep = 1000;
// Copies are spread over this many seasons, 2007 back to 1998, and then start again at 2007.
constexpr int kYears = 10;

// Copies count from 0 and take the three leagues in turn. Copy 4 has source 1 + 4 % 3 = 2, new
// league 8 and season 2007 - 4 = 2003; its row ids are raised by 500,000 and its team ids by 500,
// so team 21 becomes 521. The row offset fits an int up to copy 21,473.
std::vector<std::wstring> CopyStatements(int copy) {
  const int source = 1 + copy % LeagueSeason::kLeagues;
  const int league = LeagueSeason::kLeagues + 1 + copy;
  const int back = copy % kYears;
  const int rows = (copy + 1) * kRowStep;
  const int teams = (copy + 1) * kTeamStep;
  const int first = LeagueSeason::FirstTeam(source);
  const int last =
      source == LeagueSeason::kLeagues ? first + 99 : LeagueSeason::FirstTeam(source + 1) - 1;
  const int season = LeagueSeason::kSeason;
  // Games, standings and teams must use the same team offset, and goals the same row offset as
  // games, or the copies would point at the wrong rows. Goals need no season in their condition,
  // because LeagueSeason has goals for 2007 only. Players, stadiums and referees are not copied:
  // the new rows go on using the original ids.
  return {
      fmt::format(L"INSERT INTO leagues (id, name) SELECT {}, name || ' {}' FROM leagues WHERE "
                  L"id={}",
                  league, copy, source),
      fmt::format(L"INSERT INTO teams (id, name, country, fname, nname, founded, colors, members, "
                  L"stadium, phone, fax, homepage, mail) SELECT id + {}, name || ' {}', country, "
                  L"fname, nname, founded, colors, members, stadium, phone, fax, homepage, mail "
                  L"FROM teams WHERE id>={} AND id<={}",
                  teams, copy, first, last),
      fmt::format(L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, "
                  L"date, stadium, spectators, referee) SELECT id + {}, {}, season - {}, day, "
                  L"teamh + {}, teamg + {}, result, resultp, dateadd(year,-{},date), stadium, "
                  L"spectators, referee FROM games WHERE league={} AND season={}",
                  rows, league, back, teams, teams, back, source, season),
      fmt::format(L"INSERT INTO goals (id, game, player, minute, goal, league) SELECT id + {}, "
                  L"game + {}, player, minute, goal, {} FROM goals WHERE league={}",
                  rows, rows, league, source),
      fmt::format(L"INSERT INTO tables (id, league, season, day, team, position, dev, games, "
                  L"wins, draws, looses, goals, diff, points) SELECT id + {}, {}, season - {}, "
                  L"day, team + {}, position, dev, games, wins, draws, looses, goals, diff, points "
                  L"FROM tables WHERE league={} AND season={}",
                  rows, league, back, teams, source, season),
      fmt::format(L"INSERT INTO days (id, league, year, day) SELECT id + {}, {}, year - {}, day "
                  L"FROM days WHERE league={} AND year={}",
                  (copy + 1) * kDayStep, league, back, source, season),
  };
}

}  // namespace

bool AddLeagueSeasons(CDatabase& database, int total, std::string& problem) {
  CTransaction transaction(database);
  if (!transaction.Active()) {
    problem = "cannot begin the transaction that adds league-seasons";
    return false;
  }
  CRowset rowset(database);
  // The total includes the leagues already there, so 10 adds 7 copies, and 3 or less adds none and
  // still succeeds.
  for (int copy = 0; copy < total - LeagueSeason::kLeagues; ++copy) {
    for (const std::wstring& statement : CopyStatements(copy)) {
      if (!rowset.Execute(statement)) {
        // Names the statement along with the database's message, as six different ones run per
        // copy. The function leaves without reaching Commit.
        problem = "adding league-seasons failed: " + platform::ToUtf8(rowset.LastError()) + " in " +
                  platform::ToUtf8(statement);
        return false;
      }
    }
  }
  if (!transaction.Commit()) {
    problem = "cannot commit the league-seasons added";
    return false;
  }
  return true;
}
