// The update from the open data over HTTPS, on a local server with a certificate authority of
// the benchmark's own: the season files of a run fetched over one connection (the run's
// session) beside each on a connection of its own, and the same files unchanged (304s); then
// whole runs on a new database, first with the sample's two detailed 2025/26 files and then
// again with both unchanged. Each fetch case reports its time per file (per_file).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/http.h"
#include "platform/text.h"
#include "testing/file_test_server.h"
#include "testing/private_home.h"
#include "testing/temp_folder.h"
#include "testing/test_certificates.h"
#include "update/download_buffer.h"
#include "update/open_data_fetch.h"
#include "update/open_data_run.h"
#include "update/update_outcome.h"
#include "update/update_report.h"

namespace {

constexpr int kFiles = 20;
constexpr std::size_t kFileSize = 24 * 1024;

std::string ReadSample(const std::string& name) {
  std::string bytes;
  platform::ReadWholeFile(std::string(SAMPLE_OPENFOOTBALL) + "/" + name, bytes);
  return bytes;
}

struct Served {
  Served() {
    UsePrivateHome(folder.Path() / "home");
    platform::SetHttpCaFile(certificates.CaFile());
    for (int i = 0; i < kFiles; ++i) {
      ServedFile file;
      file.body = std::string(kFileSize, static_cast<char>('a' + i % 26));
      file.etag = "\"" + std::to_string(i) + "\"";
      server.Serve("/files/" + std::to_string(i) + ".txt", file);
    }
    ServedFile bundesliga;
    bundesliga.body = ReadSample("de-2025-26-1-bundesliga-full.txt");
    bundesliga.etag = "\"de\"";
    server.Serve("/deutschland/2025-26/1-bundesliga-full.txt", bundesliga);
    ServedFile premierLeague;
    premierLeague.body = ReadSample("eng-2025-26-1-premierleague-full.txt");
    premierLeague.etag = "\"eng\"";
    server.Serve("/england/2025-26/1-premierleague-full.txt", premierLeague);
  }

  TempFolder folder;
  TestCertificates certificates{folder.Path()};
  FileTestServer server{&certificates};
};

Served& TheServer() {
  static auto* served = new Served;
  return *served;
}

// Fetches every file once; the tags given ask each as unchanged.
void FetchAll(benchmark::State& state, bool shared, bool unchanged) {
  Served& served = TheServer();
  CDownloadBuffer buffer;
  for (auto _ : state) {
    std::unique_ptr<platform::HttpSession> session;
    if (shared) session = std::make_unique<platform::HttpSession>();
    for (int i = 0; i < kFiles; ++i) {
      const std::string tag = unchanged ? "\"" + std::to_string(i) + "\"" : "";
      const OpenDataFetch fetch =
          FetchOpenDataFile(served.server.Base() + "files/" + std::to_string(i) + ".txt", tag,
                            buffer, nullptr, session.get());
      const OpenDataFetchResult expected =
          unchanged ? OpenDataFetchResult::kUnchanged : OpenDataFetchResult::kWhole;
      if (fetch.result != expected) state.SkipWithError("a fetch failed");
    }
  }
  state.counters["per_file"] = benchmark::Counter(
      kFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FilesOverOneConnection(benchmark::State& state) {
  FetchAll(state, true, false);
}
void FilesEachOnItsOwnConnection(benchmark::State& state) {
  FetchAll(state, false, false);
}
void UnchangedFilesOverOneConnection(benchmark::State& state) {
  FetchAll(state, true, true);
}
BENCHMARK(FilesOverOneConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilesEachOnItsOwnConnection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnchangedFilesOverOneConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

class QuietReport final : public UpdateReport {
 public:
  void Status(const wchar_t*) override {}
  void Progress(const UpdateProgress&) override {}
};

// One run for the Bundesliga and the Premier League in March 2026 on a new database; with again,
// a second run that finds both files unchanged is the one measured.
void Run(benchmark::State& state, bool again) {
  Served& served = TheServer();
  SYSTEMTIME today{};
  today.wYear = 2026;
  today.wMonth = 3;
  today.wDay = 1;
  platform::SetFixedLocalTime(today);
  OpenDataSource source;
  source.base = served.server.Base() + "REPOSITORY/";
  static int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::wstring path = platform::FromUtf8(
        (served.folder.Path() / ("run" + std::to_string(made++) + ".sdf")).string());
    CDatabase database;
    const bool opened =
        CDatabase::Create(path) && database.Open(path) &&
        CRowset(database).Execute(
            L"CREATE TABLE selectedleagues (league INTEGER, selected BIT );") &&
        CRowset(database).Execute(
            L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1), (3, 1)");
    QuietReport report;
    const bool ready = opened && (!again || RunOpenDataUpdate(database, source, report) ==
                                                UpdateOutcome::kFinished);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("no database, or its first run failed");
      break;
    }
    const UpdateOutcome outcome = RunOpenDataUpdate(database, source, report);
    if (outcome != UpdateOutcome::kFinished) {
      state.SkipWithError(
          ("the run ended with " + platform::ToUtf8(UpdateStatusText(outcome))).c_str());
      break;
    }
  }
  platform::SetFixedLocalTime(std::nullopt);
}

void FirstRunOfTwoDetailedSeasons(benchmark::State& state) {
  Run(state, false);
}
void RunWithBothUnchanged(benchmark::State& state) {
  Run(state, true);
}
BENCHMARK(FirstRunOfTwoDetailedSeasons)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunWithBothUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
