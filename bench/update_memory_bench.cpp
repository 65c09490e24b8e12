// Peak memory of one `scorelane-tool update` against the size of the data document it fetches.
//
// Each iteration runs the tool as a child process against an HTTP server in this process that
// hands out an index naming one teams document of the argument's megabytes (rows of four
// columns, about 40 bytes each), and reads the child's peak resident size from the system. The
// counters: doc_MB, peak_MB (the child's peak), baseline_MB (the same tool on a document of a
// few bytes) and over_baseline_per_doc_byte, the figure to hold under 4.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/http_test_server.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace {

constexpr char kIndexPath[] = "/admin/scorelane/update.php";

std::string TeamsDocument(std::size_t size) {
  std::string document = "$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$";
  for (int id = 1; document.size() < size; ++id)
    document += std::to_string(id) + ",Rovers United North,1905-05-01,0;";
  return document + "$";
}

// Runs the tool with these arguments; its peak resident size in bytes, or -1 when it failed.
double PeakOfTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string tool = SCORELANE_TOOL;
  argv.push_back(tool.data());
  std::vector<std::string> words = arguments;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

class UpdateFixture {
 public:
  explicit UpdateFixture(std::size_t documentSize) : document_(TeamsDocument(documentSize)) {
    server_.Serve(kIndexPath, 200,
                  "$update;type,string,20;server,string,100;file,string,200;$"
                  "data,files.bench,/teams.txt;lastchange,1,;$");
    server_.Serve("/teams.txt", 200, document_);
  }

  std::size_t DocumentSize() const { return document_.size(); }
  bool Listening() const { return server_.Listening(); }

  // One update into a new database; the peak as PeakOfTool gives it.
  double Run() {
    const std::string database =
        (folder_.Path() / ("run" + std::to_string(++runs_) + ".db")).string();
    if (PeakOfTool({"create-db", database}) < 0) return -1;
    if (PeakOfTool({"sql", "--db", database,
                    "CREATE TABLE selectedleagues (league integer, selected bit)"}) < 0) {
      return -1;
    }
    return PeakOfTool({"update", "--db", database, "--host", "updates.bench", "--connect-to",
                       server_.ConnectTo("updates.bench"), "--connect-to",
                       server_.ConnectTo("files.bench")});
  }

 private:
  TempFolder folder_;
  ScopedEnvironment home_{"HOME", folder_.Path().string()};
  ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.Path().string()};
  ScopedEnvironment data_{"XDG_DATA_HOME", folder_.Path().string()};
  ScopedEnvironment noProxy_{"no_proxy", "*"};
  std::string document_;
  HttpTestServer server_;
  int runs_ = 0;
};

void BM_UpdatePeakMemory(benchmark::State& state) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  UpdateFixture baseline(16);
  UpdateFixture large(static_cast<std::size_t>(state.range(0)) << 20);
  if (!baseline.Listening() || !large.Listening()) return state.SkipWithError("no server");
  const double base = baseline.Run();
  double peak = 0;
  for (auto _ : state)
    peak = large.Run();
  if (base < 0 || peak < 0) return state.SkipWithError("the update failed");
  const auto size = static_cast<double>(large.DocumentSize());
  state.counters["doc_MB"] = size / kMegabyte;
  state.counters["peak_MB"] = peak / kMegabyte;
  state.counters["baseline_MB"] = base / kMegabyte;
  state.counters["over_baseline_per_doc_byte"] = (peak - base) / size;
}
BENCHMARK(BM_UpdatePeakMemory)->Arg(1)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
