// RunUpdate and UpdateThread against real HTTP servers on 127.0.0.1: the index request, the
// walk over the index with its early ends, what reaches the database and the stored mark, and
// what the status label and progress bar are told. The run is called on the test's own thread
// here, so its sends to the controls run at once; the worker thread is the page test's concern.
#include "update/update_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/favourites.h"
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

// Adds a status label and a progress bar, created as the page creates them but on their own,
// attached for the run to report to.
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

  std::wstring Update() { return RunUpdate(L"updates.test", kUpdateIndexPath); }

  std::vector<std::wstring> StatusTexts() const {
    const auto state = platform::headless::StateOf(status_);
    return state ? state->texts : std::vector<std::wstring>{};
  }

  // The bar as "position/minimum-maximum".
  std::string Progress() const {
    const auto state = platform::headless::StateOf(progress_);
    if (!state) return "(gone)";
    return std::to_string(state->position) + "/" + std::to_string(state->minimum) + "-" +
           std::to_string(state->maximum);
  }

  HWND status_ = nullptr;
  HWND progress_ = nullptr;
};

TEST_F(UpdateRunTest, AppliesEveryDataFileAndStoresTheNewMark) {
  Run({program_tables::kSelectedLeagues,
       L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/stadiums.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  files_.Serve("/stadiums.txt", 200, "$stadiums;id,integer,0;name,string,60;$5,Park Lane;$");

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(index_.Targets(),
            std::vector<std::string>{kIndexPathText + "?lastchange=100&leagues=1;"});
  EXPECT_EQ(files_.Targets(), (std::vector<std::string>{"/teams.txt", "/stadiums.txt"}));
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"1|Rovers", L"2|United"}));
  EXPECT_EQ(Lines(L"SELECT id, name FROM stadiums"), std::vector<std::wstring>{L"5|Park Lane"});
  EXPECT_EQ(StoredMark(), L"200");
  EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Connecting", L"Start Update"}));
  EXPECT_EQ(Progress(), "3/0-3");
}

// Another writer takes the database while the second document is on its way and keeps it past
// the busy wait: that document is not applied, the run fails, and the old mark stays, so the
// next run asks from it again and brings the document in.
TEST_F(UpdateRunTest, ALockNotGivenUpInTimeFailsTheRunAndKeepsTheMark) {
  const ShortBusyWait shortWait;
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "files.test", "/stadiums.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));
  files_.Serve("/stadiums.txt", 200, "$stadiums;id,integer,0;name,string,60;$5,Park Lane;$");
  LockHolder holder(folder_.Wide("maindb.sdf"));
  std::atomic<bool> held = false;
  files_.OnRequest([&] {
    if (!held && files_.Received("/stadiums.txt")) held = holder.Hold();
  });

  EXPECT_EQ(Update(), kUpdateStatusDatabaseFailed);
  EXPECT_TRUE(held);
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  EXPECT_EQ(Lines(L"SELECT id FROM stadiums"), std::vector<std::wstring>{L"(fails)"});
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_EQ(Progress(), "1/0-3");

  files_.OnRequest(nullptr);
  holder.Release();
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
  index_.OnRequest([&] { holder.Hold(); });
  servers_.ServeIndex({{"lastchange", "200", ""}});
  EXPECT_EQ(Update(), kUpdateStatusDatabaseFailed);
  index_.OnRequest(nullptr);
  holder.Release();
  EXPECT_EQ(StoredMark(), L"100");
}

TEST_F(UpdateRunTest, LaterRunReplacesRowsById) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  ASSERT_EQ(Update(), kUpdateStatusFinished);
  files_.Serve("/teams.txt", 200,
               "$teams;id,integer,0;name,string,40;_inactive,bool,0;$2,City,0;1,,1;$");
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), std::vector<std::wstring>{L"2|City"});
}

struct IndexRequestCase {
  const char* name;
  std::vector<std::wstring> setup;
  std::optional<std::wstring> mark;
  std::string query;
};

void PrintTo(const IndexRequestCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexRequestTest : public UpdateRunTest,
                         public ::testing::WithParamInterface<IndexRequestCase> {};

TEST_P(IndexRequestTest, CarriesTheMarkAndTheSelectedLeaguesUnencoded) {
  for (const std::wstring& statement : GetParam().setup)
    Run({statement});
  if (GetParam().mark) StoreMark(*GetParam().mark);
  index_.Serve(kIndexPathText, 404, "<html>no index</html>");

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(index_.Targets(), std::vector<std::string>{kIndexPathText + GetParam().query});
  EXPECT_TRUE(files_.Targets().empty());
}

// Leagues 100 to 299 selected, four characters each in the list, and the extra ones.
std::vector<std::wstring> ManyLeagues(const std::vector<int>& extra = {}) {
  std::vector<std::wstring> setup = {program_tables::kSelectedLeagues};
  std::vector<int> leagues = extra;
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
        IndexRequestCase{"MarkWithBlanksAsStored",
                         {program_tables::kSelectedLeagues},
                         L"2007-05-01 10:00",
                         "?lastchange=2007-05-01 10:00&leagues="},
        // "10;" and 127 leagues of four characters make exactly 511; "227;" would make 515.
        IndexRequestCase{"LeagueListKeepsWholeLeaguesUpTo511Characters", ManyLeagues({10}),
                         std::nullopt, "?lastchange=&leagues=" + LeaguesUpTo(226, {10})},
        // 127 leagues of four characters make 508; "227;" would make 512.
        IndexRequestCase{"LeagueListLeavesOutTheLeagueThatWouldMakeIt512Characters", ManyLeagues(),
                         std::nullopt, "?lastchange=&leagues=" + LeaguesUpTo(226)}),
    [](const ::testing::TestParamInfo<IndexRequestCase>& test) { return test.param.name; });

TEST_F(UpdateRunTest, LeagueQueryThatFailsEndsTheRunBeforeAnyRequest) {
  EXPECT_EQ(Update(), kUpdateStatusNoLeagues);
  EXPECT_TRUE(index_.RequestLines().empty());
  EXPECT_EQ(StatusTexts(), std::vector<std::wstring>{L"Update"});
}

TEST_F(UpdateRunTest, UnreachableIndexServerMeansNoConnection) {
  Run({program_tables::kSelectedLeagues});
  EXPECT_EQ(RunUpdate(L"refused.test", kUpdateIndexPath), kUpdateStatusNoConnection);
  EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Connecting"}));
  EXPECT_EQ(Progress(), "0/0-100");
}

TEST_F(UpdateRunTest, IndexWithoutDocumentOrRowsFinishesWithoutTouchingAnything) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"error page", 404, "<html><body>Not here</body></html>"},
      {"empty body", 200, ""},
      {"columns without rows", 200, "$update;type,string,20;server,string,100;file,string,200;$"},
  };
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    index_.Serve(kIndexPathText, c.status, c.body);
    EXPECT_EQ(Update(), kUpdateStatusFinished);
    EXPECT_EQ(StoredMark(), L"100");
  }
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
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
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
  const std::string renamed = TeamsDocument({"1,Rovers", "2,City Rangers", "3,Athletic"});
  const std::size_t midRow = renamed.find("City") + 2;  // "...;2,Ci" then the cut
  HttpTestResponse closed;
  closed.body = renamed;
  closed.cutOffAfter = midRow;
  HttpTestResponse reset = closed;
  reset.resetAtCut = true;
  HttpTestResponse oversized;
  oversized.body = renamed + std::string(kMaxDocumentSize, ' ');
  return {{"closed before the announced length", closed},
          {"reset mid-row", reset},
          {"over the size bound", oversized}};
}

TEST_F(UpdateRunTest, DataFileThatDidNotArriveWholeIsNotAppliedAndIsFetchedAgain) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "100", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  ASSERT_EQ(Update(), kUpdateStatusFinished);
  const std::vector<std::wstring> before = {L"1|Rovers", L"2|United"};
  ASSERT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"), before);

  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "200", ""}});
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
  const ShortLowSpeedWindow window;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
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
    if (RunUpdate(L"updates.test", kUpdateIndexPath) != kUpdateStatusDataFileFailed) return 1;
    if (Lines(L"SELECT id, name FROM teams") != std::vector<std::wstring>{L"1|Rovers"}) return 2;
    return StoredMark() == L"100" ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(files_.Received("/huge.txt"));
}

TEST_F(UpdateRunTest, DataEntryWithEmptyServerEndsTheWalkThere) {
  Run({program_tables::kSelectedLeagues});
  StoreMark(L"100");
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"data", "", "/more.txt"},
                       {"data", "files.test", "/later.txt"},
                       {"lastchange", "300", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers"}));

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(files_.Targets(), std::vector<std::string>{"/teams.txt"});
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"1|Rovers"});
  EXPECT_EQ(StoredMark(), L"100");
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
  EXPECT_EQ(StoredMark(), L"150");  // the last mark reached before the refusal
  EXPECT_EQ(Progress(), "1/0-4");
}

TEST_F(UpdateRunTest, FilesWithoutDocumentOrRowsDoNotStopTheWalk) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"data", "files.test", "/missing.txt"},
                       {"data", "files.test", "/empty-table.txt"},
                       {"news", "files.test", "/ignored.txt"},
                       {"lastchange", "400", ""}});
  files_.Serve("/missing.txt", 404, "<html>gone</html>");
  files_.Serve("/empty-table.txt", 200, "$venues;id,integer,0;city,string,50;$");

  EXPECT_EQ(Update(), kUpdateStatusFinished);
  // The entry of another type is only counted, never fetched.
  EXPECT_EQ(files_.Targets(), (std::vector<std::string>{"/missing.txt", "/empty-table.txt"}));
  EXPECT_TRUE(Lines(L"SELECT id, city FROM venues").empty());  // created, without rows
  EXPECT_EQ(StoredMark(), L"400");
  EXPECT_EQ(Progress(), "4/0-4");
}

TEST_F(UpdateRunTest, EveryMarkIsStoredAsItIsReached) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex(
      {{"lastchange", "1", ""}, {"lastchange", "2", ""}, {"data", "refused.test", "/x"}});
  EXPECT_EQ(Update(), kUpdateStatusDataFileFailed);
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
  EXPECT_EQ(StatusTexts(), (std::vector<std::wstring>{L"Update", L"Verbinde", L"Start Update",
                                                      L"Aktualisierung beendet"}));
  Run({L"DELETE FROM settings WHERE name='language'"});
  LoadLanguage(ProcessDatabase());
}

TEST_F(UpdateRunTest, DetachedControlsAreToldNothing) {
  Run({program_tables::kSelectedLeagues});
  servers_.ServeIndex({{"lastchange", "9", ""}});
  DetachUpdateControls(status_);
  EXPECT_EQ(Update(), kUpdateStatusFinished);
  EXPECT_EQ(StatusTexts(), std::vector<std::wstring>{L"Update"});
  EXPECT_EQ(Progress(), "0/0-100");
}

// The host setting in the registry store of a fresh configuration folder.
class UpdateServerHostTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApplicationName(kApplicationName); }

  TempFolder folder_;
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", folder_.Path().string()};
};

TEST_F(UpdateServerHostTest, ReadsTheRegistryValueWithLocalhostAsDefault) {
  EXPECT_EQ(UpdateServerHost(), L"localhost");
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  ASSERT_TRUE(key.WriteDword(kUpdateServerValueName, 7));
  EXPECT_EQ(UpdateServerHost(), L"localhost");  // not a text
  ASSERT_TRUE(key.WriteString(kUpdateServerValueName, L"updates.example"));
  EXPECT_EQ(UpdateServerHost(), L"updates.example");
  // Reading creates nothing.
  key.DeleteValue(kUpdateServerValueName);
  EXPECT_EQ(UpdateServerHost(), L"localhost");
  EXPECT_FALSE(key.ValueExists(kUpdateServerValueName));
}

}  // namespace
