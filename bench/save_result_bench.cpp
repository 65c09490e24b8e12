// What a saved result costs with the standings that follow it, against the save alone, on a
// copy of the sample database: the Bundesliga 2006/07, a game of matchday 26 saved as 9:0 and
// 0:9 in turn, so every round moves the table of that matchday and of every later one.
//
//   build/bench/save_result_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "data/database.h"
#include "league/table_recompute.h"
#include "testing/private_home.h"
#include "testing/temp_folder.h"

namespace {

int g_game = 0;

std::wstring SaveStatement(int round) {
  return round % 2 == 0 ? L"UPDATE games SET result='9:0' WHERE id=" + std::to_wstring(g_game)
                        : L"UPDATE games SET result='0:9' WHERE id=" + std::to_wstring(g_game);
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
    CTransaction transaction;
    CRowset rowset;
    if (!rowset.Execute(SaveStatement(round++)) || !transaction.Mark() ||
        !RecomputeTablesOfGame(ProcessDatabase(), g_game) || !transaction.Commit())
      state.SkipWithError("the save with its standings failed");
  }
}
BENCHMARK(SaveWithStandings)->Unit(benchmark::kMillisecond);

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

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ProcessDatabase().Close();
  return 0;
}
