// What the update server spends on the sample data's folder (41 documents, 507 kB).
//
// - IndexWithNothingChanged: a look at the folder when nothing changed, as serve --publish makes
//   one a second (the manifest read, every document's stamp taken, nothing hashed), and the
//   index written, as every request does.
// - IndexOverHttp: the same asked over a connection on 127.0.0.1 with the program's own
//   download (one GET, a new connection each time, as an update run makes them).
// - LargestDocumentOverHttp: one GET of the largest document (goals-3-2026.txt, 42 kB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/http.h"
#include "platform/text.h"
#include "testing/temp_folder.h"
#include "tools/serve/document_catalog.h"
#include "tools/serve/update_index.h"
#include "tools/serve/update_server.h"
#include "update/download_buffer.h"
#include "update/http_get.h"

namespace {

// A copy of the sample documents, so the marks the server keeps stay out of the build's folder.
class ServedCopy {
 public:
  ServedCopy() {
    std::filesystem::copy(SAMPLE_DOCUMENTS, folder_ / "served");
    std::string error;
    if (!publisher_.Open(Folder(), error) || !catalog_.Open(Folder(), error)) error_ = error;
  }
  std::string Folder() const { return (folder_ / "served").string(); }
  DocumentCatalog& Publisher() { return publisher_; }
  PublishedCatalog& Catalog() { return catalog_; }
  const std::string& Error() const { return error_; }

 private:
  TempFolder folder_;
  DocumentCatalog publisher_{nullptr};
  PublishedCatalog catalog_{nullptr, std::chrono::milliseconds(1000)};
  std::string error_;
};

// The server on a thread of its own for the length of a benchmark.
class RunningServer {
 public:
  explicit RunningServer(PublishedCatalog& catalog) : server_(catalog, "", nullptr) {
    port_ = server_.Bind("127.0.0.1", 0);
    if (port_ > 0) thread_ = std::thread([this] { server_.Run(); });
  }
  ~RunningServer() {
    if (!thread_.joinable()) return;
    server_.Stop();
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  UpdateServer server_;
  int port_ = -1;
  std::thread thread_;
};

void IndexWithNothingChanged(benchmark::State& state) {
  ServedCopy served;
  if (!served.Error().empty()) return state.SkipWithError(served.Error().c_str());
  for (auto _ : state) {
    const CatalogSnapshot snapshot = served.Publisher().Refresh();
    benchmark::DoNotOptimize(BuildUpdateIndex(snapshot, {"", "1;2;3;4;", "localhost"}));
  }
}
BENCHMARK(IndexWithNothingChanged)->Unit(benchmark::kMicrosecond);

void Fetch(benchmark::State& state, const std::wstring& path) {
  ServedCopy served;
  if (!served.Error().empty()) return state.SkipWithError(served.Error().c_str());
  RunningServer server(served.Catalog());
  if (server.Port() <= 0) return state.SkipWithError("cannot listen on 127.0.0.1");
  platform::SetHttpConnectTo({"updates.bench:80:127.0.0.1:" + std::to_string(server.Port())});
  CDownloadBuffer buffer;
  for (auto _ : state) {
    if (!HttpGet(L"updates.bench", path, buffer)) return state.SkipWithError("GET failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.Size()));
  platform::SetHttpConnectTo({});
}

void IndexOverHttp(benchmark::State& state) {
  Fetch(state, L"/admin/scorelane/update.php?lastchange=&leagues=1;2;3;4;");
}
BENCHMARK(IndexOverHttp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void LargestDocumentOverHttp(benchmark::State& state) {
  Fetch(state, L"/goals-3-2026.txt");
}
BENCHMARK(LargestDocumentOverHttp)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
