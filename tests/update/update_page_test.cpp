// The page "update" on the in-memory display: its controls, the run it starts on a worker
// thread and what that run shows in them, closing the page during a run, and opening it again
// while the run is still in progress.
#include "update/update_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/favourites.h"
#include "app/update_server_setting.h"
#include "app/vo_registry.h"
#include "platform/common_controls.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/headless/headless_display.h"
#include "platform/http.h"
#include "platform/window_surface.h"
#include "testing/pinned_today.h"
#include "testing/pixels.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"
#include "tests/update/update_test_support.h"
#include "update/update_worker.h"

namespace {

// A page with nothing on it, to leave the update page for.
struct EmptyPage {
  // Creates no controls, so any child window left once this page is open belongs to the page
  // before it.
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

class UpdatePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(servers_.Listening());
    // A run reads the selected leagues before its first request and ends there if the query fails,
    // so the table must exist even where no league is chosen.
    Run({program_tables::kSelectedLeagues});
    Register(L"update", page_);
    Register(L"other", other_);
    // Every request a server receives wakes this thread, so PumpUntil can look again.
    wake_ = CreateWindowExW(0, kStaticClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(wake_, nullptr);
    const HWND wake = wake_;
    // Posted, not sent: the message stays in this thread's queue until it is read, and the caller
    // does not wait. WM_NULL asks the window for nothing; it only makes GetMessageW return.
    const auto wakeUp = [wake] { PostMessageW(wake, WM_NULL, 0, 0); };
    servers_.index.OnRequest(wakeUp);
    servers_.files.OnRequest(wakeUp);
  }

  void TearDown() override {
    // The order matters. A held answer would keep the run from ending, so answers are released
    // before the wait, and the callbacks are taken off before the window they post to is
    // destroyed.
    servers_.ReleaseAll();
    WaitForUpdateRun();
    servers_.index.OnRequest(nullptr);
    servers_.files.OnRequest(nullptr);
    DestroyWindow(wake_);
    PageTest::TearDown();
  }

  // Runs this thread's messages, the worker's sends among them, until a server has received
  // a request for target.
  void PumpUntilRequested(const HttpTestServer& server, const std::string& target) {
    // The check comes before the wait. A request arriving between the two has its message queued
    // already, so GetMessageW returns at once and the loop looks again. WM_QUIT or an error ends
    // the loop without the request, and the test's own expectations then have to show it.
    while (!server.Received(target)) {
      MSG msg;
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return;
      DispatchMessageW(&msg);
    }
  }

  // The texts a control has had, oldest first: front() is the one it was created with, back() the
  // one it shows now. A window that is gone gives an empty list.
  static std::vector<std::wstring> Texts(HWND hwnd) {
    const auto state = platform::headless::StateOf(hwnd);
    return state ? state->texts : std::vector<std::wstring>{};
  }

  // The bar as "position/minimum-maximum".
  static std::string Progress(HWND bar) {
    // After the first of three index entries this reads "1/0-3".
    const auto state = platform::headless::StateOf(bar);
    if (!state) return "(gone)";
    return std::to_string(state->position) + "/" + std::to_string(state->minimum) + "-" +
           std::to_string(state->maximum);
  }

  UpdateServers servers_;
  CUpdatePage page_{L"updates.test"};
  CUpdatePage unreachable_{L"refused.test"};
  EmptyPage other_;
  HWND wake_ = nullptr;
};

struct ControlCase {
  const char* name;
  const wchar_t* className;
  const wchar_t* text;
  RECT rect;
};

TEST_F(UpdatePageTest, OpeningWhitensTheWindowAndPutsThreeControlsOnIt) {
  CreateMainWindow(240, 268);
  servers_.ServeIndex({{"lastchange", "5", ""}});
  {
    // What an earlier page left on the window.
    const platform::WindowDrawing drawing(main_, false);
    // Black beforehand, so that white pixels later can come only from opening the page. The block
    // ends this drawing before paintsBefore is read, which keeps it from being counted as the
    // page's.
    PatBlt(drawing.dc(), 0, 0, 240, 268, BLACKNESS);
  }
  const int paintsBefore = platform::headless::StateOf(main_)->paints;
  ASSERT_TRUE(Open(L"update"));

  // The fill's device context has been taken and released on the main window.
  EXPECT_GT(platform::headless::StateOf(main_)->paints, paintsBefore);
  const platform::WindowImage image = platform::WindowPixels(main_);
  EXPECT_TRUE(sltest::PixelsWhere(image, sltest::IsNot(RGB(255, 255, 255))).Empty())
      << "the whole client is white";
  const std::vector<HWND> children = platform::headless::ChildrenOf(main_);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], page_.TitleLabel());
  EXPECT_EQ(children[1], page_.StatusLabel());
  EXPECT_EQ(children[2], page_.ProgressBar());
  // The expected places agree with tenths of the height, rounded down: for 268, 2 * 268 / 10 gives
  // the bar's top at 53 and 3 * 268 / 10 the status label's at 80. Left and right keep a margin of
  // 10, hence 230 in a width of 240.
  const ControlCase expected[] = {
      {"title", L"static", L"Update", RECT{10, 10, 230, 36}},
      {"status", L"static", L"Update", RECT{10, 80, 230, 133}},
      {"progress", L"msctls_progress32", L"", RECT{10, 53, 230, 66}},
  };
  for (std::size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto state = platform::headless::StateOf(children[i]);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->className, expected[i].className);
    // The run may already have added texts to the status label, so the creation text is looked for
    // at the front.
    EXPECT_EQ(state->texts.front(), expected[i].text);
    EXPECT_EQ(state->controlId, 0);
    EXPECT_TRUE(state->visible);
    EXPECT_EQ(state->rect.left, expected[i].rect.left);
    EXPECT_EQ(state->rect.top, expected[i].rect.top);
    EXPECT_EQ(state->rect.right, expected[i].rect.right);
    EXPECT_EQ(state->rect.bottom, expected[i].rect.bottom);
  }
  EXPECT_EQ(Viewer(), nullptr);

  WaitForUpdateRun();
  EXPECT_FALSE(UpdateRunInProgress());
  EXPECT_EQ(
      Texts(page_.StatusLabel()),
      (std::vector<std::wstring>{L"Update", L"Connecting", L"Start Update", L"Update finished"}));
  EXPECT_EQ(Texts(page_.TitleLabel()), std::vector<std::wstring>{L"Update"});
  EXPECT_EQ(Progress(page_.ProgressBar()), "1/0-1");
  EXPECT_EQ(StoredMark(), L"5");
  // Both values are empty because no mark was stored before this run and no league is selected.
  EXPECT_EQ(servers_.index.Targets(),
            std::vector<std::string>{kIndexPathText + "?lastchange=&leagues="});
}

TEST_F(UpdatePageTest, LabelsAndFinalTextAreTranslated) {
  // The English text is the key a translation is found by, so its spelling here must match the
  // program's letter for letter. "Connecting" gets no row and is therefore expected in English
  // below.
  Run({program_tables::kSettings,
       L"INSERT INTO settings (name, value) VALUES ('language', 'german')",
       program_tables::kTranslations,
       L"INSERT INTO translations (id, english, german) VALUES (1, 'Update', 'Aktualisierung')",
       L"INSERT INTO translations (id, english, german) VALUES (2, 'No internet conncetion "
       L"available', 'Keine Verbindung')"});
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  Register(L"update", unreachable_);
  ASSERT_TRUE(Open(L"update"));
  WaitForUpdateRun();
  EXPECT_EQ(Texts(unreachable_.TitleLabel()), std::vector<std::wstring>{L"Aktualisierung"});
  EXPECT_EQ(Texts(unreachable_.StatusLabel()),
            (std::vector<std::wstring>{L"Aktualisierung", L"Connecting", L"Keine Verbindung"}));
  // The range is set only from an index that has rows. None arrived, so the bar is still as it was
  // created.
  EXPECT_EQ(Progress(unreachable_.ProgressBar()), "0/0-100");
  // The language is loaded apart from the page, so the setting is deleted first and the language
  // then loaded again; otherwise German could carry over into later tests of this process.
  Run({L"DELETE FROM settings WHERE name='language'"});
  LoadLanguage(ProcessDatabase());
}

TEST_F(UpdatePageTest, ClosingDestroysTheControls) {
  servers_.ServeIndex({});
  ASSERT_TRUE(Open(L"update"));
  WaitForUpdateRun();
  // The handles are copied while the page is open, since its accessors return null once it has
  // closed.
  const HWND controls[] = {page_.TitleLabel(), page_.StatusLabel(), page_.ProgressBar()};
  ASSERT_TRUE(Open(L"other"));
  for (const HWND control : controls)
    EXPECT_FALSE(IsWindow(control));
  EXPECT_TRUE(platform::headless::ChildrenOf(main_).empty());
  EXPECT_EQ(page_.StatusLabel(), nullptr);
}

TEST_F(UpdatePageTest, RunGoesOnToItsEndAfterThePageIsClosed) {
  HttpTestResponse index;
  index.body = IndexDocument({{"data", "files.test", "/teams.txt"}, {"lastchange", "8", ""}});
  // Holding the index keeps the run waiting until ReleaseAll, so the page is sure to be closed in
  // the middle of it, before any document has been fetched.
  index.held = true;
  servers_.index.Serve(kIndexPathText, index);
  servers_.files.Serve("/teams.txt", 200, TeamsDocument({"3,Athletic"}));

  ASSERT_TRUE(Open(L"update"));
  PumpUntilRequested(servers_.index, kIndexPathText + "?lastchange=&leagues=");
  const HWND status = page_.StatusLabel();
  ASSERT_TRUE(Open(L"other"));
  EXPECT_TRUE(UpdateRunInProgress());
  servers_.ReleaseAll();
  WaitForUpdateRun();

  // The document and the mark both came in after the controls were gone, so the run does not
  // depend on having a page to report to.
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams"), std::vector<std::wstring>{L"3|Athletic"});
  EXPECT_EQ(StoredMark(), L"8");
  EXPECT_FALSE(IsWindow(status));
  EXPECT_TRUE(platform::headless::ChildrenOf(main_).empty());
}

TEST_F(UpdatePageTest, OpeningAgainDuringARunShowsThatRun) {
  servers_.ServeIndex({{"data", "files.test", "/a.txt"},
                       {"data", "files.test", "/b.txt"},
                       {"lastchange", "7", ""}});
  servers_.files.Serve("/a.txt", 200, TeamsDocument({"1,Rovers"}));
  HttpTestResponse second;
  second.body = TeamsDocument({"2,United"});
  // The first file is answered at once and the second held, which stops the run at a known place:
  // one entry of three done.
  second.held = true;
  servers_.files.Serve("/b.txt", second);

  ASSERT_TRUE(Open(L"update"));
  PumpUntilRequested(servers_.files, "/b.txt");
  const HWND firstStatus = page_.StatusLabel();
  EXPECT_EQ(Progress(page_.ProgressBar()), "1/0-3");
  ASSERT_TRUE(Open(L"other"));
  ASSERT_TRUE(Open(L"update"));

  // New controls, showing where the run is; no second run was started.
  ASSERT_NE(page_.StatusLabel(), firstStatus);
  // The new label goes from its creation text straight to the run's current one. "Connecting" is
  // absent because that step was over before this label existed.
  EXPECT_EQ(Texts(page_.StatusLabel()), (std::vector<std::wstring>{L"Update", L"Start Update"}));
  EXPECT_EQ(Progress(page_.ProgressBar()), "1/0-3");
  EXPECT_TRUE(UpdateRunInProgress());

  servers_.ReleaseAll();
  WaitForUpdateRun();
  EXPECT_EQ(Texts(page_.StatusLabel()).back(), L"Update finished");
  EXPECT_EQ(Progress(page_.ProgressBar()), "3/0-3");
  // Each run asks for the index once, so a single request proves that the second opening joined
  // the first run.
  EXPECT_EQ(servers_.index.RequestLines().size(), 1u);
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"1|Rovers", L"2|United"}));
}

TEST_F(UpdatePageTest, OpeningAfterARunHasEndedStartsANewOne) {
  servers_.ServeIndex({{"lastchange", "41", ""}});
  ASSERT_TRUE(Open(L"update"));
  WaitForUpdateRun();
  ASSERT_TRUE(Open(L"other"));
  ASSERT_TRUE(Open(L"update"));
  WaitForUpdateRun();
  // The second request carries 41, the mark the first run stored, which shows a fresh run that
  // read the database again.
  EXPECT_EQ(servers_.index.Targets(),
            (std::vector<std::string>{kIndexPathText + "?lastchange=&leagues=",
                                      kIndexPathText + "?lastchange=41&leagues="}));
  EXPECT_EQ(Texts(page_.StatusLabel()).back(), L"Update finished");
}

// The bar moves while a long data file arrives, in thousandths of the entry, and counts entries
// again once it is in.
TEST_F(UpdatePageTest, TheBarMovesWhileADataFileArrives) {
  std::vector<std::string> rows;
  for (int id = 1; id <= 400; ++id)
    rows.push_back(std::to_string(id) + ",Rovers");
  HttpTestResponse slow;
  slow.body = TeamsDocument(rows);
  // Rounding up makes exactly four pieces: a body of 4000 bytes goes out as 1001, 1001, 1001 and
  // 997. With pauses of 300 ms between them, the bar spends long enough partway to be seen. The
  // body must be set first, as its size is used here.
  slow.pieceSize = slow.body.size() / 4 + 1;
  slow.pause = std::chrono::milliseconds(300);
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}});
  servers_.files.Serve("/teams.txt", slow);

  ASSERT_TRUE(Open(L"update"));
  const HWND bar = page_.ProgressBar();
  bool movedWithin = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // PeekMessageW does not block, so the loop can handle the worker's sends and still look at the
  // bar about every 5 ms, far more often than pieces arrive. The deadline bounds the sampling
  // should the run hang.
  while (UpdateRunInProgress() && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    const auto state = platform::headless::StateOf(bar);
    // A maximum of 1000 marks the scale used within a file, as opposed to the count of entries,
    // here 0-1. Both ends are left out because they would not show movement partway.
    if (state && state->maximum == 1000 && state->position > 0 && state->position < 1000) {
      movedWithin = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  WaitForUpdateRun();
  EXPECT_TRUE(movedWithin);
  EXPECT_EQ(Progress(bar), "1/0-1");
  EXPECT_EQ(Lines(L"SELECT count(*) FROM teams"), std::vector<std::wstring>{L"400"});
}

// An index of more entries than a 16-bit range holds is counted whole.
TEST_F(UpdatePageTest, TheBarCountsAnIndexBeyond65535Entries) {
  // Entries of type "news" are counted but not fetched, so no file has to be served. Cut to 16
  // bits, 70000 would come out as 4464.
  std::vector<IndexEntry> entries(70000, IndexEntry{"news", "files.test", "/n.txt"});
  servers_.ServeIndex(entries);
  ASSERT_TRUE(Open(L"update"));
  WaitForUpdateRun();
  EXPECT_EQ(Progress(page_.ProgressBar()), "70000/0-70000");
}

// A page made without a host asks the registry setting at each opening.
class UpdatePageHostTest : public UpdatePageTest {
 protected:
  void SetUp() override {
    UpdatePageTest::SetUp();
    SetApplicationName(kApplicationName);
    // At first localhost leads to the index server and updates.example is refused. A run that
    // asked an update server by either name would show in the index server's requests or in its
    // final text.
    platform::SetHttpConnectTo(
        {servers_.index.ConnectTo("localhost"), servers_.refusing.ConnectTo("updates.example")});
    servers_.ServeIndex({});
    Register(L"update", registryPage_);
  }

  // Must stay declared before configHome_, whose initializer uses its path. The registry values
  // the test writes are kept under this folder, apart from the user's own.
  TempFolder config_;
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
  CUpdatePage registryPage_;
};

TEST_F(UpdatePageHostTest, TakesTheOpenDataUnlessAServerIsConfigured) {
  // No server set: the open data, here from a copy of them on this machine that holds no file
  // of the chosen league's season yet.
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  ASSERT_TRUE(key.WriteString(kOpenDataBaseValueName,
                              platform::FromUtf8((config_.Path() / "copy/REPOSITORY").string())));
  Run({L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
  // Pinned before the page opens, because the run stamps its end with this time: the arguments
  // become "2026-10-01 09:00" in the freshness label.
  sltest::PinToday(2026, 10, 1, 9);
  ASSERT_TRUE(Open(L"update"));
  ASSERT_NE(registryPage_.FreshnessLabel(), nullptr);
  EXPECT_EQ(Texts(registryPage_.FreshnessLabel()).front(), L"") << "never brought up to date";
  const auto place = platform::headless::StateOf(registryPage_.FreshnessLabel())->rect;
  RECT client;
  GetClientRect(main_, &client);
  // Halfway down the client. At a height of 268 that is 134, just under the status label, which
  // ends at 133 there.
  EXPECT_EQ(place.top, 5 * client.bottom / 10);
  WaitForUpdateRun();
  EXPECT_EQ(Texts(registryPage_.StatusLabel()).back(), L"Update finished");
  EXPECT_EQ(Texts(registryPage_.FreshnessLabel()).back(),
            L"Last brought up to date: 2026-10-01 09:00");
  // The three usual controls and the freshness label.
  EXPECT_EQ(platform::headless::ChildrenOf(main_).size(), 4u);
  EXPECT_TRUE(servers_.index.RequestLines().empty());
  // Gives the clock back, so that the pinned time does not reach later tests.
  platform::SetFixedLocalTime(std::nullopt);

  ASSERT_TRUE(key.WriteString(kUpdateServerValueName, L"updates.example"));
  // The two names change places: now only the configured server can be reached, and a run finishes
  // only if it asks updates.example.
  platform::SetHttpConnectTo(
      {servers_.index.ConnectTo("updates.example"), servers_.refusing.ConnectTo("localhost")});
  // The setting is read when the page opens, so the page has to be left and opened again for the
  // new server to count.
  ASSERT_TRUE(Open(L"other"));
  ASSERT_TRUE(Open(L"update"));
  EXPECT_EQ(registryPage_.FreshnessLabel(), nullptr) << "an update server's run has none";
  WaitForUpdateRun();
  EXPECT_EQ(Texts(registryPage_.StatusLabel()).back(), L"Update finished");
  // The list was empty after the open data run, so this one request belongs to the second run.
  EXPECT_EQ(servers_.index.RequestLines().size(), 1u);
}

}  // namespace
