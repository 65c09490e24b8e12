// RunUpdate and UpdateThread against real HTTP servers on 127.0.0.1: the index request, the
// walk over the index with its early ends, what reaches the database and the stored mark, and
// what the report is told. UpdateThread is called on the test's own thread here, so its sends to
// the controls run at once; the worker thread is the page test's concern.
#include "update/update_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/favourites.h"
#include "app/update_server_setting.h"
#include "app/vo_registry.h"
#include "league/settings.h"
#include "platform/common_controls.h"
#include "platform/headless/headless_display.h"
#include "platform/window.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/update/memory_limited_child.h"
#include "tests/update/trickling_server.h"
#include "tests/update/update_test_support.h"
#include "update/http_get.h"

namespace {

// Runs update on the test's thread with a report that records what the page's controls would
// show. Adds a status label and a progress bar, created as the page creates them but on their
// own, attached for the window's run (UpdateThread) to report to.
class UpdateRunTest : public UpdateServerTest {
 protected:
  void SetUp() override {
    UpdateServerTest::SetUp();
    LoadLanguage(ProcessDatabase());
    status_ = CreateWindowExW(0, kStaticClassName, L"Update", 0, 0, 0, 220, 53, nullptr, nullptr,
                              nullptr, nullptr);
    progress_ = CreateWindowExW(0, kProgressClassName, nullptr, 0, 0, 0, 220, 13, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(status_, nullptr);
    ASSERT_NE(progress_, nullptr);
    AttachUpdateControls(status_, progress_);
  }

  // Detaching comes before the windows are destroyed, so the run's side does not keep handles to
  // windows that are gone. A test may have detached them already, so this call can be the second
  // one.
  void TearDown() override {
    DetachUpdateControls(status_);
    DestroyWindow(status_);
    DestroyWindow(progress_);
    UpdateServerTest::TearDown();
  }

  void StoreMark(const std::wstring& mark) {
    GetLastChange(ProcessDatabase());
    SetLastChange(ProcessDatabase(), mark);
  }

  // A run against server; its final text, untranslated.
  std::wstring Update(const std::wstring& server = L"updates.test") {
    report_ = LabelReport();
    return UpdateStatusText(RunUpdate(ProcessDatabase(), server, kUpdateIndexPath, report_));
  }

  std::vector<std::wstring> StatusTexts() const { return report_.texts; }
  std::string Progress() const { return report_.bar; }

  std::vector<std::wstring> ControlTexts() const {
    const auto state = platform::headless::StateOf(status_);
    return state ? state->texts : std::vector<std::wstring>{};
  }

  // The bar as "position/minimum-maximum".
  std::string ControlProgress() const {
    const auto state = platform::headless::StateOf(progress_);
    if (!state) return "(gone)";
    return std::to_string(state->position) + "/" + std::to_string(state->minimum) + "-" +
           std::to_string(state->maximum);
  }

  LabelReport report_;
  HWND status_ = nullptr;
  HWND progress_ = nullptr;
};

TEST_F(UpdateRunTest, AppliesEveryDataFileAndStoresTheNewMark) {
  Run({program_tables::kSelectedLeagues,
       L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
  StoreMark(L"100");
  // The mark stands after the data files, so it is reached only once both are applied. A run that
  // fails earlier leaves the old mark for the next request.
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/stadiums.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  files_.Serve("/stadiums.txt", 200, "$stadiums;id,integer,0;name,string,60;$5,Park Lane;$");

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  // The request carries the mark from before the run, 100, and the one selected league with its
  // closing semicolon.
  EXPECT_EQ(index_.Targets(),
            std::vector<std::string>{kIndexPathText + "?lastchange=100&leagues=1;"});
  EXPECT_EQ(files_.Targets(), (std::vector<std::string>{"/teams.txt", "/stadiums.txt"}));
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"1|Rovers", L"2|United"}));
  EXPECT_EQ(Lines(L"SELECT id, name FROM stadiums"), std::vector<std::wstring>{L"5|Park Lane"});
  EXPECT_EQ(StoredMark(), L"200");
  EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Connecting", L"Start Update"}));
  // Two files and one mark make three steps: the mark's row counts like a data row.
  EXPECT_EQ(Progress(), "3/0-3");
}

// Another writer takes the database while the second document is on its way and keeps it past
// the busy wait: that document is not applied, the run fails, and the old mark stays, so the
// next run asks from it again and brings the document in.
TEST_F(UpdateRunTest, ALockNotGivenUpInTimeFailsTheRunAndKeepsTheMark) {
  // Shortens the wait for a locked database, so that the run gives up on the held lock quickly. It
  // must be in place before Update is called.
  const ShortBusyWait shortWait;
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/stadiums.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  files_.Serve("/stadiums.txt", 200, "$stadiums;id,integer,0;name,string,60;$5,Park Lane;$");
  LockHolder holder(folder_.Wide("maindb.sdf"));
  // Atomic because Update keeps the test's thread busy while the callback sets the flag on a
  // server's thread.
  std::atomic<bool> held = false;
  // The run fetches the files in index order, so when /stadiums.txt is asked for, /teams.txt has
  // been applied and the lock hits only the second document. Once the lock is held, the flag stops
  // further attempts to take it.
  files_.OnRequest([&] {
    if (!held && files_.Received("/stadiums.txt")) held = holder.Hold();
  });

  EXPECT_EQ(Update(), kUpdateStatusDatabaseFailed);
  // Without this check a lock that was not obtained could go unnoticed as the cause of a different
  // result.
  EXPECT_TRUE(held);
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  // "(fails)" is what Lines gives for a query that cannot run: not even the table was created.
  EXPECT_EQ(Lines(L"SELECT id FROM stadiums"), std::vector<std::wstring>{L"(fails)"});
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_EQ(Progress(), "1/0-3");

  // The callback refers to holder and held, which are locals of this test, so it has to be removed
  // before they go out of scope.
  files_.OnRequest(nullptr);
  holder.Release();
  // Registered under the full target with lastchange=100, so the run gets this shorter index only
  // if it asks from the old mark. It lists just the stadiums, the document that is still missing.
  index_.Serve(kIndexPathText + "?lastchange=100&leagues=", 200,
               IndexDocument({{"data", "files.test", "/stadiums.txt"}, {"lastchange", "200", ""}}));
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(Lines(L"SELECT id, name FROM stadiums"), std::vector<std::wstring>{L"5|Park Lane"});
  EXPECT_EQ(StoredMark(), L"200");
}

// A mark is stored in a write transaction of its own: one that cannot be had fails the run.
TEST_F(UpdateRunTest, AMarkThatCannotBeStoredFailsTheRun) {
  const ShortBusyWait shortWait;
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  LockHolder holder(folder_.Wide("maindb.sdf"));
  // The lock is taken as soon as the index is asked for. The index names no data file, so storing
  // the mark is the write that meets the lock.
  index_.OnRequest([&] { holder.Hold(); });
  servers_.ServeIndex({{"lastchange", "200", ""}});
  EXPECT_EQ(Update(), kUpdateStatusDatabaseFailed);
  index_.OnRequest(nullptr);
  holder.Release();
  EXPECT_EQ(StoredMark(), L"100");
}

TEST_F(UpdateRunTest, LaterRunReplacesRowsById) {
  Run({program_tables::kSelectedLeagues});
  // Without a mark row nothing is stored, so the second run sends the same request and fetches the
  // file again.
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  ASSERT_EQ(Update(), kUpdateStatusFinished);
  // Row 2 has _inactive 0 and replaces United by City. Row 1 has _inactive 1, which removes Rovers
  // instead of storing an empty name, so one row is left.
  files_.Serve("/teams.txt", 200,
               "$teams;id,integer,0;name,string,40;_inactive,bool,0;$2,City,0;1,,1;$");
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), std::vector<std::wstring>{L"2|City"});
}

// One request to check: the statements that prepare the database, the mark to store, or nullopt to
// leave it unstored, and the query expected after the index path.
struct IndexRequestCase {
  const char* name;
  std::vector<std::wstring> setup;
  std::optional<std::wstring> mark;
  std::string query;
};

// GoogleTest finds this by its name and prints the case's name with it; without it a failure would
// show the struct as raw bytes.
void PrintTo(const IndexRequestCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexRequestTest : public UpdateRunTest,
                         public ::testing::WithParamInterface<IndexRequestCase> {};

TEST_P(IndexRequestTest, CarriesTheMarkEncodedAndTheSelectedLeagues) {
  for (const std::wstring& statement : GetParam().setup)
    Run({statement});
  if (GetParam().mark) StoreMark(*GetParam().mark);
  servers_.ServeIndex({});

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(index_.Targets(), std::vector<std::string>{kIndexPathText + GetParam().query});
  EXPECT_TRUE(files_.Targets().empty());
}

// Leagues 100 to 299 selected, four characters each in the list, and the extra ones.
std::vector<std::wstring> ManyLeagues(const std::vector<int>& extra = {}) {
  // With 200 leagues of four characters the full list would be 800 characters long, well over the
  // limit, so the cut is sure to happen.
  std::vector<std::wstring> setup = {program_tables::kSelectedLeagues};
  std::vector<int> leagues = extra;
  // Inserted from the highest down, so the ascending order in the request has to come from the
  // program and not from the order of the rows.
  for (int league = 299; league >= 100; --league)
    leagues.push_back(league);
  for (const int league : leagues) {
    setup.push_back(L"INSERT INTO selectedleagues (league, selected) VALUES (" +
                    std::to_wstring(league) + L", 1)");
  }
  return setup;
}

// The list of the first leagues, then 100 up to last.
std::string LeaguesUpTo(int last, const std::vector<int>& first = {}) {
  // LeaguesUpTo(226, {10}) gives "10;100;101;" and so on up to "226;": 3 characters and 127 times
  // 4, together 511.
  std::string list;
  for (const int league : first)
    list += std::to_string(league) + ";";
  for (int league = 100; league <= last; ++league)
    list += std::to_string(league) + ";";
  return list;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexRequestTest,
    ::testing::Values(
        IndexRequestCase{"NoLeagueSelectedNoMarkStored",
                         {program_tables::kSelectedLeagues,
                          L"INSERT INTO selectedleagues (league, selected) VALUES (4, 0)"},
                         std::nullopt,
                         "?lastchange=&leagues="},
        IndexRequestCase{"SelectedLeaguesInAscendingOrder",
                         {program_tables::kSelectedLeagues,
                          L"INSERT INTO selectedleagues (league, selected) VALUES (7, 1)",
                          L"INSERT INTO selectedleagues (league, selected) VALUES (3, 0)",
                          L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"},
                         L"12345",
                         "?lastchange=12345&leagues=1;7;"},
        IndexRequestCase{"MarkWithBlanksEncoded",
                         {program_tables::kSelectedLeagues},
                         L"2007-05-01 10:00",
                         "?lastchange=2007-05-01%2010%3A00&leagues="},
        // What the server writes goes as it is: digits, '-', '_' and '~'.
        IndexRequestCase{"ServersOwnMarkByteForByte",
                         {program_tables::kSelectedLeagues},
                         L"42-1_3-7~",
                         "?lastchange=42-1_3-7~&leagues="},
        // A mark stored before marks were checked cannot add a parameter or break the line.
        IndexRequestCase{"MarkThatWouldAddAParameterStaysOneValue",
                         {program_tables::kSelectedLeagues,
                          L"INSERT INTO selectedleagues (league, selected) VALUES (2, 1)"},
                         L"1&leagues=999;",
                         "?lastchange=1%26leagues%3D999%3B&leagues=2;"},
        IndexRequestCase{"MarkWithALineBreakEncoded",
                         {program_tables::kSelectedLeagues},
                         L"7\r\nX-Injected: 1",
                         "?lastchange=7%0D%0AX-Injected%3A%201&leagues="},
        IndexRequestCase{"MarkBeyondAsciiAsUtf8",
                         {program_tables::kSelectedLeagues},
                         L"m\u00e4rz",
                         "?lastchange=m%C3%A4rz&leagues="},
        // "10;" and 127 leagues of four characters make exactly 511; "227;" would make 515.
        IndexRequestCase{"LeagueListKeepsWholeLeaguesUpTo511Characters", ManyLeagues({10}),
                         std::nullopt, "?lastchange=&leagues=" + LeaguesUpTo(226, {10})},
        // 127 leagues of four characters make 508; "227;" would make 512.
        IndexRequestCase{"LeagueListLeavesOutTheLeagueThatWouldMakeIt512Characters", ManyLeagues(),
                         std::nullopt, "?lastchange=&leagues=" + LeaguesUpTo(226)}),
    [](const ::testing::TestParamInfo<IndexRequestCase>& test) { return test.param.name; });

// This test leaves out the table of selected leagues, so the query fails. The run gives up before
// it shows "Connecting", and the label keeps its first text.
TEST_F(UpdateRunTest, LeagueQueryThatFailsEndsTheRunBeforeAnyRequest) {
  EXPECT_EQ(Update(), kUpdateStatusNoLeagues);
  EXPECT_TRUE(index_.RequestLines().empty());
  EXPECT_EQ(StatusTexts(), std::vector<std::wstring>{L"Update"});
}

TEST_F(UpdateRunTest, UnreachableIndexServerMeansNoConnection) {
  Run({program_tables::kSelectedLeagues});
  EXPECT_EQ(Update(L"refused.test"), kUpdateStatusNoConnection);
  EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Connecting"}));
  EXPECT_EQ(Progress(), "0/0-100");
}

TEST_F(UpdateRunTest, IndexWithoutRowsFinishesWithoutTouchingAnything) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  index_.Serve(kIndexPathText, 200, "$update;type,string,20;server,string,100;file,string,200;$");
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_TRUE(files_.RequestLines().empty());
  EXPECT_EQ(Progress(), "0/0-100");  // as created: the range is set only for an index with rows
}

TEST_F(UpdateRunTest, SecondDataFileUnreachableKeepsTheFirstAndTheOldMark) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "refused.test", "/more.txt"},
                       {"lastchange", "300", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));

  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
  // Each file is applied on its own: the failure of the second does not take back the rows of the
  // first.
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  // The mark row stands behind the file that failed and is not reached. The next run will
  // therefore ask from 100 again and be offered both files.
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_EQ(Progress(), "1/0-3");
  EXPECT_EQ(StatusTexts().back(), L"Start Update");  // the final text is UpdateThread's to show
}

struct CutDocumentCase {
  const char* name;
  HttpTestResponse response;
};

// A later version of the teams that renames United, cut off or bloated as a server may send it.
std::vector<CutDocumentCase> CutDocuments() {
  // Differs from the stored teams in row 2 and adds row 3, so even a partly applied document would
  // show in the table.
  const std::string renamed = TeamsDocument({"1,Rovers", "2,City Rangers", "3,Athletic"});
  // What arrives before the cut has a complete row 1 and the start of row 2. If it were applied as
  // it stands, United could turn into "Ci".
  const std::size_t midRow = renamed.find("City") + 2;  // "...;2,Ci" then the cut
  HttpTestResponse closed;
  closed.body = renamed;
  // The body stays whole, so its full length is announced, but sending stops at the cut. The
  // client can tell from the difference that the document is incomplete.
  closed.cutOffAfter = midRow;
  HttpTestResponse reset = closed;
  reset.resetAtCut = true;
  HttpTestResponse oversized;
  // The padding alone is as long as the bound, so with the document in front the body is over it
  // by exactly the document's length.
  oversized.body = renamed + std::string(kMaxDocumentSize, ' ');
  return {{"closed before the announced length", closed},
          {"reset mid-row", reset},
          {"over the size bound", oversized}};
}

TEST_F(UpdateRunTest, DataFileThatDidNotArriveWholeIsNotAppliedAndIsFetchedAgain) {
  Run({program_tables::kSelectedLeagues});
  // A complete first run sets the state the broken ones must not change: two teams and the mark
  // 100.
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "100", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  ASSERT_EQ(Update(), kUpdateStatusFinished);
  const std::vector<std::wstring> before = {L"1|Rovers", L"2|United"};
  ASSERT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), before);

  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "200", ""}});
  // No case may change the rows or the mark, so each one starts from the same state as the first.
  for (const CutDocumentCase& c : CutDocuments()) {
    SCOPED_TRACE(c.name);
    files_.Serve("/teams.txt", c.response);
    EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
    EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), before);
    EXPECT_EQ(StoredMark(), L"100");
  }
  // The next run asks from the old mark and gets the whole document.
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,City Rangers", "3,Athletic"}));
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(index_.Targets().back(), kIndexPathText + "?lastchange=100&leagues=");
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"1|Rovers", L"2|City Rangers", L"3|Athletic"}));
  EXPECT_EQ(StoredMark(), L"200");
}

TEST_F(UpdateRunTest, TricklingDataFileEndsTheRunWithinTheLowSpeedWindow) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "200", ""}});
  // About 36 s for the whole document at the trickle's pace.
  files_.Serve("/teams.txt",
               TricklingResponse(TeamsDocument(std::vector<std::string>(12, "1,Rovers"))));
  // Set up just before the run, and the destructor puts the default limits back when the test
  // ends, also after a failed check.
  const ShortLowSpeedWindow window;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
  // The bound lies between the two seconds of the window and the 36 or so of the full transfer:
  // wide enough for a slow machine, yet a run that waited for the whole document would miss it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(StoredMark(), L"100");
}

TEST_F(UpdateRunTest, DocumentThereIsNoMemoryForFailsTheRunAndNotTheProcess) {
  if (!kCanLimitMemory) GTEST_SKIP() << "no memory limit under a sanitizer";
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/huge.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  std::string huge = "$stadiums;id,integer,0;name,string,60;$";
  for (int id = 1; huge.size() < (40 << 20); ++id)
    huge += std::to_string(id) + ",Park Lane Stadium;";
  files_.Serve("/huge.txt", 200, huge + "$");

  // The run goes on in a child of this process; the servers stay here.
  const int code = ExitCodeWithMemoryRoom(24 << 20, [] {
    LabelReport report;
    if (RunUpdate(ProcessDatabase(), L"updates.test", kUpdateIndexPath, report) !=
        UpdateOutcome::kDataFileFailed) {
      return 1;
    }
    if (Lines(L"SELECT id, name FROM teams") != std::vector<std::wstring>{L"1|Rovers"}) return 2;
    return StoredMark() == L"100" ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(files_.Received("/huge.txt"));
}

TEST_F(UpdateRunTest, DataEntryWithEmptyServerEndsTheWalkThere) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  // The second entry has a path but no server name. It ends the walk without an error, unlike a
  // server that cannot be reached, so the two entries behind it have no effect.
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "", "/more.txt"},
                       {"data", "files.test", "/later.txt"},
                       {"lastchange", "300", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(files_.Targets(), std::vector<std::string>{"/teams.txt"});
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  // The run counts as finished, yet the mark 300 was not reached. The next run asks from 100
  // again.
  EXPECT_EQ(StoredMark(), L"100");
  // Only the first of the four rows was completed; the entry that ended the walk is not counted.
  EXPECT_EQ(Progress(), "1/0-4");
}

TEST_F(UpdateRunTest, RefusedDataFileEndsTheRunWithError1004) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"lastchange", "150", ""},
                       {"data", "files.test", "/bad.txt"},
                       {"data", "files.test", "/teams.txt"},
                       {"lastchange", "300", ""}});
  files_.Serve("/bad.txt", 200, "$bad-name;id,integer,0;$1;$");

  EXPECT_EQ(Update(), kUpdateStatusDataFileRefused);
  EXPECT_EQ(files_.Targets(), std::vector<std::string>{"/bad.txt"});
  // A mark listed before the refused document is not stored: the documents after it never came.
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_EQ(Progress(), "1/0-4");
}

TEST_F(UpdateRunTest, FilesWithoutRowsDoNotStopTheWalk) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/empty-table.txt"},
                       {"news", "files.test", "/ignored.txt"},
                       {"lastchange", "400", ""}});
  files_.Serve("/empty-table.txt", 200, "$venues;id,integer,0;city,string,50;$");

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  // The entry of another type is only counted, never fetched.
  EXPECT_EQ(files_.Targets(), (std::vector<std::string>{"/empty-table.txt"}));
  EXPECT_TRUE(Lines(L"SELECT id, city FROM venues").empty());  // created, without rows
  EXPECT_EQ(StoredMark(), L"400");
  EXPECT_EQ(Progress(), "3/0-3");
}

// Wherever the index lists its mark, it is stored only once every document it names is in; the
// last mark listed is the one.
TEST_F(UpdateRunTest, TheMarkIsStoredOnlyAfterEveryDocument) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  servers_.ServeIndex({{"lastchange", "1", ""},
                       {"lastchange", "2", ""},
                       {"data", "files.test", "/teams.txt"},
                       {"data", "refused.test", "/x"}});
  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
  EXPECT_EQ(StoredMark(), L"100");

  servers_.ServeIndex(
      {{"lastchange", "1", ""}, {"lastchange", "2", ""}, {"data", "files.test", "/teams.txt"}});
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(StoredMark(), L"2");
}

TEST_F(UpdateRunTest, UpdateThreadShowsTheTranslatedResult) {
  Run({program_tables::kSelectedLeagues, program_tables::kSettings,
       L"INSERT INTO settings (name, value) VALUES ('language', 'german')",
       program_tables::kTranslations,
       L"INSERT INTO translations (id, english, german) VALUES (1, 'Connecting', 'Verbinde')",
       L"INSERT INTO translations (id, english, german) VALUES (2, 'Update finished', "
       L"'Aktualisierung beendet')"});
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  servers_.ServeIndex({{"lastchange", "9", ""}});

  EXPECT_EQ(UpdateThread(L"updates.test"), 1u);
  EXPECT_EQ(ControlTexts(), (std::vector<std::wstring>{L"Update", L"Verbinde", L"Start Update",
                                                       L"Aktualisierung beendet"}));
  EXPECT_EQ(ControlProgress(), "1/0-1");
  Run({L"DELETE FROM settings WHERE name='language'"});
  LoadLanguage(ProcessDatabase());
}

TEST_F(UpdateRunTest, DetachedControlsAreToldNothing) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"lastchange", "9", ""}});
  DetachUpdateControls(status_);
  EXPECT_EQ(UpdateThread(L"updates.test"), 1u);
  EXPECT_EQ(StoredMark(), L"9");
  EXPECT_EQ(ControlTexts(), std::vector<std::wstring>{L"Update"});
  EXPECT_EQ(ControlProgress(), "0/0-100");
}

// The host setting in the registry store of a fresh configuration folder.
class UpdateServerHostTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApplicationName(kApplicationName); }

  // Must come before configHome_, which takes the folder's path when it is constructed. On
  // destruction the order is reversed, so the folder outlives the setting that points to it.
  TempFolder folder_;
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", folder_.Path().string()};
};

// Without a server set, the update takes the open data (an empty host), from their public raw
// addresses unless a base is set.
TEST_F(UpdateServerHostTest, ReadsTheRegistryValueWithTheOpenDataAsDefault) {
  EXPECT_EQ(UpdateServerHost(), L"");
  EXPECT_EQ(OpenDataBaseSetting(), kDefaultOpenDataBase);
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  ASSERT_TRUE(key.WriteDword(kUpdateServerValueName, 7));
  EXPECT_EQ(UpdateServerHost(), L"");  // not a text
  ASSERT_TRUE(key.WriteString(kUpdateServerValueName, L"updates.example"));
  EXPECT_EQ(UpdateServerHost(), L"updates.example");
  ASSERT_TRUE(key.WriteString(kOpenDataBaseValueName, L"/srv/mirror/REPOSITORY"));
  EXPECT_EQ(OpenDataBaseSetting(), L"/srv/mirror/REPOSITORY");
  // Reading creates nothing.
  key.DeleteValue(kUpdateServerValueName);
  EXPECT_EQ(UpdateServerHost(), L"");
  EXPECT_FALSE(key.ValueExists(kUpdateServerValueName));
}

}  // namespace

namespace {

HttpTestResponse Answer(int status, std::string body, std::vector<std::string> headers = {}) {
  HttpTestResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers = std::move(headers);
  return response;
}

HttpTestResponse Framed(HttpTestResponse::Framing framing, std::string body,
                        std::size_t cutOffAfter = static_cast<std::size_t>(-1)) {
  HttpTestResponse response = Answer(200, std::move(body));
  response.framing = framing;
  response.cutOffAfter = cutOffAfter;
  response.pieceSize = 16;
  return response;
}

// Every byte followed by a NUL, as a server that writes UTF-16 sends it.
std::string Utf16(const std::string& text) {
  std::string wide;
  for (const char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// The document as a gzip stream's first bytes would carry it: never read as a document.
std::string GzipLike(const std::string& text) {
  return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + text +
         std::string("\x00\x00\x00\x00", 4);
}

struct AnswerCase {
  const char* name;
  HttpTestResponse response;
};

// Answers that are no whole success, each carrying a changed teams document where it carries one.
std::vector<AnswerCase> AnswersThatAreNoWholeDocument(const std::string& document) {
  const std::size_t midRow = document.find("changed") + 3;
  HttpTestResponse shortLength = Answer(200, document);
  shortLength.announcedLength = document.size() - 3;
  std::string withNul = document;
  withNul.insert(document.find("changed") + 2, 1, '\0');
  HttpTestResponse hugeHead = Answer(200, document);
  hugeHead.headPadding = platform::kMaxHttpHeadSize + 4096;
  return {
      {"503 page", Answer(503, "<html><body>Busy</body></html>")},
      {"404 whose body is a document", Answer(404, document)},
      {"empty success", Answer(200, "")},
      {"gzip-encoded", Answer(200, GzipLike(document), {"Content-Encoding: gzip"})},
      {"UTF-16", Answer(200, Utf16(document))},
      {"302 elsewhere without a body",
       Answer(302, "", {"Location: http://elsewhere.test/teams.txt"})},
      {"302 elsewhere whose body is a document",
       Answer(302, document, {"Location: http://elsewhere.test/teams.txt"})},
      {"redirect loop on the same server", Answer(302, "", {"Location: /loop.txt"})},
      {"closed without a length, cut mid-row",
       Framed(HttpTestResponse::Framing::kClose, document, midRow)},
      {"closed without a length, whole", Framed(HttpTestResponse::Framing::kClose, document)},
      {"chunked, cut mid-row", Framed(HttpTestResponse::Framing::kChunked, document, midRow)},
      {"Content-Length shorter than the document", shortLength},
      {"NUL inside a row", Answer(200, withNul)},
      {"no closing $", Answer(200, document.substr(0, document.size() - 1))},
      {"head over the bound", hugeHead},
  };
}

// A data file that comes as anything but a whole success is never applied: the run fails with
// Error #1003, and the mark stays, so that the next run asks for the file again.
TEST_F(UpdateRunTest, DataFileThatIsNoWholeSuccessIsNotAppliedAndIsFetchedAgain) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "100", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,alive", "2,United"}));
  ASSERT_EQ(Update(), kUpdateStatusFinished);
  const std::vector<std::wstring> before = {L"1|alive", L"2|United"};

  const std::string changed = TeamsDocument({"1,changed", "2,United", "3,Athletic"});
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "200", ""}});
  files_.Serve("/loop.txt", Answer(302, "", {"Location: /loop.txt"}));
  for (const AnswerCase& c : AnswersThatAreNoWholeDocument(changed)) {
    SCOPED_TRACE(c.name);
    files_.Serve("/teams.txt", c.response);
    EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
    EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), before);
    EXPECT_EQ(StoredMark(), L"100");
  }
  // The loop was followed as far as the client goes, and no further.
  const std::vector<std::string> targets = files_.Targets();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/loop.txt"), kMaxSameServerRedirects);
}

// The same answers for the index: the connection message, nothing fetched, the mark as it was.
TEST_F(UpdateRunTest, IndexThatIsNoWholeSuccessMeansNoConnection) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  const std::string index =
      IndexDocument({{"data", "files.test", "/changed.txt"}, {"lastchange", "200", ""}});
  index_.Serve("/loop.txt", Answer(302, "", {"Location: /loop.txt"}));
  for (const AnswerCase& c : AnswersThatAreNoWholeDocument(index)) {
    SCOPED_TRACE(c.name);
    index_.Serve(kIndexPathText, c.response);
    EXPECT_EQ(Update(), kUpdateStatusNoConnection);
    EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Connecting"}));
    EXPECT_EQ(StoredMark(), L"100");
  }
  EXPECT_TRUE(files_.RequestLines().empty());
}

// A server that answers with its status line and then says nothing more: the transfer ends at
// its deadline, beside the stall limit, and the run with the connection message.
TEST_F(UpdateRunTest, IndexThatStallsAfterItsStatusLineEndsAtTheDeadline) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  HttpTestResponse stalled = Answer(200, IndexDocument({{"lastchange", "200", ""}}));
  stalled.heldAfterStatusLine = true;
  index_.Serve(kIndexPathText, stalled);
  platform::HttpLimits limits;
  limits.deadlineSeconds = 1;
  platform::SetHttpLimits(limits);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Update(), kUpdateStatusNoConnection);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  platform::SetHttpLimits({});
  EXPECT_EQ(StoredMark(), L"100");
}

// What a well-behaved server may do: redirect within itself, and send chunks.
TEST_F(UpdateRunTest, SameServerRedirectsAndChunkedDocumentsAreApplied) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/stadiums.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", Answer(301, "moved", {"Location: /v2/teams.txt?m=3"}));
  files_.Serve("/v2/teams.txt?m=3", Answer(302, "", {"Location: http://files.test/v3/teams.txt"}));
  files_.Serve("/v3/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  files_.Serve("/stadiums.txt",
               Framed(HttpTestResponse::Framing::kChunked,
                      "$stadiums;id,integer,0;name,string,60;$5,Park Lane;6,Old Road;$"));

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(files_.Targets(), (std::vector<std::string>{"/teams.txt", "/v2/teams.txt?m=3",
                                                        "/v3/teams.txt", "/stadiums.txt"}));
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  EXPECT_EQ(Lines(L"SELECT id, name FROM stadiums ORDER BY id"),
            (std::vector<std::wstring>{L"5|Park Lane", L"6|Old Road"}));
  EXPECT_EQ(StoredMark(), L"200");
}

// A mark the server sends with a control character is not stored: the old one stays, and the
// documents are applied all the same.
TEST_F(UpdateRunTest, AMarkWithAControlCharacterIsNotStored) {
  Run({program_tables::kSelectedLeagues});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  for (const std::string& mark : {std::string("7\r\n8"), std::string("7\x01", 2),
                                  std::string("7\x7f", 2), std::string("7\x85", 2)}) {
    SCOPED_TRACE(mark);
    StoreMark(L"100");
    servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", mark, ""}});
    EXPECT_EQ(Update(), kUpdateStatusFinished);
    EXPECT_EQ(StoredMark(), L"100");
  }
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  EXPECT_EQ(index_.Targets().back(), kIndexPathText + "?lastchange=100&leagues=");
}

// A data file's path goes out encoded: blanks, tabs and letters beyond ASCII as escapes, an
// escape the index already wrote as it is.
TEST_F(UpdateRunTest, DataFileTargetsAreEncoded) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/a b\tc.txt?m=1"},
                       {"data", "files.test", "/f\xFCr%20x%zz.txt"},
                       {"data", "files.test", "/games-1.txt?m=42"}});
  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);  // nothing is served at the first
  EXPECT_EQ(files_.RequestLines(), std::vector<std::string>{"GET /a%20b%09c.txt?m=1 HTTP/1.1"});
  files_.Serve("/a%20b%09c.txt", 200, TeamsDocument({"1,Rovers"}));
  files_.Serve("/f%C3%BCr%20x%25zz.txt", 200, TeamsDocument({"2,United"}));
  files_.Serve("/games-1.txt", 200, TeamsDocument({"3,Athletic"}));
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(files_.Targets(),
            (std::vector<std::string>{"/a%20b%09c.txt?m=1", "/a%20b%09c.txt?m=1",
                                      "/f%C3%BCr%20x%25zz.txt", "/games-1.txt?m=42"}));
}

// A long download is told as its bytes arrive, so the bar can move before the file is in.
TEST_F(UpdateRunTest, ADataFileOnItsWayIsToldInBytes) {
  Run({program_tables::kSelectedLeagues});
  std::vector<std::string> rows;
  for (int id = 1; id <= 2000; ++id)
    rows.push_back(std::to_string(id) + ",Rovers");
  const std::string document = TeamsDocument(rows);
  HttpTestResponse pieces = Answer(200, document);
  pieces.pieceSize = 4096;
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}});
  files_.Serve("/teams.txt", pieces);

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_GE(report_.bytesTold, 2);
  EXPECT_EQ(report_.largestBytes, static_cast<std::int64_t>(document.size()));
  EXPECT_EQ(Progress(), "1/0-1");
}

}  // namespace
