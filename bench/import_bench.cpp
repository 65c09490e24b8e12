// What import-openfootball spends on the whole sample: every file the sample build imports (its
// result files, club, stadium and props lists and home grounds, with the arguments the build
// gives the tool, kept one a line beside the build), turned into every update document.
//
// - ReadSampleFiles: reading the files' bytes alone, the floor any import stands on.
// - ImportSample: reading them and making every document, as the tool does before it writes.
// Both report documents per second (the documents one import makes), so the two rates compare.
// - ReadHostile/KIND/N: reading a broken file of about N bytes of one kind (a game line of one
//   long name, a game line of blanks, goals in parentheses that never close, a JSON name of N
//   characters); bytes per second that stay the same from the smallest N to the largest show
//   that the readers take time in proportion to their input.
// - ImportAgainstFloor: what the tool's run does (read the files, make every document, put them
//   into the output folder durably) and the floor of bench/import_floor.c (read the same files,
//   split them into lines and fields, write files of the same sizes, one flush) in turn within
//   each iteration; import_to_floor is the ratio of the two, write_ms the import's time in putting
//   its documents into the folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/import_floor.h"
#include "platform/file.h"
#include "platform/folder_files.h"
#include "sampledata/league_codes.h"
#include "sampledata/openfootball_import.h"
#include "sampledata/openfootball_json.h"
#include "sampledata/openfootball_results.h"
#include "testing/file_bytes.h"
#include "testing/private_home.h"
#include "testing/temp_folder.h"

namespace {

ImportFile Read(const std::string& path, int league = 0) {
  return {path, ReadFile(path), league};
}

// The sample's inputs as the build gives them, in the same order.
ImportSources ReadSample() {
  std::istringstream arguments(ReadFile(SCORELANE_SAMPLE_IMPORT_ARGUMENTS));
  ImportSources sources;
  int league = 0;
  std::string word;
  std::string value;
  while (std::getline(arguments, word)) {
    if (word.empty()) continue;
    if (word.front() != '-') {
      sources.results.push_back(Read(word, league));
      continue;
    }
    std::getline(arguments, value);
    if (word == "--league") {
      league = LeagueIdOfCode(value).value_or(0);
      if (league == 0) league = std::stoi(value);
    } else if (word == "--clubs") {
      sources.clubs.push_back(Read(value));
    } else if (word == "--stadiums") {
      sources.stadiums.push_back(Read(value));
    } else if (word == "--props") {
      sources.homepages.push_back(Read(value));
    } else if (word == "--grounds") {
      sources.homeGrounds.push_back(Read(value));
    }
  }
  return sources;
}

std::size_t Bytes(const ImportSources& sources) {
  std::size_t bytes = 0;
  for (const auto* files : {&sources.results, &sources.clubs, &sources.stadiums, &sources.homepages,
                            &sources.homeGrounds}) {
    for (const ImportFile& file : *files)
      bytes += file.text.size();
  }
  return bytes;
}

// The number of documents one import of the sample makes.
std::size_t DocumentCount() {
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  std::string error;
  return ImportOpenFootball(ReadSample(), documents, notes, error) ? documents.size() : 0;
}

void Report(benchmark::State& state, std::size_t bytes, std::size_t documents) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["documents"] = benchmark::Counter(
      static_cast<double>(state.iterations() * documents), benchmark::Counter::kIsRate);
}

void ReadSampleFiles(benchmark::State& state) {
  const std::size_t documents = DocumentCount();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ImportSources sources = ReadSample();
    bytes = Bytes(sources);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes, documents);
}
BENCHMARK(ReadSampleFiles)->Unit(benchmark::kMillisecond);

void ImportSample(benchmark::State& state) {
  std::size_t documents = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ImportSources sources = ReadSample();
    bytes = Bytes(sources);
    std::vector<ImportedDocument> written;
    std::vector<std::string> notes;
    std::string error;
    if (!ImportOpenFootball(sources, written, notes, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    documents = written.size();
    benchmark::DoNotOptimize(written.data());
  }
  Report(state, bytes, documents);
}
BENCHMARK(ImportSample)->Unit(benchmark::kMillisecond);

// Every input of the sample's import, as the tool reads it.
std::vector<std::string> SamplePaths(const ImportSources& sources) {
  std::vector<std::string> paths;
  for (const auto* files : {&sources.results, &sources.clubs, &sources.stadiums, &sources.homepages,
                            &sources.homeGrounds}) {
    for (const ImportFile& file : *files)
      paths.push_back(file.path);
  }
  return paths;
}

// The tool's run: its reads (the same calls), the import and the folder written at once.
bool ToolRun(const ImportSources& shape, const std::string& out, double& writeSeconds,
             std::string& error) {
  ImportSources sources = shape;
  for (auto* files : {&sources.results, &sources.clubs, &sources.stadiums, &sources.homepages,
                      &sources.homeGrounds}) {
    for (ImportFile& file : *files) {
      if (!platform::ReadWholeFile(file.path, file.text).Read()) {
        error = "cannot read " + file.path;
        return false;
      }
    }
  }
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  if (!ImportOpenFootball(sources, documents, notes, error)) return false;
  std::vector<platform::FolderFile> files;
  for (const ImportedDocument& document : documents)
    files.push_back({document.fileName, document.bytes});
  const auto start = std::chrono::steady_clock::now();
  const platform::FolderWriteResult written = platform::ReplaceFolderFiles(out, files);
  writeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  error = written.what;
  return written.error == 0;
}

void ImportAgainstFloor(benchmark::State& state) {
  TempFolder scratch;
  UsePrivateHome(scratch / "home");
  const ImportSources sample = ReadSample();
  ImportSources shape = sample;
  for (auto* files :
       {&shape.results, &shape.clubs, &shape.stadiums, &shape.homepages, &shape.homeGrounds}) {
    for (ImportFile& file : *files)
      file.text.clear();
  }
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  std::string error;
  if (!ImportOpenFootball(sample, documents, notes, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::size_t> sizes;
  for (const ImportedDocument& document : documents)
    sizes.push_back(document.bytes.size());
  const std::vector<std::string> paths = SamplePaths(sample);
  std::vector<const char*> inputs;
  for (const std::string& path : paths)
    inputs.push_back(path.c_str());
  const std::string out = (scratch / "documents").string();
  const std::string floorOut = (scratch / "floor").string();

  using Clock = std::chrono::steady_clock;
  double import = 0;
  double floor = 0;
  double write = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!ToolRun(shape, out, write, error)) {
      state.SkipWithError(("the import failed: " + error).c_str());
      return;
    }
    const auto middle = Clock::now();
    const long fields =
        ImportFloor(inputs.data(), inputs.size(), floorOut.c_str(), sizes.data(), sizes.size());
    const auto end = Clock::now();
    if (fields < 0) {
      state.SkipWithError("the floor failed");
      return;
    }
    import += std::chrono::duration<double>(middle - start).count();
    floor += std::chrono::duration<double>(end - middle).count();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["import_ms"] = 1000 * import / iterations;
  state.counters["write_ms"] = 1000 * write / iterations;
  state.counters["floor_ms"] = 1000 * floor / iterations;
  state.counters["import_to_floor"] = import / floor;
}
BENCHMARK(ImportAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string HostileText(int kind, std::size_t size) {
  const std::string head = "= Liga 2025/26\n\xE2\x96\xAA Matchday 1\nFri Aug 22 20:30 UTC+2\n";
  switch (kind) {
    case 0:
      return head + "  " + std::string(size, 'x') + " v B 1-0\n";
    case 1:
      return head + "  A" + std::string(size, ' ') + "v B 1-0" + std::string(size, ' ') + "x\n";
    case 2:
      return head + "  A v B 1-0\n" + std::string(size, '(') + "\n";
    default:
      return R"({"name": ")" + std::string(size, 'n') + R"( 2025/26", "matches": []})";
  }
}

void ReadHostile(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = HostileText(kind, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    SeasonResults results;
    ReadError error;
    const bool read =
        kind == 3 ? ReadJsonResults(text, results, error) : ReadResults(text, results, error);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadHostile)
    ->ArgsProduct({{0, 1, 2, 3}, {1'000, 30'000, 1'000'000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
