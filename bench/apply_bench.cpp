// What applying update documents costs, against what SQLite needs for the same rows.
//
// Two workloads. The sample documents of the build (build/sample-documents, in the order of
// their manifest), and synthetic league-seasons shaped like them: per league-season 18 teams,
// 34 matchdays, 306 games and 612 standings rows (970 rows; ids, small numbers, short texts
// and dates), N of them side by side. Each case starts from an empty database file and ends
// with the connection closed, so the timed work includes opening, every statement and the
// final checkpoint. Wall time throughout, since the sqlite3 case does its work in another
// process.
//
// - ApplyDataTable/N: the update's own path (one transaction per document, prepared
//   statements); StatementTexts/N: the same documents with every statement run as its text.
// - Sqlite3ShellSameStatements/N: the sqlite3 program reading the text statements from a file,
//   each committed on its own, with the same journal settings; and InOneTransaction, the same
//   inside BEGIN and COMMIT. It gets the statements as our layer hands them to SQLite (the
//   column type checks and the index on id included), minus the datetime check and collation,
//   which are our own functions that the shell does not have.
// - SqliteOneTransactionFloor/N: the same tables (the same checks, the same indexes) and rows,
//   one prepared INSERT per table with bound values, all in one transaction: the least SQLite
//   can do to store these rows.
// - SampleAgainstFloor and LeagueSeasonsAgainstFloor/N time the update's path and the floor in
//   turn within each iteration and print apply_to_floor, the ratio of the two; PerRowAtScale/N
//   prints per_row_to_sample, the update's cost per row at N league-seasons over its cost per
//   row on the sample documents, timed in the same iterations.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/sqlite3_shell.h"
#include "data/database.h"
#include "data/sql_dialect.h"
#include "platform/text.h"
#include "tests/update/text_row_statements.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

constexpr int kTeams = 18;
constexpr int kDays = 34;
constexpr int kGamesPerDay = kTeams / 2;

std::string Date(int dayOfSeason) {
  const int month = 8 + dayOfSeason / 28;
  return std::to_string(2006 + (month - 1) / 12) + "-" + std::to_string((month - 1) % 12 + 1) +
         "-" + std::to_string(1 + dayOfSeason % 28);
}

std::string TeamsDocument(int leagueSeasons) {
  std::string doc =
      "$teams;id,integer,0;name,string,40;short,string,10;founded,date,0;stadium,integer,0;"
      "_inactive,bool,0;$";
  for (int t = 1; t <= leagueSeasons * kTeams; ++t) {
    doc += std::to_string(t) + ",\"Club " + std::to_string(t) + " \\\"North\\\"\",C" +
           std::to_string(t) + "," + std::to_string(1880 + t % 100) + "-5-1," + std::to_string(t) +
           ",0;";
  }
  return doc + "$";
}

std::string DaysDocument(int leagueSeasons) {
  std::string doc =
      "$days;id,integer,0;league,integer,0;season,integer,0;day,integer,0;datefrom,date,0;"
      "dateto,date,0;_inactive,bool,0;$";
  int id = 0;
  for (int league = 1; league <= leagueSeasons; ++league) {
    for (int day = 1; day <= kDays; ++day) {
      doc += std::to_string(++id) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
             "," + Date(day * 7) + "," + Date(day * 7 + 2) + ",0;";
    }
  }
  return doc + "$";
}

std::string GamesDocument(int leagueSeasons) {
  std::string doc =
      "$games;id,integer,0;league,integer,0;season,integer,0;day,integer,0;teamh,integer,0;"
      "teamg,integer,0;goalsh,integer,0;goalsg,integer,0;result,string,10;date,timestamp,0;"
      "spectators,integer,0;_inactive,bool,0;$";
  int id = 0;
  for (int league = 1; league <= leagueSeasons; ++league) {
    for (int g = 0; g < kDays * kGamesPerDay; ++g) {
      const int day = g / kGamesPerDay + 1;
      const int home = (league - 1) * kTeams + g % kTeams + 1;
      const int guest = (league - 1) * kTeams + (g + 7) % kTeams + 1;
      const int goalsHome = g % 4;
      const int goalsGuest = g % 3;
      doc += std::to_string(++id) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
             "," + std::to_string(home) + "," + std::to_string(guest) + "," +
             std::to_string(goalsHome) + "," + std::to_string(goalsGuest) + "," +
             std::to_string(goalsHome) + ":" + std::to_string(goalsGuest) + "," + Date(day * 7) +
             " 15:30," + std::to_string(20000 + g * 37 % 50000) + ",0;";
    }
  }
  return doc + "$";
}

std::string StandingsDocument(int leagueSeasons) {
  std::string doc =
      "$tables;id,integer,0;league,integer,0;season,integer,0;day,integer,0;team,integer,0;"
      "position,integer,0;dev,integer,0;games,integer,0;wins,integer,0;draws,integer,0;"
      "looses,integer,0;goals,string,10;diff,integer,0;points,integer,0;_inactive,bool,0;$";
  int id = 0;
  for (int league = 1; league <= leagueSeasons; ++league) {
    for (int r = 0; r < kDays * kTeams; ++r) {
      const int slot = r % kTeams;
      const int day = r / kTeams + 1;
      const int wins = day / 2;
      const int draws = day / 4;
      const int looses = day - wins - draws;
      doc += std::to_string(++id) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
             "," + std::to_string((league - 1) * kTeams + slot + 1) + "," +
             std::to_string(slot + 1) + "," + std::to_string(r % 5 - 2) + "," +
             std::to_string(day) + "," + std::to_string(wins) + "," + std::to_string(draws) + "," +
             std::to_string(looses) + "," + std::to_string(wins * 2) + ":" +
             std::to_string(looses) + "," + std::to_string(wins * 2 - looses) + "," +
             std::to_string(wins * 3 + draws) + ",0;";
    }
  }
  return doc + "$";
}

std::vector<std::string> LeagueSeasonDocuments(int leagueSeasons) {
  return {TeamsDocument(leagueSeasons), DaysDocument(leagueSeasons), GamesDocument(leagueSeasons),
          StandingsDocument(leagueSeasons)};
}

// The build's sample documents in the order of their manifest; none when it cannot be read.
std::vector<std::string> SampleDocuments() {
  const std::filesystem::path folder = SAMPLE_DOCUMENTS;
  std::ifstream manifest(folder / "manifest.txt");
  std::vector<std::string> documents;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name.front() == '#') continue;
    std::ifstream file(folder / name, std::ios::binary);
    std::ostringstream bytes;
    if (!file || !(bytes << file.rdbuf())) return {};
    documents.push_back(bytes.str());
  }
  return documents;
}

// A database file in the temporary folder, removed (with its journal files) when done.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("scorelane-apply-bench-" + std::to_string(::getpid()) + "-" + name)) {
    Remove();
  }
  ~ScratchFile() { Remove(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void Remove() const {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path_.string() + suffix, ignored);
  }
  std::string Path() const { return path_.string(); }
  std::wstring Wide() const { return path_.wstring(); }

 private:
  std::filesystem::path path_;
};

// Sends a statement to SQLite and steps through its result, as the shell does.
bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

long long CountOf(sqlite3* db, const char* table) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = std::string("SELECT count(*) FROM ") + table;
  long long count = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    count = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return count;
}

// A translated statement without the parts that need our own functions.
std::string WithoutOwnFunctions(const std::string& sql) {
  static const std::regex kDatetimeParts(
      R"( COLLATE sl_datetime CHECK \(sl_isdatetime\([^()]*\)\))");
  return std::regex_replace(sql, kDatetimeParts, "");
}

// Everything the cases share, made once per workload: the documents, parsed, the statements
// that applying them to an empty database runs, as SQLite gets them, and what the database
// then holds, table by table.
class Workload {
 public:
  explicit Workload(const std::vector<std::string>& documents) {
    if (documents.empty()) {
      problem_ = "no documents (is the build's sample-documents folder there?)";
      return;
    }
    for (const std::string& bytes : documents) {
      documents_.emplace_back();
      documents_.back().Parse(bytes.c_str());
      rows_ += documents_.back().RowCount();
    }
    RecordStatements();
  }

  const std::vector<CDataTable>& Documents() const { return documents_; }
  std::int64_t Rows() const { return rows_; }
  // One statement a line, each ending with a semicolon, for the sqlite3 program.
  const std::string& Script() const { return script_; }
  // The CREATE TABLE and CREATE INDEX statements, for the floor.
  const std::vector<std::string>& Schema() const { return schema_; }
  // Empty when the workload can be run.
  const std::string& Problem() const { return problem_; }

  // Whether the file holds what applying the documents stores; opened without our dialect.
  bool HeldBy(const std::string& path) const {
    sqlite3* db = nullptr;
    bool whole = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const auto& [table, count] : counts_)
      whole = whole && CountOf(db, table.c_str()) == count;
    sqlite3_close_v2(db);
    return whole;
  }

 private:
  void RecordStatements() {
    ScratchFile file("record.sdf");
    CDatabase::Create(file.Wide());
    if (!ProcessDatabase().Open(file.Wide())) {
      problem_ = "cannot open a scratch database";
      return;
    }
    std::vector<std::wstring> statements;
    ProcessDatabase().SetStatementObserver(
        [&](std::wstring_view statement, bool) { statements.emplace_back(statement); });
    for (const CDataTable& document : documents_)
      ApplyDataTable(document);
    ProcessDatabase().SetStatementObserver(nullptr);
    for (const CDataTable& document : documents_) {
      CRowset rowset;
      if (rowset.Execute(L"SELECT count(*) AS n FROM " + document.Name()) &&
          rowset.FirstRow() == S_OK) {
        int count = 0;
        rowset.IntOf(L"n", count);
        counts_[platform::ToUtf8(document.Name())] = count;
      }
    }
    ProcessDatabase().Close();

    for (const std::wstring& statement : statements) {
      sqldialect::Translation translation;
      if (!sqldialect::TranslateStatement(statement, translation)) continue;
      const bool create = !translation.indexSql.empty();
      const std::string sql = create ? WithoutOwnFunctions(translation.sql) : translation.sql;
      AddToScript(sql);
      if (!create) continue;
      schema_.push_back(sql);
      AddToScript(translation.indexSql);
      schema_.push_back(translation.indexSql);
    }
    if (script_.find("sl_is") != std::string::npos) problem_ = "own functions left in the script";
  }

  void AddToScript(std::string sql) { script_ += ShellScriptLine(std::move(sql)); }

  std::vector<CDataTable> documents_;
  std::int64_t rows_ = 0;
  std::string script_;
  std::vector<std::string> schema_;
  std::map<std::string, long long> counts_;
  std::string problem_;
};

const Workload& LeagueSeasons(int count) {
  static std::map<int, std::unique_ptr<Workload>> made;
  auto& workload = made[count];
  if (!workload) workload = std::make_unique<Workload>(LeagueSeasonDocuments(count));
  return *workload;
}

const Workload& Sample() {
  static const Workload sample(SampleDocuments());
  return sample;
}

bool Usable(benchmark::State& state, const Workload& workload) {
  if (workload.Problem().empty()) return true;
  state.SkipWithError(workload.Problem().c_str());
  return false;
}

void CheckAndReset(benchmark::State& state, const Workload& workload, const ScratchFile& file) {
  state.PauseTiming();
  if (!workload.HeldBy(file.Path())) state.SkipWithError("the database does not hold the rows");
  file.Remove();
  state.ResumeTiming();
}

// Applies every document to a new database file and closes it again; the file is made first,
// outside the timed part when a state is given.
bool ApplyOnce(const Workload& workload, const ScratchFile& file,
               const RowStatementsMaker& makeStatements) {
  ProcessDatabase().Open(file.Wide());
  bool applied = true;
  for (const CDataTable& document : workload.Documents())
    applied = ApplyDataTable(ProcessDatabase(), document, nullptr, makeStatements) && applied;
  ProcessDatabase().Close();
  return applied;
}

void ApplyAll(benchmark::State& state, const Workload& workload,
              const RowStatementsMaker& makeStatements) {
  if (!Usable(state, workload)) return;
  ScratchFile file("apply.sdf");
  for (auto _ : state) {
    state.PauseTiming();
    CDatabase::Create(file.Wide());
    state.ResumeTiming();
    ApplyOnce(workload, file, makeStatements);
    CheckAndReset(state, workload, file);
  }
  state.SetItemsProcessed(state.iterations() * workload.Rows());
}

void BM_ApplyDataTable(benchmark::State& state) {
  ApplyAll(state, LeagueSeasons(static_cast<int>(state.range(0))), nullptr);
}

void BM_ApplyDataTableStatementTexts(benchmark::State& state) {
  ApplyAll(state, LeagueSeasons(static_cast<int>(state.range(0))), MakeTextRowStatements);
}

void ShellAll(benchmark::State& state, bool oneTransaction) {
  const Workload& workload = LeagueSeasons(static_cast<int>(state.range(0)));
  if (!Usable(state, workload)) return;
  ScratchFile script("script.sql");
  {
    // The journal settings of our connections; a transaction cannot change them.
    std::ofstream out(script.Path(), std::ios::binary);
    out << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n";
    out << (oneTransaction ? "BEGIN;\n" : "") << workload.Script()
        << (oneTransaction ? "COMMIT;\n" : "");
  }
  ScratchFile probe("probe.sql");
  std::ofstream(probe.Path(), std::ios::binary) << "SELECT 1;\n";
  ScratchFile file("shell.sdf");
  if (RunSqlite3(file.Path(), probe.Path()) != 0) {
    state.SkipWithError("the sqlite3 program is not installed (Debian package sqlite3)");
    return;
  }
  file.Remove();
  for (auto _ : state) {
    // The probes of missing tables fail on purpose, so the exit status says nothing here.
    RunSqlite3(file.Path(), script.Path());
    CheckAndReset(state, workload, file);
  }
  state.SetItemsProcessed(state.iterations() * workload.Rows());
}

void BM_Sqlite3ShellSameStatements(benchmark::State& state) {
  ShellAll(state, false);
}

void BM_Sqlite3ShellSameStatementsInOneTransaction(benchmark::State& state) {
  ShellAll(state, true);
}

// Binds one document value the way the statement would have written it.
void BindValue(sqlite3_stmt* stmt, int at, const std::wstring& type, const std::wstring& value) {
  if (value == L"NULL") {
    sqlite3_bind_null(stmt, at);
  } else if (type == L"integer" || type == L"bool") {
    sqlite3_bind_int64(stmt, at, platform::LeadingInteger(value));
  } else if (type == L"float") {
    sqlite3_bind_double(stmt, at, std::stod(value));
  } else {
    const std::string text = platform::ToUtf8(value);
    sqlite3_bind_text(stmt, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

// Inserts the document's active rows; a row the table's checks refuse is left out, as the
// update leaves it out.
bool InsertDocument(sqlite3* db, const CDataTable& document) {
  std::vector<std::int32_t> columns;
  std::string names;
  std::string marks;
  for (const auto& [index, column] : document.Columns()) {
    if (column.name.empty()) break;
    if (column.name == L"_inactive") continue;
    columns.push_back(index);
    names += (names.empty() ? "" : ", ") + platform::ToUtf8(column.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  const std::int32_t inactive = document.ColumnIndex(L"_inactive");
  const std::string sql = "INSERT INTO " + platform::ToUtf8(document.Name()) + " (" + names +
                          ") VALUES (" + marks + ")";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (CDataRow row = document.BeginRows(); ok && !row.AtEnd(); row.Next()) {
    if (inactive >= 0 && platform::LeadingInteger(row.ValueAt(inactive)) != 0) continue;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      BindValue(stmt, static_cast<int>(i + 1), document.ColumnType(columns[i]),
                row.ValueAt(columns[i]));
    }
    const int status = sqlite3_step(stmt);
    ok = status == SQLITE_DONE || (status & 0xFF) == SQLITE_CONSTRAINT;
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return ok;
}

bool FloorOnce(const Workload& workload, const ScratchFile& file) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  ok = ok && Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=NORMAL");
  for (const std::string& sql : workload.Schema())
    ok = ok && Exec(db, sql);
  ok = ok && Exec(db, "BEGIN");
  for (const CDataTable& document : workload.Documents())
    ok = ok && InsertDocument(db, document);
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close_v2(db);
  return ok;
}

void BM_SqliteOneTransactionFloor(benchmark::State& state) {
  const Workload& workload = LeagueSeasons(static_cast<int>(state.range(0)));
  if (!Usable(state, workload)) return;
  ScratchFile file("floor.sdf");
  for (auto _ : state) {
    if (!FloorOnce(workload, file)) state.SkipWithError("the floor's statements failed");
    CheckAndReset(state, workload, file);
  }
  state.SetItemsProcessed(state.iterations() * workload.Rows());
}

using Clock = std::chrono::steady_clock;

double SecondsOf(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The update's path on the workload, once, in seconds; negative when it did not store the rows.
double TimedApply(const Workload& workload, const ScratchFile& file) {
  CDatabase::Create(file.Wide());
  const auto start = Clock::now();
  ApplyOnce(workload, file, nullptr);
  const double seconds = SecondsOf(Clock::now() - start);
  const bool held = workload.HeldBy(file.Path());
  file.Remove();
  return held ? seconds : -1;
}

double TimedFloor(const Workload& workload, const ScratchFile& file) {
  const auto start = Clock::now();
  const bool ok = FloorOnce(workload, file);
  const double seconds = SecondsOf(Clock::now() - start);
  file.Remove();
  return ok ? seconds : -1;
}

// The update's path and the floor in turn, each iteration; apply_to_floor is their ratio.
void AgainstFloor(benchmark::State& state, const Workload& workload) {
  if (!Usable(state, workload)) return;
  ScratchFile file("against.sdf");
  double apply = 0;
  double floor = 0;
  for (auto _ : state) {
    const double a = TimedApply(workload, file);
    const double f = TimedFloor(workload, file);
    if (a < 0 || f < 0) {
      state.SkipWithError("a path did not store the rows");
      return;
    }
    apply += a;
    floor += f;
  }
  state.counters["rows"] = static_cast<double>(workload.Rows());
  state.counters["apply_ms"] = 1000 * apply / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
  state.counters["apply_to_floor"] = apply / floor;
}

void BM_SampleAgainstFloor(benchmark::State& state) {
  AgainstFloor(state, Sample());
}

void BM_LeagueSeasonsAgainstFloor(benchmark::State& state) {
  AgainstFloor(state, LeagueSeasons(static_cast<int>(state.range(0))));
}

// The update's cost per row at N league-seasons against its cost per row on the sample.
void BM_PerRowAtScale(benchmark::State& state) {
  const Workload& sample = Sample();
  const Workload& large = LeagueSeasons(static_cast<int>(state.range(0)));
  if (!Usable(state, sample) || !Usable(state, large)) return;
  ScratchFile file("scale.sdf");
  double sampleSeconds = 0;
  double largeSeconds = 0;
  for (auto _ : state) {
    const double s = TimedApply(sample, file);
    const double l = TimedApply(large, file);
    if (s < 0 || l < 0) {
      state.SkipWithError("a workload was not stored whole");
      return;
    }
    sampleSeconds += s;
    largeSeconds += l;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const double samplePerRow = sampleSeconds / iterations / static_cast<double>(sample.Rows());
  const double largePerRow = largeSeconds / iterations / static_cast<double>(large.Rows());
  state.counters["rows"] = static_cast<double>(large.Rows());
  state.counters["sample_us_per_row"] = 1e6 * samplePerRow;
  state.counters["us_per_row"] = 1e6 * largePerRow;
  state.counters["per_row_to_sample"] = largePerRow / samplePerRow;
}

BENCHMARK(BM_ApplyDataTable)->Arg(4)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyDataTableStatementTexts)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellSameStatements)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellSameStatementsInOneTransaction)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SqliteOneTransactionFloor)
    ->Arg(4)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SampleAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeagueSeasonsAgainstFloor)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerRowAtScale)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
