// What opening each page costs, against what the sqlite3 program needs for the same page's
// statements on the same database file.
//
// The database is made once per run in a temporary folder, from the update documents of a
// season of three leagues (league_season.h: 1,066 games, 6,396 standings rows), applied with
// the update's own ApplyDataTable; the language and the league selection are then stored the
// way the settings page stores them. Today is pinned to the Monday after the last matchday,
// the favourite league is 1 and the favourite team 7, in memory only; the registry is the run's
// own, in memory, and HOME with the XDG folders point into the temporary folder, so nothing of
// the user's is read or written.
//
// The pages are opened at the addresses that the menu bar and the pages' own links write: league
// 1 on its last matchday, that matchday's game with the most goals, team 12 and its stadium.
//
// - Page/<name>: our program on the in-memory display, as start-up makes it (main
//   window 480 x 588, viewer class, page manager, all fourteen pages), and per iteration
//   Navigate to the page's address from the same page, then the queued messages run: the close
//   of the previous page (its viewer destroyed), the opening (viewer created, banner painted),
//   every statement, the document written and pushed into the viewer, and the paint requests
//   that follow. The settings sub-pages are links followed in the settings page's viewer: the
//   statements, the document and its push. The program folder is the temporary folder, and its
//   images folder holds the build's banner pictures, copied with their modification times, so
//   the banners are decoded, or copied from the decoded pictures kept, as in the program.
// - Sqlite3/<name>: the statements that opening the page once ran (recorded with the statement
//   observer, from the second opening, so that what the page caches is not counted), in
//   SQLite's dialect exactly as our layer hands them to SQLite, fed to the sqlite3 program on
//   the same file, its rows written to the null device. Our datetime columns are declared with
//   our collation and the statements call our dateadd and datepart, which sqlite3 does not
//   have; it loads them from an extension built from the same dialect source (shell_dialect.cpp),
//   so both sides compare and sort the same datetimes by the same code and return the same rows
//   (checked once per page before the timing). Starting sqlite3 costs far more than a page,
//   so one iteration runs a script of N repetitions of the page's statements and a script with
//   only the extension's loading, and counts (first - second) / N; N is chosen per page so
//   that the repetitions take about a quarter of a second.
//
// The sqlite3 figure is SQLite's work plus what sqlite3 adds to each statement (reading its
// line of the script, printing the rows: some 9 microseconds for a bare SELECT 1 on a 2 GHz
// machine), which weighs on the pages of many small statements. Beyond that, the difference of
// the two is what our side adds for a page: the dialect translation, CRowset's whole-result
// copy into wide texts, the markup, and the windows and messages of the in-memory display. Wall
// time throughout, as sqlite3 runs in another process. A page that runs no statement has no
// sqlite3 case. Without the sqlite3 program (Debian package sqlite3) its cases report why they
// were skipped, and the run still ends normally. At the end each page's time is set beside the
// sqlite3 program's for its statements, as their ratio.
//
// - Floor/<name>: the same statements in this process, each prepared from its text as our layer
//   hands it to SQLite, stepped with every value read, and finalized, on a connection of its own;
//   what any program that prepares the page's texts does at the least.
// - Page50/<name>, Page300/<name>: the page as Page/<name>, on a copy of the database with 50
//   and 300 league-seasons (more_seasons.h: leagues and teams of their own, so the rows the pages
//   show stay the same while the tables grow).
//
// The last table sets each page beside its floor, and its time at 50 and 300 league-seasons
// beside its time on the sample. Only the pages that list every team or league (teams without a
// league, the general settings, the league selection) are to grow with the database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/banner_image.h"
#include "app/page_manager.h"
#include "bench/league_season.h"
#include "bench/more_seasons.h"
#include "bench/sqlite3_shell.h"
#include "data/database.h"
#include "data/sql_dialect.h"
#include "league/settings.h"
#include "platform/headless/message_pump.h"
#include "platform/headless/shown_document.h"
#include "platform/html_view.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "program/shell.h"
#include "testing/private_home.h"
#include "testing/temp_folder.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

constexpr int kFavouriteTeam = 7;
constexpr int kShownTeam = 12;
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 588;
// How long the repetitions of one shell iteration should take, and the bounds of N.
constexpr double kShellSeconds = 0.25;
constexpr int kFewestRepetitions = 20;
constexpr int kMostRepetitions = 20000;
constexpr int kShellIterations = 5;

struct PageCase {
  std::string name;
  // The address to open; for a settings sub-page, the link followed in the settings viewer.
  std::wstring target;
  bool subPage = false;
};

std::vector<PageCase> PageCases(const LeagueSeason& season) {
  const std::wstring last = std::to_wstring(LeagueSeason::Matchdays(1));
  const std::wstring team = std::to_wstring(kShownTeam);
  // The addresses as the menu bar and the pages' own links write them.
  return {
      {"main", L"main"},
      {"league", L"league?league=1"},
      {"table", L"table?league=1&season=2007&day=" + last},
      {"games", L"games?league=1&season=2007&day=" + last},
      {"game", L"game?id=" + std::to_wstring(season.FeaturedGame()) + L"."},
      {"goalgetters", L"goalgetters"},
      {"myteam", L"myteam"},
      {"teams", L"teams"},
      {"team", L"team?id=" + team + L"."},
      {"stadiums", L"stadiums"},
      {"stadium", L"stadium?id=" + team},
      {"teamgraph", L"teamgraph?id=" + team},
      {"settings", L"settings"},
      {"settings/general", L"general", true},
      {"settings/language", L"language", true},
      {"settings/selectleagues", L"selectleagues", true},
  };
}

// Applies the season's documents to the empty database, in one transaction to save the
// setup's time, and checks that every row arrived.
bool FillDatabase(const LeagueSeason& season, std::string& problem) {
  if (season.Documents().empty()) {
    problem = "the season's documents were not made: " + season.Error();
    return false;
  }
  CRowset rowset;
  rowset.Execute(L"BEGIN");
  for (const std::string& bytes : season.Documents()) {
    CDataTable document;
    if (!document.Parse(bytes.c_str()) || !ApplyDataTable(document)) {
      problem = "a season document was refused: " + bytes.substr(0, 40);
      return false;
    }
  }
  rowset.Execute(L"COMMIT");
  const auto countOf = [&](const wchar_t* table) {
    int count = -1;
    if (rowset.Execute(std::wstring(L"SELECT COUNT(*) AS n FROM ") + table) &&
        rowset.FirstRow() == S_OK) {
      rowset.IntOf(L"n", count);
    }
    return count;
  };
  if (countOf(L"games") != season.Games() || countOf(L"tables") != season.StandingsRows() ||
      countOf(L"goals") != season.Goals()) {
    problem = "the database does not hold the whole season";
    return false;
  }
  return true;
}

// Our program on the in-memory display, as start-up makes it.
class HeadlessProgram {
 public:
  bool Start(std::string& problem) {
    // The settings table is made the way the program makes it, then the language stored; the
    // shell loads it.
    GetLastChange(ProcessDatabase());
    SaveLanguage(ProcessDatabase(), L"german");
    ShellOptions options;
    options.width = kWindowWidth;
    options.height = kWindowHeight;
    SYSTEMTIME today{};
    today.wYear = LeagueSeason::kTodayYear;
    today.wMonth = LeagueSeason::kTodayMonth;
    today.wDay = LeagueSeason::kTodayDay;
    options.today = today;
    options.favourites = ShellFavourites{1, kFavouriteTeam};
    options.registry = platform::RegistryStore::Memory();
    if (shell_.Start(options) != ShellStart::kStarted) {
      problem = "cannot create the main window";
      return false;
    }
    main_ = shell_.MainWindow();
    platform::headless::RunQueuedMessages();
    return SelectAllLeagues(problem);
  }

  ~HeadlessProgram() {
    shell_.DestroyMainWindow();
    platform::headless::RunQueuedMessages();
  }

  // Opens the page (a sub-page: follows its link in the settings viewer) and runs what that
  // queued. False when the page is not shown.
  bool Show(const PageCase& page) {
    if (!page.subPage) {
      const bool opened = PageManager().Navigate(page.target);
      platform::headless::RunQueuedMessages();
      return opened;
    }
    if (PageManager().CurrentPage() != L"settings") {
      PageManager().Navigate(L"settings");
      platform::headless::RunQueuedMessages();
    }
    const HWND viewer = Viewer();
    if (viewer == nullptr) return false;
    platform::FollowHtmlTarget(viewer, page.target);
    platform::headless::RunQueuedMessages();
    return true;
  }

  // Whether the page shows what it should: its document, whole, in the viewer; the team graph,
  // which draws on the main window, only its name in the history.
  bool Shows(const PageCase& page) const {
    const std::wstring current = PageManager().CurrentPage();
    if (current == L"teamgraph") return page.name == "teamgraph";
    const std::wstring document = Document();
    if (document.find(L"</html>") == std::wstring::npos) return false;
    if (page.subPage) return current == L"settings";
    return page.target == current || page.target.starts_with(current + L"?");
  }

  // The statements of one showing of the page, after one showing that is not recorded.
  std::vector<std::wstring> StatementsOf(const PageCase& page) {
    Show(page);
    std::vector<std::wstring> statements;
    ProcessDatabase().SetStatementObserver(
        [&](std::wstring_view statement, bool) { statements.emplace_back(statement); });
    Show(page);
    ProcessDatabase().SetStatementObserver(nullptr);
    return statements;
  }

 private:
  HWND Viewer() const { return platform::headless::CurrentViewer(main_); }
  std::wstring Document() const { return platform::headless::ShownDocument(main_); }

  // Every league chosen for updates, through the settings page's form.
  bool SelectAllLeagues(std::string& problem) {
    PageManager().Navigate(L"settings");
    platform::headless::RunQueuedMessages();
    const HWND viewer = Viewer();
    if (viewer != nullptr)
      platform::FollowHtmlTarget(viewer, L"saveselectleagues?1=sel&2=sel&3=sel");
    platform::headless::RunQueuedMessages();
    CRowset rowset;
    if (!rowset.Execute(L"SELECT league FROM selectedleagues WHERE selected=1") ||
        rowset.RowCount() != LeagueSeason::kLeagues) {
      problem = "the league selection was not stored";
      return false;
    }
    return true;
  }

  Shell shell_;
  HWND main_ = nullptr;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimedShell(const std::string& database, const std::string& script) {
  const auto start = std::chrono::steady_clock::now();
  RunSqlite3(database, script);
  return SecondsSince(start);
}

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

// The build's banner pictures into the program folder's images folder, each with its own
// modification time: the program finds its pictures installed long before it runs, and
// decoded pictures are kept only for files that have not just been written.
bool InstallPictures(const std::filesystem::path& programFolder, std::string& problem) {
  const std::filesystem::path from = SL_BUILD_IMAGES;
  const std::filesystem::path to = programFolder / "images";
  std::error_code error;
  std::filesystem::create_directories(to, error);
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
    if (entry.path().extension() != ".gif") continue;
    const std::filesystem::path target = to / entry.path().filename();
    if (!std::filesystem::copy_file(entry.path(), target, error)) break;
    std::filesystem::last_write_time(target, std::filesystem::last_write_time(entry.path()), error);
    if (error) break;
    ++pictures;
  }
  if (error || pictures == 0) {
    problem = "cannot copy the banner pictures from " + from.string() + ": " +
              (error ? error.message() : "there are none (build the target sl_pictures_made)");
    return false;
  }
  platform::SetExecutablePathForTesting(platform::FromUtf8((programFolder / "scorelane").string()));
  return true;
}

// One page's statements for the sqlite3 program: the scripts, and why its case cannot run when
// it cannot.
struct ShellCase {
  std::string problem;
  std::string repeated;  // the path of the script with the statements N times
  int repetitions = 0;
  std::size_t statements = 0;
};

class ShellCases {
 public:
  ShellCases(const TempFolder& folder, std::string database)
      : folder_(folder), database_(std::move(database)) {
    loadLine_ = ".load \"" + std::string(SL_SHELL_DIALECT) + "\" sl_dialect_init\n";
    empty_ = (folder_ / "empty.sql").string();
    std::ofstream(empty_, std::ios::binary) << loadLine_;
    problem_ = Probe();
  }

  const std::string& Database() const { return database_; }
  const std::string& EmptyScript() const { return empty_; }

  ShellCase Prepare(const std::string& name, const std::vector<std::wstring>& statements) {
    ShellCase shell;
    shell.statements = statements.size();
    if (!problem_.empty()) {
      shell.problem = problem_;
      return shell;
    }
    if (statements.empty()) {
      shell.problem = "the page runs no statement: nothing to compare";
      return shell;
    }
    std::string body;
    long long rows = 0;
    for (const std::wstring& statement : statements) {
      sqldialect::Translation translation;
      sqldialect::TranslateStatement(statement, translation);
      // A statement the page runs on a table the database does not have (a season's deductions,
      // how fresh its results are) fails; the shell, which would print an error for it, is
      // given only those that run.
      CRowset rowset;
      if (!rowset.Execute(statement)) continue;
      body += ShellScriptLine(translation.sql);
      rows += rowset.RowCount();
    }
    const std::string stem = (folder_ / Stem(name)).string();
    shell.problem = CheckRows(stem, body, rows);
    if (!shell.problem.empty()) return shell;
    shell.repetitions = Repetitions(stem, body);
    shell.repeated = WriteScript(stem + "-repeated.sql", body, shell.repetitions);
    return shell;
  }

 private:
  static std::string Stem(std::string name) {
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
  }

  std::string Probe() const {
    const std::string script = (folder_ / "probe.sql").string();
    const std::string output = (folder_ / "probe.out").string();
    std::ofstream(script, std::ios::binary)
        << loadLine_ << "SELECT datepart('month','2007-4-30');\n";
    if (RunSqlite3(database_, script, output) < 0) {
      return "the sqlite3 program is not installed (Debian package sqlite3)";
    }
    if (ReadFile(output) != "4\n") return "the sqlite3 program cannot load the dialect extension";
    return {};
  }

  std::string WriteScript(const std::string& path, const std::string& body, int repetitions) const {
    std::ofstream out(path, std::ios::binary);
    out << loadLine_;
    for (int i = 0; i < repetitions; ++i)
      out << body;
    return path;
  }

  // Empty when sqlite3 prints as many rows as our rowsets held, and no message.
  std::string CheckRows(const std::string& stem, const std::string& body, long long rows) const {
    const std::string script = WriteScript(stem + "-once.sql", body, 1);
    const std::string output = stem + "-once.out";
    const std::string errors = stem + "-once.err";
    RunSqlite3(database_, script, output, errors);
    const std::string printed = ReadFile(output);
    const auto lines = std::count(printed.begin(), printed.end(), '\n');
    if (lines != rows || !ReadFile(errors).empty()) {
      return "the sqlite3 program gave " + std::to_string(lines) + " rows instead of " +
             std::to_string(rows) + ": " + ReadFile(errors);
    }
    return {};
  }

  // N such that the repetitions take about kShellSeconds, from a first measure of a few.
  int Repetitions(const std::string& stem, const std::string& body) const {
    const std::string script = WriteScript(stem + "-calibrate.sql", body, kFewestRepetitions);
    const double few = TimedShell(database_, script) - TimedShell(database_, empty_);
    const double each = std::max(few / kFewestRepetitions, 1e-6);
    return std::clamp(static_cast<int>(kShellSeconds / each), kFewestRepetitions, kMostRepetitions);
  }

  const TempFolder& folder_;
  std::string database_;
  std::string loadLine_;
  std::string empty_;
  std::string problem_;
};

void BM_Page(benchmark::State& state, HeadlessProgram& program, const PageCase& page,
             std::size_t statements) {
  if (!program.Show(page) || !program.Shows(page)) {
    state.SkipWithError("the page does not show its document");
    return;
  }
  for (auto _ : state)
    program.Show(page);
  state.counters["statements"] = static_cast<double>(statements);
}

void BM_Sqlite3(benchmark::State& state, const ShellCases& shells, const ShellCase& shell) {
  if (!shell.problem.empty()) {
    state.SkipWithError(shell.problem.c_str());
    return;
  }
  for (auto _ : state) {
    const double repeated = TimedShell(shells.Database(), shell.repeated);
    const double empty = TimedShell(shells.Database(), shells.EmptyScript());
    state.SetIterationTime(std::max(0.0, (repeated - empty) / shell.repetitions));
  }
  state.counters["statements"] = static_cast<double>(shell.statements);
  state.counters["N"] = shell.repetitions;
}

// The console's report, and each case's time per iteration kept for the ratios (the least of its
// repetitions, with --benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // With repetitions, the fastest: the machine's other work only ever adds time.
      const double time = run.GetAdjustedRealTime();
      const auto [kept, added] = times_.emplace(run.run_name.function_name, time);
      if (!added) kept->second = std::min(kept->second, time);
    }
  }

  // Each page beside the sqlite3 program on its statements, microseconds.
  void PrintRatios(const std::vector<PageCase>& pages, std::ostream& out) const {
    out << "\nPage against the sqlite3 program on its statements (microseconds):\n";
    for (const PageCase& page : pages) {
      const auto ours = times_.find("Page/" + page.name);
      const auto shell = times_.find("Sqlite3/" + page.name);
      if (ours == times_.end() || shell == times_.end() || shell->second <= 0) continue;
      out << "  " << std::left << std::setw(24) << page.name << std::right << std::fixed
          << std::setprecision(1) << std::setw(9) << ours->second << std::setw(9) << shell->second
          << std::setprecision(2) << std::setw(7) << ours->second / shell->second << "\n";
    }
  }

  // The case's time kept; 0 when it did not run.
  double TimeOf(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> times_;
};

// The floor of a page's statements in this process: each statement, as our layer hands it to
// SQLite, prepared from its text, stepped to its end with every value read, and finalized, on a
// connection of its own to the same file with our dialect's functions and collation; what a
// program that prepares the same texts would do at the least.
class StatementFloor {
 public:
  explicit StatementFloor(const std::string& database) {
    if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        !sqldialect::InstallDialect(db_)) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
  ~StatementFloor() { sqlite3_close_v2(db_); }
  StatementFloor(const StatementFloor&) = delete;
  StatementFloor& operator=(const StatementFloor&) = delete;

  // The page's statements translated; why they cannot be run when they cannot.
  std::string Take(const std::vector<std::wstring>& statements,
                   std::vector<std::string>& out) const {
    if (db_ == nullptr) return "cannot open the floor's connection";
    for (const std::wstring& statement : statements) {
      sqldialect::Translation translation;
      sqldialect::TranslateStatement(statement, translation);
      out.push_back(translation.sql);
      // One that fails in our layer too is part of the page (its preparing is what it costs);
      // one that only the floor cannot run would not be the same work.
      if (!Run(out.back()) && CRowset().Execute(statement)) {
        return "a statement of the page fails here only: " + platform::ToUtf8(statement);
      }
    }
    return {};
  }

  bool Run(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      return false;
    }
    const int columns = sqlite3_column_count(stmt);
    int status = SQLITE_ROW;
    long long sum = 0;
    while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER) {
          sum += sqlite3_column_int64(stmt, i);
        } else {
          sum += sqlite3_column_bytes(stmt, i);
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
        }
      }
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(stmt);
    return status == SQLITE_DONE;
  }

 private:
  sqlite3* db_ = nullptr;
};

void BM_Floor(benchmark::State& state, const StatementFloor& floor,
              const std::vector<std::string>& statements, const std::string& problem) {
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  for (auto _ : state) {
    for (const std::string& sql : statements)
      floor.Run(sql);
  }
  state.counters["statements"] = static_cast<double>(statements.size());
}

// The database with more league-seasons: a copy of the sample's file, added to.
std::string LargerDatabase(const TempFolder& folder, const std::string& sample, int leagueSeasons,
                           std::string& problem) {
  const std::string path = (folder / ("maindb-" + std::to_string(leagueSeasons) + ".sdf")).string();
  std::error_code error;
  if (!std::filesystem::copy_file(sample, path, error)) {
    problem = "cannot copy the database: " + error.message();
    return {};
  }
  CDatabase larger;
  if (!larger.Open(platform::FromUtf8(path)) || !AddLeagueSeasons(larger, leagueSeasons, problem)) {
    if (problem.empty()) problem = "cannot open " + path;
    return {};
  }
  CRowset(larger).Execute(L"PRAGMA wal_checkpoint(TRUNCATE)");
  return path;
}

// The process's database, switched to the file when it is open on another.
bool UseDatabase(const std::string& path) {
  const std::wstring wide = platform::FromUtf8(path);
  if (ProcessDatabase().Path() == wide) return true;
  ProcessDatabase().Close();
  return ProcessDatabase().Open(wide);
}

// A page on the process's database switched to path; shown twice first, as the page's first
// showing on another database fills what it keeps.
void BM_PageOn(benchmark::State& state, HeadlessProgram& program, const PageCase& page,
               const std::string& path) {
  if (!UseDatabase(path)) {
    state.SkipWithError("cannot open the database");
    return;
  }
  program.Show(page);
  if (!program.Show(page) || !program.Shows(page)) {
    state.SkipWithError("the page does not show its document");
    return;
  }
  for (auto _ : state)
    program.Show(page);
}

// Each page against its statements' floor, and on more league-seasons against the sample.
void PrintScaleRatios(const RatioReporter& reporter, const std::vector<PageCase>& pages,
                      const std::vector<int>& sizes, std::ostream& out) {
  out << "\nPage against its statements prepared from their texts, and on more league-seasons "
         "against the sample (microseconds):\n";
  out << "  " << std::left << std::setw(24) << "page" << std::right << std::setw(9) << "page"
      << std::setw(9) << "floor" << std::setw(7) << "ratio";
  for (int size : sizes)
    out << std::setw(9) << size << std::setw(7) << "ratio";
  out << "\n";
  for (const PageCase& page : pages) {
    const double ours = reporter.TimeOf("Page/" + page.name);
    const double floor = reporter.TimeOf("Floor/" + page.name);
    if (ours <= 0) continue;
    out << "  " << std::left << std::setw(24) << page.name << std::right << std::fixed
        << std::setprecision(1) << std::setw(9) << ours << std::setw(9) << floor
        << std::setprecision(2) << std::setw(7) << (floor > 0 ? ours / floor : 0.0);
    for (int size : sizes) {
      const double larger = reporter.TimeOf("Page" + std::to_string(size) + "/" + page.name);
      out << std::setprecision(1) << std::setw(9) << larger << std::setprecision(2) << std::setw(7)
          << larger / ours;
    }
    out << "\n";
  }
}

int Fail(const std::string& problem) {
  std::cerr << "page_bench: " << problem << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TempFolder folder;
  std::string problem;
  // Whatever might reach the registry store finds it here, not in the user's folder.
  if (folder.Path().empty() || !UsePrivateHome(folder.Path()))
    return Fail("cannot make a temporary folder");

  if (!InstallPictures(folder.Path(), problem)) return Fail(problem);
  const std::string database = (folder / "maindb.sdf").string();
  const LeagueSeason season;
  if (!CDatabase::Create(platform::FromUtf8(database)) ||
      !ProcessDatabase().Open(platform::FromUtf8(database))) {
    return Fail("cannot make the database " + database);
  }
  if (!FillDatabase(season, problem)) return Fail(problem);
  CRowset().Execute(L"PRAGMA wal_checkpoint(TRUNCATE)");
  const std::vector<int> sizes = {50, 300};
  std::vector<std::string> larger;
  for (int size : sizes) {
    larger.push_back(LargerDatabase(folder, database, size, problem));
    if (larger.back().empty()) return Fail(problem);
  }

  {
    HeadlessProgram program;
    if (!program.Start(problem)) return Fail(problem);
    // The overview has shown its banner by now.
    if (!GeneralBanner().HasBitmap()) return Fail("the banner pictures do not decode");
    ShellCases shells(folder, database);
    const std::vector<PageCase> pages = PageCases(season);
    std::vector<ShellCase> shellCases;
    const StatementFloor floor(database);
    std::vector<std::vector<std::string>> floorStatements(pages.size());
    std::vector<std::string> floorProblems;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::vector<std::wstring> statements = program.StatementsOf(pages[i]);
      shellCases.push_back(shells.Prepare(pages[i].name, statements));
      floorProblems.push_back(statements.empty() ? std::string()
                                                 : floor.Take(statements, floorStatements[i]));
    }

    for (std::size_t i = 0; i < pages.size(); ++i) {
      const PageCase& page = pages[i];
      const ShellCase& shell = shellCases[i];
      benchmark::RegisterBenchmark(("Page/" + page.name).c_str(),
                                   [&program, &page, &shell](benchmark::State& state) {
                                     BM_Page(state, program, page, shell.statements);
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
      // A page that runs no statement has nothing for the sqlite3 program to do.
      if (shell.statements == 0) continue;
      benchmark::RegisterBenchmark(
          ("Floor/" + page.name).c_str(),
          [&floor, &floorStatements, &floorProblems, i](benchmark::State& state) {
            BM_Floor(state, floor, floorStatements[i], floorProblems[i]);
          })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(
          ("Sqlite3/" + page.name).c_str(),
          [&shells, &shell](benchmark::State& state) { BM_Sqlite3(state, shells, shell); })
          ->Unit(benchmark::kMicrosecond)
          ->UseManualTime()
          ->Iterations(kShellIterations);
    }
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      for (const PageCase& page : pages) {
        benchmark::RegisterBenchmark(("Page" + std::to_string(sizes[s]) + "/" + page.name).c_str(),
                                     [&program, &page, path = larger[s]](benchmark::State& state) {
                                       BM_PageOn(state, program, page, path);
                                     })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
      }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pages, std::cout);
    PrintScaleRatios(reporter, pages, sizes, std::cout);
    benchmark::Shutdown();
  }
  ProcessDatabase().Close();
  platform::SetExecutablePathForTesting(std::nullopt);
  return 0;
}
