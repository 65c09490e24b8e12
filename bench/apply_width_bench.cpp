// What applying one update document costs against its width, at equal size.
//
// Every document holds the same number of values (so very nearly the same bytes), spread over
// 10 to 1,000 columns: a narrow document has many rows, a wide one few. The values are short
// integers, texts and dates in turn, as the update's documents hold them. Each iteration applies
// the document to a database file without its table, so the table is made from the document
// each time, as a first update does. Applying is meant to cost the same per byte whatever the
// width; the counter ns_per_byte makes the widths comparable at a glance.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "data/database.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

// Values per document, whatever its width.
constexpr int kValues = 20000;

// Column i's declaration and its value in row r; column 0 is the id.
std::string Declaration(int column) {
  if (column == 0) return "id,integer,0;";
  const std::string name = "c" + std::to_string(column);
  switch (column % 3) {
    case 0:
      return name + ",integer,0;";
    case 1:
      return name + ",string,20;";
    default:
      return name + ",date,0;";
  }
}

std::string Value(int column, int row) {
  if (column == 0) return std::to_string(row + 1);
  switch (column % 3) {
    case 0:
      return std::to_string((row * 7 + column) % 1000);
    case 1:
      return "t" + std::to_string((row + column) % 1000);
    default:
      return "2007-" + std::to_string(column % 12 + 1) + "-" + std::to_string(row % 28 + 1);
  }
}

std::string Document(int columns) {
  std::string bytes = "$wide;";
  for (int c = 0; c < columns; ++c)
    bytes += Declaration(c);
  bytes += "$";
  const int rows = kValues / columns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) bytes += ',';
      bytes += Value(c, r);
    }
    bytes += ';';
  }
  return bytes + "$";
}

// A database file in the temporary folder, removed (with its journal files) when done.
class ScratchDatabase {
 public:
  ScratchDatabase()
      : path_(std::filesystem::temp_directory_path() /
              ("scorelane-apply-width-bench-" + std::to_string(::getpid()) + ".sdf")) {
    Remove();
  }
  ~ScratchDatabase() { Remove(); }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  // A new, empty file opened as the process database.
  bool Renew() const {
    ProcessDatabase().Close();
    Remove();
    return CDatabase::Create(path_.wstring()) && ProcessDatabase().Open(path_.wstring());
  }
  void Remove() const {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path_.string() + suffix, ignored);
  }

 private:
  std::filesystem::path path_;
};

int StoredRows() {
  CRowset rowset;
  int count = -1;
  if (rowset.Execute(L"SELECT COUNT(*) AS n FROM wide") && rowset.FirstRow() == S_OK) {
    rowset.IntOf(L"n", count);
  }
  return count;
}

void BM_ApplyByWidth(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const std::string bytes = Document(columns);
  CDataTable document;
  document.Parse(bytes.c_str());
  const ScratchDatabase database;
  for (auto _ : state) {
    state.PauseTiming();
    if (!database.Renew()) {
      state.SkipWithError("cannot make a scratch database");
      break;
    }
    state.ResumeTiming();
    const bool applied = ApplyDataTable(document);
    state.PauseTiming();
    if (!applied || StoredRows() != document.RowCount()) {
      state.SkipWithError("the document was not applied whole");
      break;
    }
    state.ResumeTiming();
  }
  ProcessDatabase().Close();
  const auto size = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  state.counters["bytes"] = size;
  state.counters["rows"] = document.RowCount();
  state.counters["ns_per_byte"] = benchmark::Counter(
      size * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ApplyByWidth)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
