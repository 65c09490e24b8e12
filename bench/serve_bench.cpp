// What the update server spends on the sample data's folder (41 documents, 507 kB).
//
// - IndexWithNothingChanged: a look at the folder when nothing changed, as serve --publish makes
//   one a second (the manifest read, every document's stamp taken, nothing hashed), and the
//   index written, as every request does.
// - IndexOverHttp: the same asked over a connection on 127.0.0.1 with the program's own
//   download (one GET, a new connection each time, as an update run makes them).
// - LargestDocumentOverHttp: one GET of the largest document (goals-3-2026.txt, 42 kB).
// - AgainstNginx/N: a crowd, N requests by ab at 256 clients at once (a new connection each),
//   to Debian's nginx serving teams.txt (6 kB) from the folder with as many workers as there
//   are cores, then to the server's index and to its marked address of teams.txt. Counters:
//   index_ratio and document_ratio, the server's requests per second over nginx's, measured in
//   the same run (the goal: 0.9); nginx_rps; failed, the requests of all three that
//   failed or were not answered 200 (an error when any); slowest_ms, the server's slowest
//   request (the bound: 100 ms).
// - KeepAliveAgainstNginx/C/S: wrk with C connections kept open (16 and 256) for S seconds, to
//   the same nginx on teams.txt, then to the server's index and its marked teams.txt. Counters:
//   index_ratio and document_ratio over nginx's rate in the same run (the floor: 0.5);
//   nginx_rps. Any answer other than 2xx, or a socket error, is an error, as is a first answer
//   of the server's that is not the document or the index.
// - SlowClientsAgainstNginx/N: N connections held open (half of them silent, half half-way
//   through a request's head), then a normal request, twenty times, on a connection of its own;
//   the server (scorelane-tool serve, its own process) and then nginx. Counters: slowest_ms and
//   median_ms of the normal requests (the bound: 100 ms), nginx_slowest_ms and nginx_median_ms;
//   held, the connections of the crowd still open when the last was answered (fewer than N for
//   the server when the crowd took longer than its time for a head); clients, N as the
//   descriptors allow. A normal request answered wrongly is an error.
// - SlowReaders/N: scorelane-tool serve on a folder with a document of 5 MB, then one request of
//   a hundred overlapping ranges of it, then N clients that ask it and read a byte a second.
//   Counters: ranges_growth_MB, what the ranges request added to the server's peak memory;
//   readers_growth_MB and per_reader_kB, what the readers added (a copy of the document each
//   would be 5 MB a reader).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "testing/nginx_process.h"
#include "testing/raw_http.h"
#include "testing/served_process.h"
#include "testing/settled_file.h"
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
    // Copied just now, the documents would wait two seconds to be published.
    SettleFolder(folder_ / "served");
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

constexpr char kAb[] = "/usr/bin/ab";
constexpr int kCrowd = 256;

struct Load {
  double perSecond = 0;
  long failed = 0;  // failed, or answered with anything but 200
  long slowestMs = 0;
  std::string error;  // ab did not run or its report was not understood
};

// ab's report of requests to url: its rate, failures and its longest request.
Load Crowd(const std::string& url, int requests) {
  sltest::ServedProcess ab(
      {kAb, "-q", "-n", std::to_string(requests), "-c", std::to_string(kCrowd), "-r", url});
  Load load;
  if (ab.WaitForExit() != 0) {
    load.error = "ab failed: " + ab.Errors();
    return load;
  }
  const std::regex rate(R"(Requests per second:\s+([0-9.]+))");
  const std::regex failed(R"((Failed requests|Non-2xx responses):\s+([0-9]+))");
  const std::regex longest(R"(100%\s+([0-9]+) \(longest request\))");
  bool rated = false;
  for (const std::string& line : ab.Lines()) {
    std::smatch found;
    if (std::regex_search(line, found, rate)) {
      load.perSecond = std::stod(found[1].str());
      rated = true;
    } else if (std::regex_search(line, found, failed)) {
      load.failed += std::stol(found[2].str());
    } else if (std::regex_search(line, found, longest)) {
      load.slowestMs = std::stol(found[1].str());
    }
  }
  if (!rated) load.error = "ab's report has no rate";
  return load;
}

// Our server, in this process, and nginx beside it on the same copy of the published
// documents; the marked address of the teams document, which both serve.
class ServersSideBySide {
 public:
  ServersSideBySide() : nginx_(nginxFolder_.Path(), Cores()) {}

  // Empty once both listen; otherwise why they cannot.
  std::string Start() {
    if (!served_.Error().empty()) return served_.Error();
    std::string error;
    if (!nginx_.Start("server { listen 127.0.0.1:" + std::to_string(nginx_.Port()) + "; root " +
                          served_.Folder() + "; }",
                      error)) {
      return error;
    }
    server_ = std::make_unique<RunningServer>(served_.Catalog());
    if (server_->Port() <= 0) return "cannot listen on 127.0.0.1";
    published_ = served_.Catalog().Current();
    teams_ = published_->Find("teams.txt");
    if (teams_ == nullptr) return "teams.txt is not published";
    return {};
  }

  std::string Ours() const { return "http://127.0.0.1:" + std::to_string(server_->Port()); }
  std::string Nginx() const { return "http://127.0.0.1:" + std::to_string(nginx_.Port()); }
  int OurPort() const { return server_->Port(); }
  const ServedDocument& Teams() const { return *teams_; }
  std::string MarkedTeams() const { return "/teams.txt?m=" + std::to_string(teams_->mark); }

 private:
  static int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

  ServedCopy served_;
  TempFolder nginxFolder_;
  sltest::NginxProcess nginx_;
  std::unique_ptr<RunningServer> server_;
  std::shared_ptr<const ServedState> published_;
  const ServedDocument* teams_ = nullptr;
};

void AgainstNginx(benchmark::State& state) {
  if (!sltest::NginxProcess::Found() || ::access(kAb, X_OK) != 0)
    return state.SkipWithError("needs nginx and ab (apache2-utils): scripts/install-deps.sh");
  ServersSideBySide servers;
  if (const std::string error = servers.Start(); !error.empty())
    return state.SkipWithError(error.c_str());
  const std::string ours = servers.Ours();
  const std::string marked = servers.MarkedTeams();

  const int requests = static_cast<int>(state.range(0));
  Load yardstick, index, document;
  for (auto _ : state) {
    yardstick = Crowd(servers.Nginx() + "/teams.txt", requests);
    index = Crowd(ours + "/admin/scorelane/update.php?lastchange=&leagues=1;2;3;4;", requests);
    document = Crowd(ours + marked, requests);
  }
  for (const Load* load : {&yardstick, &index, &document}) {
    if (!load->error.empty()) return state.SkipWithError(load->error.c_str());
  }
  state.counters["nginx_rps"] = yardstick.perSecond;
  state.counters["index_ratio"] = index.perSecond / yardstick.perSecond;
  state.counters["document_ratio"] = document.perSecond / yardstick.perSecond;
  state.counters["failed"] = static_cast<double>(yardstick.failed + index.failed + document.failed);
  state.counters["slowest_ms"] = static_cast<double>(std::max(index.slowestMs, document.slowestMs));
  if (yardstick.failed + index.failed + document.failed > 0)
    state.SkipWithError("requests failed (counter failed)");
}
// Each size once: a crowd is one measurement. The smaller is the brief run's.
BENCHMARK(AgainstNginx)
    ->Arg(2000)
    ->Arg(50000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr char kWrk[] = "/usr/bin/wrk";

// wrk's report of a run against url: its rate, and the answers that were not 2xx or 3xx with
// its socket errors.
Load KeptOpen(const std::string& url, int connections, int seconds) {
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1,
                                 std::min(connections, 8));
  sltest::ServedProcess wrk({kWrk, "-t", std::to_string(threads), "-c", std::to_string(connections),
                             "-d", std::to_string(seconds) + "s", url});
  Load load;
  if (wrk.WaitForExit() != 0) {
    load.error = "wrk failed: " + wrk.Errors();
    return load;
  }
  const std::regex rate(R"(Requests/sec:\s+([0-9.]+))");
  const std::regex bad(R"(Non-2xx or 3xx responses:\s+([0-9]+))");
  const std::regex errors(
      R"(Socket errors: connect ([0-9]+), read ([0-9]+), write ([0-9]+), timeout ([0-9]+))");
  bool rated = false;
  for (const std::string& line : wrk.Lines()) {
    std::smatch found;
    if (std::regex_search(line, found, rate)) {
      load.perSecond = std::stod(found[1].str());
      rated = true;
    } else if (std::regex_search(line, found, bad)) {
      load.failed += std::stol(found[1].str());
    } else if (std::regex_search(line, found, errors)) {
      for (int i = 1; i <= 4; ++i)
        load.failed += std::stol(found[i].str());
    }
  }
  if (!rated) load.error = "wrk's report has no rate";
  return load;
}

void KeepAliveAgainstNginx(benchmark::State& state) {
  if (!sltest::NginxProcess::Found() || ::access(kWrk, X_OK) != 0)
    return state.SkipWithError("needs nginx and wrk: scripts/install-deps.sh");
  ServersSideBySide servers;
  if (const std::string error = servers.Start(); !error.empty())
    return state.SkipWithError(error.c_str());
  const std::string marked = servers.MarkedTeams();
  const std::string index = "/admin/scorelane/update.php?lastchange=&leagues=1;2;3;4;";
  if (sltest::RawGet(servers.OurPort(), marked).body != servers.Teams().bytes ||
      !sltest::RawGet(servers.OurPort(), index).body.starts_with("$update;")) {
    return state.SkipWithError("the server answered wrongly");
  }

  const int connections = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const std::string ours = servers.Ours();
  Load yardstick, indexes, documents;
  for (auto _ : state) {
    yardstick = KeptOpen(servers.Nginx() + "/teams.txt", connections, seconds);
    indexes = KeptOpen(ours + index, connections, seconds);
    documents = KeptOpen(ours + marked, connections, seconds);
  }
  for (const Load* load : {&yardstick, &indexes, &documents}) {
    if (!load->error.empty()) return state.SkipWithError(load->error.c_str());
  }
  state.counters["nginx_rps"] = yardstick.perSecond;
  state.counters["index_ratio"] = indexes.perSecond / yardstick.perSecond;
  state.counters["document_ratio"] = documents.perSecond / yardstick.perSecond;
  state.counters["failed"] =
      static_cast<double>(yardstick.failed + indexes.failed + documents.failed);
  if (yardstick.failed + indexes.failed + documents.failed > 0)
    state.SkipWithError("answers other than 2xx or socket errors (counter failed)");
}
// Connections, then seconds; the one-second runs are the brief run's.
BENCHMARK(KeepAliveAgainstNginx)
    ->Args({16, 1})
    ->Args({256, 1})
    ->Args({16, 10})
    ->Args({256, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Connections to 127.0.0.1:port held open, each closed with a reset so that a crowd leaves no
// ports waiting behind it.
class HeldConnections {
 public:
  HeldConnections(int port, std::size_t size) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    for (std::size_t i = 0; i < size; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) break;
      fds_.push_back(fd);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
      static constexpr std::string_view kHalfHead = "GET /teams.txt HTTP/1.1\r\nHo";
      if (i % 2 == 1) ::send(fd, kHalfHead.data(), kHalfHead.size(), MSG_NOSIGNAL);
      ++connected_;
    }
  }
  ~HeldConnections() {
    const linger reset{1, 0};
    for (const int fd : fds_) {
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(fd);
    }
  }
  HeldConnections(const HeldConnections&) = delete;
  HeldConnections& operator=(const HeldConnections&) = delete;

  std::size_t Connected() const { return connected_; }
  // Those the server has neither answered nor closed.
  std::size_t Held() const {
    std::size_t held = 0;
    for (std::size_t i = 0; i < connected_; ++i) {
      pollfd ready{fds_[i], POLLIN, 0};
      held += ::poll(&ready, 1, 0) == 0 ? 1 : 0;
    }
    return held;
  }

 private:
  std::vector<int> fds_;
  std::size_t connected_ = 0;
};

struct Beside {
  double slowestMs = 0;
  double medianMs = 0;
  std::size_t held = 0;
  bool right = true;  // every normal request got the document
};

// Twenty normal requests of teams.txt while the crowd holds its connections.
Beside NormalRequestsBesideACrowd(int port, std::size_t size, const std::string& teams) {
  Beside beside;
  const HeldConnections crowd(port, size);
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const sltest::RawResponse answer = sltest::RawGet(port, "/teams.txt");
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    beside.right = beside.right && answer.status == 200 && answer.body == teams;
  }
  beside.held = crowd.Connected() < size ? 0 : crowd.Held();
  std::sort(times.begin(), times.end());
  beside.slowestMs = times.back();
  beside.medianMs = times[times.size() / 2];
  return beside;
}

// The descriptors this process may hold, raised to what the system allows.
std::size_t DescriptorRoom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

void SlowClientsAgainstNginx(benchmark::State& state) {
  if (!sltest::NginxProcess::Found())
    return state.SkipWithError("needs nginx: scripts/install-deps.sh");
  const std::size_t room = DescriptorRoom();
  const std::size_t clients =
      std::min(static_cast<std::size_t>(state.range(0)), room > 200 ? room - 200 : 0);
  ServedCopy served;
  if (!served.Error().empty()) return state.SkipWithError(served.Error().c_str());
  const std::string teams = served.Catalog().Current()->Find("teams.txt")->bytes;
  TempFolder nginxFolder;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  sltest::NginxProcess nginx(nginxFolder.Path(), cores, static_cast<int>(clients) + 1024);
  std::string error;
  if (!nginx.Start("server { listen 127.0.0.1:" + std::to_string(nginx.Port()) + "; root " +
                       served.Folder() + "; }",
                   error)) {
    return state.SkipWithError(error.c_str());
  }
  sltest::ServedProcess server(
      {SCORELANE_TOOL, "serve", "--dir", served.Folder(), "--address", "127.0.0.1", "--port", "0"});
  const int port = server.WaitForListening();
  if (port == 0) return state.SkipWithError("the server did not start");

  Beside ours, yardstick;
  for (auto _ : state) {
    ours = NormalRequestsBesideACrowd(port, clients, teams);
    yardstick = NormalRequestsBesideACrowd(nginx.Port(), clients, teams);
  }
  if (!ours.right || !yardstick.right) return state.SkipWithError("a normal request went wrong");
  state.counters["clients"] = static_cast<double>(clients);
  state.counters["slowest_ms"] = ours.slowestMs;
  state.counters["median_ms"] = ours.medianMs;
  state.counters["held"] = static_cast<double>(ours.held);
  state.counters["nginx_slowest_ms"] = yardstick.slowestMs;
  state.counters["nginx_median_ms"] = yardstick.medianMs;
  state.counters["nginx_held"] = static_cast<double>(yardstick.held);
}
BENCHMARK(SlowClientsAgainstNginx)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SlowReaders(benchmark::State& state) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  TempFolder folder;
  const std::filesystem::path served = folder.Path() / "served";
  std::filesystem::create_directory(served);
  std::string document = "$big;id,integer,0;name,string,40;$";
  for (int id = 1; document.size() < (5 << 20); ++id)
    document += std::to_string(id) + ",Rovers United North of the river;";
  document += "$";
  std::ofstream(served / "big.txt", std::ios::binary) << document;
  std::ofstream(served / "manifest.txt", std::ios::binary) << "big.txt\n";
  SettleFolder(served);
  sltest::ServedProcess server({SCORELANE_TOOL, "serve", "--publish", "--dir", served.string(),
                                "--address", "127.0.0.1", "--port", "0"});
  const int port = server.WaitForListening();
  if (port == 0) return state.SkipWithError("the server did not start");
  if (sltest::RawGet(port, "/big.txt").body.size() != document.size())
    return state.SkipWithError("the document was not served");
  const std::size_t base = server.PeakMemory().value_or(0);

  std::string ranges = "GET /big.txt HTTP/1.1\r\nHost: x\r\nRange: bytes=0-";
  for (int i = 1; i < 100; ++i)
    ranges += ",0-";
  const std::size_t answered =
      sltest::RawRequest(port, ranges + "\r\nConnection: close\r\n\r\n").body.size();
  const std::size_t afterRanges = server.PeakMemory().value_or(0);

  const auto readers = static_cast<std::size_t>(state.range(0));
  std::size_t peak = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<sltest::RawConnection>> clients;
    for (std::size_t i = 0; i < readers; ++i) {
      clients.push_back(std::make_unique<sltest::RawConnection>(port));
      clients.back()->Send("GET /big.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // A byte a second from each, for a few seconds.
    for (int second = 0; second < 3; ++second) {
      for (const auto& client : clients)
        client->ReadSome(1);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    peak = server.PeakMemory().value_or(0);
  }
  if (answered != document.size()) return state.SkipWithError("the ranges were not answered whole");
  state.counters["ranges_growth_MB"] = static_cast<double>(afterRanges - base) / kMegabyte;
  state.counters["readers_growth_MB"] = static_cast<double>(peak - afterRanges) / kMegabyte;
  state.counters["per_reader_kB"] =
      static_cast<double>(peak - afterRanges) / 1024.0 / static_cast<double>(readers);
}
// One crowd is one measurement. The smaller is the brief run's.
BENCHMARK(SlowReaders)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
