#include "app/page_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

// One message as a page handler saw it, with the manager's state at that moment.
struct Call {
  std::wstring page;
  UINT message = 0;
  PageParams params;  // copied during WM_PAGEOPEN, while the pointer is valid
  size_t historySize = 0;
  std::wstring current;
  HWND window = nullptr;

  bool operator==(const Call& o) const {
    return page == o.page && message == o.message && params == o.params &&
           historySize == o.historySize && current == o.current;
  }
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
  out << platform::ToUtf8(c.page) << ":" << c.message << " history=" << c.historySize
      << " current=" << platform::ToUtf8(c.current) << " params={";
  for (const auto& [k, v] : c.params)
    out << platform::ToUtf8(k) << "=" << platform::ToUtf8(v) << ";";
  return out << "}";
}

// Marks, in the log, the point where a handler's own code continues after a nested call.
constexpr UINT kReturned = 0;

class PageManagerTest : public ::testing::Test {
 protected:
  const HWND mainWindow_ = reinterpret_cast<HWND>(std::uintptr_t{0x5150});

  void SetUp() override {
    manager_.SetMainWindow(mainWindow_);
    manager_.SetInstance(reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7000}));
    for (const wchar_t* name :
         {L"main", L"league", L"table", L"games", L"game", L"team", L"myteam", L"settings"}) {
      AddPage(name);
    }
  }

  // Registers a page that logs every message and then runs its hook, if it has one.
  void AddPage(const std::wstring& name) {
    manager_.RegisterPage(name, [this, name](HWND window, UINT message, WPARAM wParam, LPARAM) {
      Call call{name, message, {}, manager_.History().size(), manager_.CurrentPage(), window};
      if (message == WM_PAGEOPEN) call.params = OpenedParams(wParam);
      log_.push_back(call);
      // A copy runs, so that a hook may take itself out of hooks_.
      const auto hook = hooks_.find(name);
      if (hook != hooks_.end()) std::function<void(UINT)>(hook->second)(message);
      return LRESULT{0};
    });
  }

  void Log(const std::wstring& page, UINT message, size_t historySize, std::wstring current,
           PageParams params = {}) {
    expected_.push_back(Call{page, message, std::move(params), historySize, current, nullptr});
  }

  void ExpectLog() {
    EXPECT_EQ(log_, expected_);
    for (const Call& c : log_)
      EXPECT_EQ(c.window, mainWindow_) << c;
    log_.clear();
    expected_.clear();
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& e : manager_.History())
      names.push_back(e.name);
    return names;
  }

  CPageManager manager_;
  std::vector<Call> log_;
  std::vector<Call> expected_;
  std::map<std::wstring, std::function<void(UINT)>> hooks_;
};

TEST_F(PageManagerTest, BeforeTheFirstPageMessagesGoNowhere) {
  EXPECT_TRUE(manager_.DispatchToPage(WM_PAINT, 0, 0));
  EXPECT_FALSE(manager_.GoBack());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(manager_.CurrentPage(), L"");
  EXPECT_TRUE(manager_.History().empty());
}

TEST_F(PageManagerTest, NavigateClosesTheOldPageThenRecordsAndOpensTheNew) {
  EXPECT_TRUE(manager_.Navigate(L"main"));
  Log(L"main", WM_PAGEOPEN, 1, L"main");
  ExpectLog();

  EXPECT_TRUE(manager_.Navigate(L"team?id=12."));
  // The old page closes while it is still current; the new one opens after its entry is in.
  Log(L"main", WM_PAGECLOSE, 1, L"main");
  Log(L"team", WM_PAGEOPEN, 2, L"team", {{L"id", L"12."}});
  ExpectLog();
  EXPECT_EQ(manager_.History(),
            (std::vector<HistoryEntry>{{L"main", L"main"}, {L"team", L"team?id=12."}}));

  // Other messages reach the current page with their own arguments and the main window.
  EXPECT_TRUE(manager_.DispatchToPage(WM_PAINT, 0, 0));
  Log(L"team", WM_PAINT, 2, L"team");
  ExpectLog();
}

TEST_F(PageManagerTest, AnUnregisteredNameChangesNothingAndSendsNothing) {
  manager_.Navigate(L"main");
  manager_.Navigate(L"games?league=3");
  log_.clear();
  const auto before = manager_.History();
  // Names compare exactly: no trimming, no case folding, and the empty name is never bound.
  for (const wchar_t* address :
       {L"nosuchpage?id=1", L"", L"?main", L"Main", L"main ", L" main", L"mai"}) {
    EXPECT_FALSE(manager_.Navigate(address)) << platform::ToUtf8(address);
    EXPECT_TRUE(log_.empty()) << platform::ToUtf8(address);
    EXPECT_EQ(manager_.History(), before) << platform::ToUtf8(address);
  }
  EXPECT_FALSE(manager_.IsPageRegistered(L""));
  EXPECT_TRUE(manager_.IsPageRegistered(L"games"));
}

TEST_F(PageManagerTest, MainToMainKeepsTwoEntriesAndGoesBackOnce) {
  manager_.Navigate(L"main");
  EXPECT_TRUE(manager_.Navigate(L"main"));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"main", L"main"}));
  EXPECT_TRUE(manager_.GoBack());
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"main"});
  log_.clear();
  EXPECT_FALSE(manager_.GoBack());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"main"});
}

TEST_F(PageManagerTest, GoBackReopensEarlierPagesWithTheirFirstParameters) {
  const std::vector<std::wstring> addresses = {
      L"main",
      L"league?league=1",
      L"games?league=3&season=2007&day=5&day=7",
      L"game?id=4",
      L"team?id=12.",
      L"table?league=2&season=2006&day=34",
      L"team?id=13",
      L"main",
      L"games?league=3&season=2007&day=6",
      L"game?id=9&x&y=1",
      L"settings?a=b=c",
  };
  std::vector<PageParams> firstParams;
  for (const auto& address : addresses) {
    ASSERT_TRUE(manager_.Navigate(address));
    ASSERT_EQ(log_.back().message, static_cast<UINT>(WM_PAGEOPEN));
    firstParams.push_back(log_.back().params);
  }
  EXPECT_EQ(ParamInt(firstParams[2], L"day"), 7);
  EXPECT_EQ(ParamInt(firstParams[4], L"id"), 12);
  log_.clear();

  for (size_t i = addresses.size() - 1; i > 0; --i) {
    const std::wstring closing = manager_.CurrentPage();
    ASSERT_TRUE(manager_.GoBack()) << i;
    std::wstring name;
    PageParams unused;
    ParseAddress(addresses[i - 1], name, unused);
    Log(closing, WM_PAGECLOSE, i + 1, closing);
    Log(name, WM_PAGEOPEN, i, name, firstParams[i - 1]);
    ExpectLog();
    EXPECT_EQ(manager_.History().back().address, addresses[i - 1]);
  }
  EXPECT_FALSE(manager_.GoBack());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(manager_.History(), (std::vector<HistoryEntry>{{L"main", L"main"}}));
}

TEST_F(PageManagerTest, ShowAgainReopensTheCurrentPageWithItsOwnParametersAndKeepsTheHistory) {
  EXPECT_FALSE(manager_.ShowAgain());
  EXPECT_TRUE(log_.empty());

  ASSERT_TRUE(manager_.Navigate(L"main"));
  ASSERT_TRUE(manager_.Navigate(L"games?league=3&season=2007&day=5"));
  const PageParams params = log_.back().params;
  const std::vector<HistoryEntry> history = manager_.History();
  log_.clear();
  EXPECT_TRUE(manager_.ShowAgain());
  Log(L"games", WM_PAGECLOSE, 2, L"games");
  Log(L"games", WM_PAGEOPEN, 2, L"games", params);
  ExpectLog();
  EXPECT_EQ(manager_.History(), history);

  // A page that navigates while it closes: the page it opened is opened once, and stays.
  hooks_[L"games"] = [this](UINT message) {
    if (message == WM_PAGECLOSE) {
      hooks_.erase(L"games");
      manager_.Navigate(L"team?id=4");
    }
  };
  EXPECT_TRUE(manager_.ShowAgain());
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"main", L"games", L"team"}));
  Log(L"games", WM_PAGECLOSE, 2, L"games");
  Log(L"games", WM_PAGECLOSE, 2, L"games");
  Log(L"team", WM_PAGEOPEN, 3, L"team", {{L"id", L"4"}});
  ExpectLog();
}

// A link followed inside a page: the page calls Navigate while handling the viewer's
// notification, so it is closed and the next page opened before Navigate returns to it.
TEST_F(PageManagerTest, NavigateFromInsideAHandlerNestsTheChange) {
  hooks_[L"games"] = [this](UINT message) {
    if (message != WM_NOTIFY) return;
    manager_.Navigate(L"game?id=4");
    log_.push_back(Call{
        L"games", kReturned, {}, manager_.History().size(), manager_.CurrentPage(), mainWindow_});
  };
  hooks_[L"game"] = [this](UINT message) {
    if (message != WM_NOTIFY) return;
    manager_.GoBack();
    log_.push_back(Call{
        L"game", kReturned, {}, manager_.History().size(), manager_.CurrentPage(), mainWindow_});
  };
  manager_.Navigate(L"main");
  manager_.Navigate(L"games?league=3&season=2007&day=5");
  log_.clear();
  const PageParams games{{L"day", L"5"}, {L"league", L"3"}, {L"season", L"2007"}};

  EXPECT_TRUE(manager_.DispatchToPage(WM_NOTIFY, 0, 0));
  Log(L"games", WM_NOTIFY, 2, L"games");
  Log(L"games", WM_PAGECLOSE, 2, L"games");
  Log(L"game", WM_PAGEOPEN, 3, L"game", {{L"id", L"4"}});
  Log(L"games", kReturned, 3, L"game");
  ExpectLog();

  // Saving a result: the game page goes back from inside its own handling.
  EXPECT_TRUE(manager_.DispatchToPage(WM_NOTIFY, 0, 0));
  Log(L"game", WM_NOTIFY, 3, L"game");
  Log(L"game", WM_PAGECLOSE, 3, L"game");
  Log(L"games", WM_PAGEOPEN, 2, L"games", games);
  Log(L"game", kReturned, 2, L"games");
  ExpectLog();
}

// A page that hands over to another while it opens stays in the history below that page.
TEST_F(PageManagerTest, APageThatNavigatesWhileOpeningStaysBelowThePageItOpened) {
  bool handOver = true;
  hooks_[L"myteam"] = [this, &handOver](UINT message) {
    if (message != WM_PAGEOPEN || !handOver) return;
    EXPECT_TRUE(manager_.Navigate(L"settings"));
    log_.push_back(Call{
        L"myteam", kReturned, {}, manager_.History().size(), manager_.CurrentPage(), mainWindow_});
  };
  manager_.Navigate(L"main");
  log_.clear();

  EXPECT_TRUE(manager_.Navigate(L"myteam"));
  Log(L"main", WM_PAGECLOSE, 1, L"main");
  Log(L"myteam", WM_PAGEOPEN, 2, L"myteam");
  Log(L"myteam", WM_PAGECLOSE, 2, L"myteam");
  Log(L"settings", WM_PAGEOPEN, 3, L"settings");
  Log(L"myteam", kReturned, 3, L"settings");
  ExpectLog();
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"main", L"myteam", L"settings"}));

  // Going back reopens it, and it hands over once more.
  EXPECT_TRUE(manager_.GoBack());
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"main", L"myteam", L"settings"}));
  log_.clear();

  handOver = false;
  EXPECT_TRUE(manager_.GoBack());
  Log(L"settings", WM_PAGECLOSE, 3, L"settings");
  Log(L"myteam", WM_PAGEOPEN, 2, L"myteam");
  ExpectLog();
  EXPECT_TRUE(manager_.GoBack());
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"main"});
}

// The target text a page navigates to may live in a window that the page destroys when it
// closes; the entry must keep the address as it was passed.
TEST_F(PageManagerTest, TheAddressSurvivesItsOwnerClosing) {
  std::wstring target = L"team?id=12.";
  hooks_[L"main"] = [this, &target](UINT message) {
    if (message == WM_NOTIFY) manager_.Navigate(target);
    if (message == WM_PAGECLOSE) target.assign(L"destroyed by the closing page");
  };
  manager_.Navigate(L"main");
  log_.clear();
  manager_.DispatchToPage(WM_NOTIFY, 0, 0);
  EXPECT_EQ(manager_.History().back(), (HistoryEntry{L"team", L"team?id=12."}));
  EXPECT_EQ(log_.back(), (Call{L"team", WM_PAGEOPEN, {{L"id", L"12."}}, 2, L"team", nullptr}));
}

TEST_F(PageManagerTest, ANameBoundToNoHandlerOpensButTakesNoMessages) {
  manager_.RegisterPage(L"blank", nullptr);
  EXPECT_TRUE(manager_.IsPageRegistered(L"blank"));
  manager_.Navigate(L"main");
  log_.clear();

  EXPECT_TRUE(manager_.Navigate(L"blank?id=1"));
  Log(L"main", WM_PAGECLOSE, 1, L"main");
  ExpectLog();
  EXPECT_EQ(manager_.CurrentPage(), L"blank");
  EXPECT_FALSE(manager_.DispatchToPage(WM_PAINT, 0, 0));

  EXPECT_TRUE(manager_.GoBack());
  Log(L"main", WM_PAGEOPEN, 1, L"main");
  ExpectLog();
}

// Tracks which copies of a handler are alive, to see whether the running one was destroyed.
struct Sentinel {
  static std::set<const Sentinel*>& Live() {
    static std::set<const Sentinel*> live;
    return live;
  }
  Sentinel() { Live().insert(this); }
  Sentinel(const Sentinel&) { Live().insert(this); }
  Sentinel& operator=(const Sentinel&) = default;
  ~Sentinel() { Live().erase(this); }
};

TEST_F(PageManagerTest, AHandlerMayRebindItsOwnNameAndRegisterPagesWhileRunning) {
  bool runningCopyAlive = false;
  int replacementCalls = 0;
  Sentinel sentinel;
  manager_.RegisterPage(L"main", [this, sentinel, &runningCopyAlive, &replacementCalls](
                                     HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_NOTIFY) return LRESULT{0};
    const Sentinel* self = &sentinel;
    manager_.RegisterPage(L"main", [&replacementCalls](HWND, UINT, WPARAM, LPARAM) {
      ++replacementCalls;
      return LRESULT{0};
    });
    AddPage(L"fresh");
    runningCopyAlive = Sentinel::Live().count(self) == 1;
    manager_.Navigate(L"fresh?n=1");
    return LRESULT{0};
  });
  manager_.Navigate(L"main");
  manager_.DispatchToPage(WM_NOTIFY, 0, 0);

  EXPECT_TRUE(runningCopyAlive);
  // The page closed through its new handler, and the page registered meanwhile opened.
  EXPECT_EQ(replacementCalls, 1);
  EXPECT_EQ(manager_.CurrentPage(), L"fresh");
  EXPECT_EQ(log_.back(), (Call{L"fresh", WM_PAGEOPEN, {{L"n", L"1"}}, 2, L"fresh", nullptr}));
}

}  // namespace
