// The cost of the database layer against SQLite itself, on the statements the pages and the
// update run most: the standings of one matchday (a join, one matchday of 18 teams out of a
// season's 612 standings rows), the current-matchday lookup with its date arithmetic, and the
// update's one-row INSERT. Each CRowset case has a twin that sends the same statement, already
// in SQLite's dialect, straight to SQLite and steps through its rows, so the ratio is what the
// dialect translation and the whole-result copy add.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "data/database.h"
#include "data/sql_dialect.h"

namespace {

constexpr int kTeams = 18;
constexpr int kDays = 34;

std::wstring Number(int n) {
  return std::to_wstring(n);
}

// A season of one league: teams, games on consecutive weekends and standings after each day.
class Season {
 public:
  Season() {
    path_ = (std::filesystem::temp_directory_path() /
             ("scorelane-bench-" + std::to_string(::getpid()) + ".sdf"));
    std::filesystem::remove(path_);
    CDatabase::Create(path_.wstring());
    db_.Open(path_.wstring());
    CRowset rs(db_);
    rs.Execute(L"CREATE TABLE teams ( id integer, name nvarchar(40))");
    rs.Execute(
        L"CREATE TABLE games ( id integer, league integer, season integer, day integer, teamh "
        L"integer, "
        L"teamg integer, result nvarchar(10), date datetime)");
    rs.Execute(
        L"CREATE TABLE tables ( id integer, league integer, season integer, day integer, team "
        L"integer, "
        L"position integer, dev integer, games integer, wins integer, draws integer, looses "
        L"integer, goals "
        L"nvarchar(10), diff integer, points integer)");
    rs.Execute(L"BEGIN");
    for (int t = 1; t <= kTeams; ++t)
      rs.Execute(L"INSERT INTO teams (id, name) VALUES (" + Number(t) + L", 'Team " + Number(t) +
                 L"')");
    int game = 0;
    int row = 0;
    for (int day = 1; day <= kDays; ++day) {
      const std::wstring date =
          L"'2006-" + Number(8 + (day * 7) / 30) + L"-" + Number(1 + (day * 7) % 28) + L" 15:30'";
      for (int g = 0; g < kTeams / 2; ++g) {
        rs.Execute(
            L"INSERT INTO games (id, league, season, day, teamh, teamg, result, date) VALUES (" +
            Number(++game) + L", 1, 2007, " + Number(day) + L", " + Number(g + 1) + L", " +
            Number(kTeams - g) + L", '1:0', " + date + L")");
      }
      for (int t = 1; t <= kTeams; ++t) {
        rs.Execute(
            L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, "
            L"draws, looses, "
            L"goals, diff, points) VALUES (" +
            Number(++row) + L", 1, 2007, " + Number(day) + L", " + Number(t) + L", " + Number(t) +
            L", 0, " + Number(day) + L", 1, 1, 1, '10:9', 1, 4)");
      }
    }
    rs.Execute(L"COMMIT");
  }
  ~Season() {
    db_.Close();
    std::filesystem::remove(path_);
    std::filesystem::remove(path_.string() + "-wal");
    std::filesystem::remove(path_.string() + "-shm");
  }
  CDatabase& Db() { return db_; }

 private:
  std::filesystem::path path_;
  CDatabase db_;
};

Season& TheSeason() {
  static Season season;
  return season;
}

const std::wstring kStandings =
    L"SELECT name AS team, team AS teamid, position, dev, games, wins, draws, looses, goals, diff, "
    L"points FROM "
    L"tables, teams WHERE teams.id = tables.team AND league=1 AND season=2007 AND day=17 ORDER BY "
    L"position ASC";
const std::wstring kCurrentMatchday =
    L"SELECT day FROM games WHERE league=1 AND season=2007 AND date>=dateadd(day,-4,'2006-11-20') "
    L"AND date "
    L"<='2006-11-20' ORDER BY date DESC";

void RowsetQuery(benchmark::State& state, const std::wstring& sql) {
  CRowset rs(TheSeason().Db());
  for (auto _ : state) {
    rs.Execute(sql);
    int rows = 0;
    rs.ForEachRow([&] { ++rows; });
    benchmark::DoNotOptimize(rows);
  }
}

void SqliteQuery(benchmark::State& state, const std::wstring& sql) {
  sqldialect::Translation translation;
  sqldialect::TranslateStatement(sql, translation);
  sqlite3* db = TheSeason().Db().Handle();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, translation.sql.c_str(), -1, &stmt, nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
      ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(rows);
  }
}

void BM_StandingsThroughRowset(benchmark::State& state) {
  RowsetQuery(state, kStandings);
}
void BM_StandingsThroughSqlite(benchmark::State& state) {
  SqliteQuery(state, kStandings);
}
void BM_CurrentMatchdayThroughRowset(benchmark::State& state) {
  RowsetQuery(state, kCurrentMatchday);
}
void BM_CurrentMatchdayThroughSqlite(benchmark::State& state) {
  SqliteQuery(state, kCurrentMatchday);
}

// The update's pattern: one statement per row, each durable on its own.
void BM_InsertThroughRowset(benchmark::State& state) {
  CRowset rs(TheSeason().Db());
  int id = 1000000;
  for (auto _ : state) {
    rs.Execute(L"INSERT INTO teams (id, name) VALUES (" + Number(++id) +
               L", 'Club \"North\", 1905')");
  }
}

void BM_InsertThroughSqlite(benchmark::State& state) {
  sqlite3* db = TheSeason().Db().Handle();
  int id = 2000000;
  for (auto _ : state) {
    const std::string sql = "INSERT INTO teams (id, name) VALUES (" + std::to_string(++id) +
                            ", 'Club \"North\", 1905')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
}

BENCHMARK(BM_StandingsThroughRowset);
BENCHMARK(BM_StandingsThroughSqlite);
BENCHMARK(BM_CurrentMatchdayThroughRowset);
BENCHMARK(BM_CurrentMatchdayThroughSqlite);
BENCHMARK(BM_InsertThroughRowset);
BENCHMARK(BM_InsertThroughSqlite);

}  // namespace

BENCHMARK_MAIN();
