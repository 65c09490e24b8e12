// What applying a season's update documents costs, against what SQLite needs for the same rows.
//
// The documents are shaped like a full season's data files: 60 teams, 114 matchdays, 1,000
// games and 6,500 standings rows (ids, small numbers, short texts and dates; what matters for
// the cost is the number of rows and the kinds of values, not football sense). Each case starts
// from an empty database file and ends with the connection closed, so the timed work includes
// opening, every statement and the final checkpoint. Wall time throughout, since the sqlite3
// case does its work in another process.
//
// - ApplyDataTable: the update's own path, one statement after another, each committed on its
//   own (a probe, a CREATE TABLE per document, then per row an id query and an INSERT).
// - ApplyDataTableInOneTransaction: the same inside BEGIN and COMMIT, to show how much of the
//   above is the commits rather than the statements.
// - Sqlite3ShellSameStatements: the sqlite3 program reading the same statements from a file,
//   each committed on its own, with the same journal settings; and InOneTransaction, the same
//   inside BEGIN and COMMIT. It gets the statements as our
//   layer hands them to SQLite (the column type checks and the index on id included), minus the
//   datetime check and collation, which are our own functions that the shell does not have; a
//   statement that fails for us fails for it too (the probes of missing tables). So the ratio
//   to the first case is what the dialect translation, our datetime check and CRowset's
//   whole-result copy add.
// - SqliteOneTransactionFloor: the same tables and rows, one prepared INSERT per table with
//   bound values, all in one transaction: the least SQLite can do to store these rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bench/sqlite3_shell.h"
#include "data/database.h"
#include "data/sql_dialect.h"
#include "platform/text.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

constexpr int kTeams = 60;
constexpr int kLeagues = 3;
constexpr int kDaysPerLeague = 38;
constexpr int kGames = 1000;
constexpr int kStandings = 6500;
constexpr int kRows = kTeams + kLeagues * kDaysPerLeague + kGames + kStandings;

std::string Date(int dayOfSeason) {
  const int month = 8 + dayOfSeason / 28;
  return std::to_string(2006 + (month - 1) / 12) + "-" + std::to_string((month - 1) % 12 + 1) +
         "-" + std::to_string(1 + dayOfSeason % 28);
}

std::string TeamsDocument() {
  std::string doc =
      "$teams;id,integer,0;name,string,40;short,string,10;founded,date,0;stadium,integer,0;"
      "_inactive,bool,0;$";
  for (int t = 1; t <= kTeams; ++t) {
    doc += std::to_string(t) + ",\"Club " + std::to_string(t) + " \\\"North\\\"\",C" +
           std::to_string(t) + "," + std::to_string(1880 + t) + "-5-1," + std::to_string(t) + ",0;";
  }
  return doc + "$";
}

std::string DaysDocument() {
  std::string doc =
      "$days;id,integer,0;league,integer,0;season,integer,0;day,integer,0;datefrom,date,0;"
      "dateto,date,0;_inactive,bool,0;$";
  int id = 0;
  for (int league = 1; league <= kLeagues; ++league) {
    for (int day = 1; day <= kDaysPerLeague; ++day) {
      doc += std::to_string(++id) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
             "," + Date(day * 7) + "," + Date(day * 7 + 2) + ",0;";
    }
  }
  return doc + "$";
}

std::string GamesDocument() {
  std::string doc =
      "$games;id,integer,0;league,integer,0;season,integer,0;day,integer,0;teamh,integer,0;"
      "teamg,integer,0;goalsh,integer,0;goalsg,integer,0;result,string,10;date,timestamp,0;"
      "spectators,integer,0;_inactive,bool,0;$";
  for (int g = 0; g < kGames; ++g) {
    const int league = g % kLeagues + 1;
    const int day = (g / kLeagues) / 10 % kDaysPerLeague + 1;
    const int home = (league - 1) * 20 + g % 20 + 1;
    const int guest = (league - 1) * 20 + (g + 7) % 20 + 1;
    const int goalsHome = g % 4;
    const int goalsGuest = g % 3;
    doc += std::to_string(g + 1) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
           "," + std::to_string(home) + "," + std::to_string(guest) + "," +
           std::to_string(goalsHome) + "," + std::to_string(goalsGuest) + "," +
           std::to_string(goalsHome) + ":" + std::to_string(goalsGuest) + "," + Date(day * 7) +
           " 15:30," + std::to_string(20000 + g * 37 % 50000) + ",0;";
  }
  return doc + "$";
}

std::string StandingsDocument() {
  std::string doc =
      "$tables;id,integer,0;league,integer,0;season,integer,0;day,integer,0;team,integer,0;"
      "position,integer,0;dev,integer,0;games,integer,0;wins,integer,0;draws,integer,0;"
      "looses,integer,0;goals,string,10;diff,integer,0;points,integer,0;_inactive,bool,0;$";
  for (int r = 0; r < kStandings; ++r) {
    const int slot = r % 20;
    const int day = r / 20 % kDaysPerLeague + 1;
    const int league = r / (20 * kDaysPerLeague) % kLeagues + 1;
    const int wins = day / 2;
    const int draws = day / 4;
    const int looses = day - wins - draws;
    doc += std::to_string(r + 1) + "," + std::to_string(league) + ",2007," + std::to_string(day) +
           "," + std::to_string((league - 1) * 20 + slot + 1) + "," + std::to_string(slot + 1) +
           "," + std::to_string(r % 5 - 2) + "," + std::to_string(day) + "," +
           std::to_string(wins) + "," + std::to_string(draws) + "," + std::to_string(looses) + "," +
           std::to_string(wins * 2) + ":" + std::to_string(looses) + "," +
           std::to_string(wins * 2 - looses) + "," + std::to_string(wins * 3 + draws) + ",0;";
  }
  return doc + "$";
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

// Whether the file holds every row of the season; opened without our dialect.
bool HoldsTheSeason(const std::string& path) {
  sqlite3* db = nullptr;
  bool whole = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  whole = whole && CountOf(db, "teams") == kTeams &&
          CountOf(db, "days") == kLeagues * kDaysPerLeague && CountOf(db, "games") == kGames &&
          CountOf(db, "tables") == kStandings;
  sqlite3_close_v2(db);
  return whole;
}

// A translated statement without the parts that need our own functions.
std::string WithoutOwnFunctions(const std::string& sql) {
  static const std::regex kDatetimeParts(
      R"( COLLATE sl_datetime CHECK \(sl_isdatetime\([^()]*\)\))");
  return std::regex_replace(sql, kDatetimeParts, "");
}

// Everything the cases share, made once: the documents, parsed, and the statements that
// applying them to an empty database runs, as SQLite gets them.
class Season {
 public:
  Season() {
    for (const std::string& bytes :
         {TeamsDocument(), DaysDocument(), GamesDocument(), StandingsDocument()}) {
      documents_.emplace_back();
      documents_.back().Parse(bytes.c_str());
    }
    RecordStatements();
  }

  const std::vector<CDataTable>& Documents() const { return documents_; }
  // One statement a line, each ending with a semicolon, for the sqlite3 program.
  const std::string& Script() const { return script_; }
  // The CREATE TABLE and CREATE INDEX statements, for the floor.
  const std::vector<std::string>& Schema() const { return schema_; }
  // Empty when the statements could not be prepared for SQLite without our dialect.
  const std::string& Problem() const { return problem_; }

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
  std::string script_;
  std::vector<std::string> schema_;
  std::string problem_;
};

const Season& TheSeason() {
  static const Season season;
  return season;
}

void CheckAndReset(benchmark::State& state, const ScratchFile& file) {
  state.PauseTiming();
  if (!HoldsTheSeason(file.Path())) state.SkipWithError("the database does not hold the season");
  file.Remove();
  state.ResumeTiming();
}

void ApplyAll(benchmark::State& state, bool oneTransaction) {
  const Season& season = TheSeason();
  ScratchFile file("apply.sdf");
  for (auto _ : state) {
    state.PauseTiming();
    CDatabase::Create(file.Wide());
    state.ResumeTiming();
    ProcessDatabase().Open(file.Wide());
    CRowset transaction;
    if (oneTransaction) transaction.Execute(L"BEGIN");
    for (const CDataTable& document : season.Documents())
      ApplyDataTable(document);
    if (oneTransaction) transaction.Execute(L"COMMIT");
    ProcessDatabase().Close();
    CheckAndReset(state, file);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ApplyDataTable(benchmark::State& state) {
  ApplyAll(state, false);
}

void BM_ApplyDataTableInOneTransaction(benchmark::State& state) {
  ApplyAll(state, true);
}

void ShellAll(benchmark::State& state, bool oneTransaction) {
  const Season& season = TheSeason();
  if (!season.Problem().empty()) {
    state.SkipWithError(season.Problem().c_str());
    return;
  }
  ScratchFile script("script.sql");
  {
    // The journal settings of our connections; a transaction cannot change them.
    std::ofstream out(script.Path(), std::ios::binary);
    out << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n";
    out << (oneTransaction ? "BEGIN;\n" : "") << season.Script()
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
    CheckAndReset(state, file);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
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

bool InsertDocument(sqlite3* db, const CDataTable& document) {
  std::vector<std::int32_t> columns;
  std::string names;
  std::string marks;
  for (const auto& [index, column] : document.Columns()) {
    if (column.name == L"_inactive") continue;
    columns.push_back(index);
    names += (names.empty() ? "" : ", ") + platform::ToUtf8(column.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  const std::string sql = "INSERT INTO " + platform::ToUtf8(document.Name()) + " (" + names +
                          ") VALUES (" + marks + ")";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (CDataRow row = document.BeginRows(); ok && !row.AtEnd(); row.Next()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      BindValue(stmt, static_cast<int>(i + 1), document.ColumnType(columns[i]),
                row.ValueAt(columns[i]));
    }
    ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return ok;
}

void BM_SqliteOneTransactionFloor(benchmark::State& state) {
  const Season& season = TheSeason();
  if (!season.Problem().empty()) {
    state.SkipWithError(season.Problem().c_str());
    return;
  }
  ScratchFile file("floor.sdf");
  for (auto _ : state) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    ok = ok && Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=NORMAL");
    for (const std::string& sql : season.Schema())
      ok = ok && Exec(db, sql);
    ok = ok && Exec(db, "BEGIN");
    for (const CDataTable& document : season.Documents())
      ok = ok && InsertDocument(db, document);
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close_v2(db);
    if (!ok) state.SkipWithError("the floor's statements failed");
    CheckAndReset(state, file);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ApplyDataTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyDataTableInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellSameStatements)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3ShellSameStatementsInOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SqliteOneTransactionFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
