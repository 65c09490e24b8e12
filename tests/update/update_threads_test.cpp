// The worker and the window thread at once: while an update run downloads and applies document
// after document, the window thread keeps opening pages, among them one that queries the very
// table being filled, reopens the update page (which then shows the running run) and reloads the
// language. Meant for the thread sanitizer as much as for its own checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/overview_page.h"
#include "pages/page_window.h"
#include "pages/teams_page.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"
#include "tests/update/update_test_support.h"
#include "update/update_page.h"
#include "update/update_worker.h"

namespace {

constexpr int kFiles = 30;
constexpr int kTeamsPerFile = 5;
// The file the run is held at until the window thread has opened enough pages.
constexpr int kHeldFile = kFiles / 2;
constexpr int kOpeningsWhileHeld = 40;

// Shows the teams table as it is at the moment of opening, so the test can compare.
class TeamsProbePage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAGEOPEN:
        viewer_ = CreatePageViewer(mainWindow, 0);
        PushHtml(viewer_, Document());
        return 0;
      case WM_PAGECLOSE:
        DestroyPageViewer(viewer_);
        return 0;
      default:
        return DefWindowProcW(mainWindow, message, wParam, lParam);
    }
  }

  static std::wstring Document() {
    std::wstring document = PageStart(Palette::PageBackground) + TableStart(0, 0, L"100%");
    CRowset rowset;
    if (rowset.Execute(L"SELECT id, name FROM teams ORDER BY id")) {
      rowset.ForEachRow([&] {
        int id = 0;
        rowset.IntOf(L"id", id);
        document +=
            RowStart(Palette::RowPlain) +
            TextCell(std::to_wstring(id), AlignLeft, FontSizeNormal, Palette::CellText, 1) +
            TextCell(rowset.TextOf(L"name"), AlignLeft, FontSizeNormal, Palette::CellText, 1) +
            RowEnd();
      });
    }
    return document + TableEnd() + PageEnd();
  }

 private:
  HWND viewer_ = nullptr;
};

class UpdateThreadsTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(servers_.Listening());
    Run({program_tables::kSelectedLeagues,
         L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
    Register(L"update", update_);
    Register(L"probe", probe_);
    Register(L"main", overview_);
    Register(L"teams", teams_);
  }

  void TearDown() override {
    servers_.ReleaseAll();
    WaitForUpdateRun();
    PageTest::TearDown();
  }

  UpdateServers servers_;
  CUpdatePage update_{L"updates.test"};
  TeamsProbePage probe_;
  COverviewPage overview_;
  CTeamsPage teams_;
};

// The pages opened in turn while the run goes on: the program's own and the probe.
const wchar_t* PageOfOpening(int opening) {
  static const wchar_t* const kPages[] = {L"probe", L"main", L"teams"};
  return kPages[opening % 3];
}

TEST_F(UpdateThreadsTest, PagesOpenWhileARunAppliesDocuments) {
  std::vector<IndexEntry> entries;
  for (int file = 0; file < kFiles; ++file) {
    const std::string path = "/teams/" + std::to_string(file);
    entries.push_back({"data", "files.test", path});
    std::vector<std::string> rows;
    for (int team = 0; team < kTeamsPerFile; ++team) {
      const int id = file * kTeamsPerFile + team + 1;
      rows.push_back(std::to_string(id) + ",Team " + std::to_string(id));
    }
    HttpTestResponse response;
    response.body = TeamsDocument(rows);
    response.held = file == kHeldFile;
    servers_.files.Serve(path, response);
  }
  entries.push_back({"lastchange", "99", ""});
  servers_.ServeIndex(entries);

  ASSERT_TRUE(Open(L"update"));
  // The run cannot end before the held file is released, so every opening up to the release
  // happens while it is in progress, the update page's own among them; the probe openings after
  // it race with the remaining files.
  int openings = 0;
  while (UpdateRunInProgress()) {
    const bool held = openings < kOpeningsWhileHeld;
    ASSERT_TRUE(Open(held && openings % 10 == 9 ? L"update" : PageOfOpening(openings)));
    LoadLanguage(ProcessDatabase());
    if (++openings == kOpeningsWhileHeld) servers_.ReleaseAll();
  }
  WaitForUpdateRun();
  EXPECT_GE(openings, kOpeningsWhileHeld);

  ASSERT_TRUE(Open(L"probe"));
  EXPECT_EQ(Document(), TeamsProbePage::Document());
  EXPECT_EQ(Rows(L"SELECT id FROM teams"), kFiles * kTeamsPerFile);
  EXPECT_EQ(StoredMark(), L"99");
  EXPECT_EQ(servers_.index.RequestLines().size(), 1u);  // reopening started no second run
}

}  // namespace
