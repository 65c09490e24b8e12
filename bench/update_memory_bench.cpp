// Peak memory of one `scorelane-tool update` against the size of the data document it fetches,
// and of one `scorelane-tool apply` against documents of every shape: many rows, many column
// declarations, tiny rows, one huge value, one row of empty values.
//
// Each iteration runs the tool as a child process against an HTTP server in this process that
// hands out an index naming one teams document of the argument's megabytes (rows of four
// columns, about 40 bytes each), and reads the child's peak resident size from the system. The
// counters: doc_MB, peak_MB (the child's peak), baseline_MB (the same tool on a document of a
// few bytes) and over_baseline_per_doc_byte, the figure to hold under 4 for the update's
// documents; the apply's shapes report the same counters, each of a document of about 5 MB.
// SCORELANE_BENCH_TOOL names another build's tool to measure in its place.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The peak resident size of a child counts what it had before it started the tool, and a child
// of this process has this process's documents. So the tool is started from a fresh copy of
// this program (MeasureTool below), small, which reports the tool's peak on its output.
constexpr char kMeasureOption[] = "--peak-of-tool";

// Runs the tool with these arguments as the child of a fresh copy of this program; the tool's
// peak resident size in bytes, or -1 when it failed (with anyExit, only when it did not end by
// itself: a refusal is measured too).
double PeakOfTool(const std::vector<std::string>& arguments, bool anyExit = false) {
  std::vector<std::string> words = {"/proc/self/exe", kMeasureOption};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  int output[2];
  if (::pipe(output) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  std::string report;
  char chunk[64];
  for (ssize_t got; (got = ::read(output[0], chunk, sizeof(chunk))) > 0;)
    report.append(chunk, static_cast<std::size_t>(got));
  ::close(output[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && !(anyExit && WEXITSTATUS(status) == 1))) {
    return -1;
  }
  return std::strtod(report.c_str(), nullptr);
}

// In the fresh copy: runs the tool with arguments, its output to /dev/null, and writes its peak
// resident size in bytes. The exit code is 0 when the tool ended with 0.
int MeasureTool(char** arguments) {
  // Another build's tool may stand in, to compare the two.
  const char* other = std::getenv("SCORELANE_BENCH_TOOL");
  std::string tool = other != nullptr ? other : SCORELANE_TOOL;
  std::vector<char*> argv = {tool.data()};
  for (char** word = arguments; *word != nullptr; ++word)
    argv.push_back(*word);
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("%.0f\n", static_cast<double>(usage.ru_maxrss) * 1024.0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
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

// The shapes of documents the apply must hold within a few times their size.
enum Shape { kRows, kDeclarations, kTinyRows, kOneValue, kEmptyValues };

std::string ShapedDocument(Shape shape, std::size_t size) {
  switch (shape) {
    case kRows:
      return TeamsDocument(size);
    case kDeclarations: {
      std::string document = "$wide;id,integer,0;";
      for (int column = 0; document.size() < size; ++column)
        document += "c" + std::to_string(column) + ",integer,0;";
      return document + "$1,2;$";
    }
    case kTinyRows: {
      std::string document = "$t;id,integer,0;$";
      while (document.size() < size)
        document += "1;";
      return document + "$";
    }
    case kOneValue:
      return "$t;id,integer,0;v,string,0;$1," + std::string(size, 'x') + ";$";
    case kEmptyValues:
      return "$t;id,integer,0;$1" + std::string(size, ',') + ";$";
  }
  return {};
}

void BM_ApplyPeakMemory(benchmark::State& state) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  TempFolder folder;
  ScopedEnvironment home("HOME", folder.Path().string());
  ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path().string());
  ScopedEnvironment data("XDG_DATA_HOME", folder.Path().string());
  const std::string document = ShapedDocument(static_cast<Shape>(state.range(0)), 5 << 20);
  const std::string small = (folder.Path() / "small.txt").string();
  const std::string large = (folder.Path() / "large.txt").string();
  std::ofstream(small, std::ios::binary) << ShapedDocument(kRows, 16);
  std::ofstream(large, std::ios::binary) << document;
  int runs = 0;
  // One apply into a new database; the peak as PeakOfTool gives it.
  const auto apply = [&](const std::string& path) {
    const std::string database =
        (folder.Path() / ("run" + std::to_string(++runs) + ".db")).string();
    if (PeakOfTool({"create-db", database}) < 0) return -1.0;
    return PeakOfTool({"apply", "--db", database, path}, true);
  };
  const double base = apply(small);
  double peak = 0;
  for (auto _ : state)
    peak = apply(large);
  // A document of more columns than a table can have is refused (exit 1), measured all the same.
  if (base < 0 || peak < 0) return state.SkipWithError("the apply failed");
  const auto size = static_cast<double>(document.size());
  state.counters["doc_MB"] = size / kMegabyte;
  state.counters["peak_MB"] = peak / kMegabyte;
  state.counters["baseline_MB"] = base / kMegabyte;
  state.counters["over_baseline_per_doc_byte"] = (peak - base) / size;
}
BENCHMARK(BM_ApplyPeakMemory)
    ->ArgName("shape")
    ->DenseRange(kRows, kEmptyValues)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kMeasureOption) return MeasureTool(argv + 2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
