// What a saved result costs with the standings that follow it, against the save alone and
// against the floor of its statements, on a copy of the sample database: the Bundesliga
// 2006/07, a game of matchday 26 saved as 9:0 and 0:9 in turn, so every round moves the table
// of that matchday and of every later one.
//
// The floor is the very statements a save runs, recorded through the database's statement
// observer on a round of each kind, translated once beforehand and then prepared, stepped and
// finalized straight on the engine in the save's transaction (BEGIN IMMEDIATE, the result, a
// savepoint, the recount, COMMIT); the ratio printed at the end is the save's time over that.
//
//   build/bench/save_result_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/sql_dialect.h"
#include "league/table_recompute.h"
#include "testing/private_home.h"
#include "testing/temp_folder.h"

namespace {

int g_game = 0;
// The engine's text of each statement of a round, for rounds of either result.
std::vector<std::string> g_replay[2];

std::wstring SaveStatement(int round) {
  return round % 2 == 0 ? L"UPDATE games SET result='9:0' WHERE id=" + std::to_wstring(g_game)
                        : L"UPDATE games SET result='0:9' WHERE id=" + std::to_wstring(g_game);
}

bool Save(int round) {
  CTransaction transaction;
  CRowset rowset;
  return rowset.Execute(SaveStatement(round)) && transaction.Mark() &&
         RecomputeTablesOfGame(ProcessDatabase(), g_game) && transaction.Commit();
}

void SaveAlone(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    CRowset rowset;
    if (!rowset.Execute(SaveStatement(round++))) state.SkipWithError("the save failed");
  }
}
BENCHMARK(SaveAlone)->Unit(benchmark::kMillisecond);

void SaveWithStandings(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    if (!Save(round++)) state.SkipWithError("the save with its standings failed");
  }
}
BENCHMARK(SaveWithStandings)->Unit(benchmark::kMillisecond);

bool RunOnEngine(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  int code = SQLITE_ROW;
  while (code == SQLITE_ROW)
    code = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return code == SQLITE_DONE;
}

// The save's statements straight on the engine, in the transaction the save makes.
void StatementsReplayed(benchmark::State& state) {
  sqlite3* db = ProcessDatabase().Handle();
  int round = 0;
  for (auto _ : state) {
    const std::vector<std::string>& statements = g_replay[round++ % 2];
    bool ran = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ran && i < statements.size(); ++i) {
      ran = RunOnEngine(db, statements[i]);
      if (ran && i == 0)
        ran = sqlite3_exec(db, "SAVEPOINT sl_mark", nullptr, nullptr, nullptr) == 0;
    }
    ran = ran && sqlite3_exec(db, "RELEASE sl_mark", nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ran) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      state.SkipWithError("a statement of the save failed on the engine");
    }
  }
}
BENCHMARK(StatementsReplayed)->Unit(benchmark::kMillisecond);

// Records a round of each kind, after a round of each has brought the tables to where every
// timed round finds them.
bool Record() {
  if (!Save(0) || !Save(1)) return false;
  std::vector<std::wstring> recorded;
  bool allRan = true;
  ProcessDatabase().SetStatementObserver([&](std::wstring_view statement, bool ran) {
    recorded.emplace_back(statement);
    allRan = allRan && ran;
  });
  for (int round = 0; round < 2; ++round) {
    recorded.clear();
    if (!Save(round) || !allRan || recorded.empty()) break;
    for (const std::wstring& statement : recorded) {
      sqldialect::Translation translation;
      if (!sqldialect::TranslateStatement(statement, translation)) return false;
      g_replay[round].push_back(translation.sql);
    }
  }
  ProcessDatabase().SetStatementObserver({});
  return allRan && !g_replay[0].empty() && !g_replay[1].empty();
}

// The console's report, with each case's time per iteration kept for the ratio (the least of
// its repetitions, with --benchmark_repetitions: the machine's other work only ever adds time).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double time = run.GetAdjustedRealTime();
      const auto [kept, added] = times_.emplace(run.run_name.function_name, time);
      if (!added) kept->second = std::min(kept->second, time);
    }
  }

  void PrintRatio(std::ostream& out) const {
    const auto ours = times_.find("SaveWithStandings");
    const auto floor = times_.find("StatementsReplayed");
    if (ours == times_.end() || floor == times_.end() || floor->second <= 0) return;
    out << "\nSave with its standings over its " << g_replay[0].size() << " and "
        << g_replay[1].size() << " statements replayed: " << std::fixed << std::setprecision(2)
        << ours->second / floor->second << "\n";
  }

 private:
  std::map<std::string, double> times_;
};

int Fail(const std::string& problem) {
  std::cerr << "save_result_bench: " << problem << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TempFolder folder;
  if (folder.Path().empty() || !UsePrivateHome(folder.Path()))
    return Fail("cannot make a temporary folder");
  std::error_code error;
  std::filesystem::copy_file(SCORELANE_BUILD_FOLDER "/maindb.sdf", folder / "maindb.sdf", error);
  if (error || !ProcessDatabase().Open(folder.Wide("maindb.sdf")))
    return Fail("cannot open a copy of the sample database " SCORELANE_BUILD_FOLDER "/maindb.sdf");
  CRowset game;
  if (!game.Execute(L"SELECT id FROM games WHERE league=1 AND season=2007 AND day=26") ||
      game.FirstRow() != S_OK || !game.IntOf(L"id", g_game))
    return Fail("the sample database has no game of matchday 26");
  game.Close();
  if (!Record()) return Fail("cannot record the statements of a save");

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(std::cout);
  benchmark::Shutdown();
  ProcessDatabase().Close();
  return 0;
}
