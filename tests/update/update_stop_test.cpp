// A stop of the update run, as the program's end asks it, against real HTTP servers on
// 127.0.0.1: a run waiting on a silent server lets go at once, and one stopped while a document
// is being applied leaves that document unapplied and the mark where it was. Also the update
// server setting with a port of its own.
#include "update/update_stop.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/favourites.h"
#include "app/update_server_setting.h"
#include "data/database.h"
#include "league/settings.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/update/update_test_support.h"
#include "update/update_worker.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class UpdateStopTest : public UpdateServerTest {
 protected:
  void SetUp() override {
    UpdateServerTest::SetUp();
    ResetUpdateStop();
    Run({program_tables::kSelectedLeagues,
         L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
    GetLastChange(ProcessDatabase());
    SetLastChange(ProcessDatabase(), L"100");
  }

  void TearDown() override {
    sqlite3_update_hook(ProcessDatabase().Handle(), nullptr, nullptr);
    ResetUpdateStop();
    UpdateServerTest::TearDown();
  }

  // Runs the update on a thread of its own, asks it to stop once server has received target,
  // and returns its result; elapsed is how long the run took after the stop was asked.
  std::wstring StopWhenReceived(HttpTestServer& server, const std::string& target,
                                Clock::duration& elapsed) {
    std::wstring result;
    std::thread run([&result] { result = UpdateText(L"updates.test"); });
    const auto deadline = Clock::now() + 30s;
    while (!server.Received(target) && Clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(server.Received(target)) << target;
    // The request is in: the run now waits for an answer that will not come by itself.
    std::this_thread::sleep_for(50ms);
    const auto asked = Clock::now();
    RequestUpdateStop();
    run.join();
    elapsed = Clock::now() - asked;
    return result;
  }
};

// A held response blocks its server for the rest of the test, so each case has a test of its
// own.
TEST_F(UpdateStopTest, ARunWaitingForTheIndexEndsAtOnce) {
  HttpTestResponse held;
  held.held = true;
  held.body = IndexDocument({{"lastchange", "200", ""}});
  index_.Serve(kIndexPathText, held);

  Clock::duration elapsed{};
  EXPECT_EQ(StopWhenReceived(index_, kIndexPathText + "?lastchange=100&leagues=1;", elapsed),
            kUpdateStatusStopped);
  // Meant to be a fraction of a second; bounded generously, far below the 60-second stall.
  EXPECT_LT(elapsed, 5s);
  EXPECT_EQ(StoredMark(), L"100");
}

TEST_F(UpdateStopTest, ARunWaitingForADataFileEndsAtOnceWithNothingChanged) {
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"}, {"lastchange", "200", ""}});
  HttpTestResponse held;
  held.held = true;
  held.body = TeamsDocument({"1,Rovers"});
  files_.Serve("/teams.txt", held);

  Clock::duration elapsed{};
  EXPECT_EQ(StopWhenReceived(files_, "/teams.txt", elapsed), kUpdateStatusStopped);
  EXPECT_LT(elapsed, 5s);
  EXPECT_EQ(StoredMark(), L"100");
  EXPECT_EQ(Lines(L"SELECT id FROM teams"), std::vector<std::wstring>{L"(fails)"});
}

// Asks for the stop from inside the database, as the third row of the players table goes in:
// the document is then halfway applied, with its table created.
int insertedPlayers = 0;

void StopAtThirdPlayer(void* /*context*/, int operation, const char* /*database*/,
                       const char* table, sqlite3_int64 /*row*/) {
  if (operation != SQLITE_INSERT || std::strcmp(table, "players") != 0) return;
  if (++insertedPlayers == 3) RequestUpdateStop();
}

// The run applies its documents through a connection it opens itself, so the watch goes on
// every connection opened while it is registered.
int WatchPlayers(sqlite3* db, const char** /*error*/, const sqlite3_api_routines* /*api*/) {
  sqlite3_update_hook(db, StopAtThirdPlayer, nullptr);
  return SQLITE_OK;
}

class PlayersWatched {
 public:
  PlayersWatched() {
    insertedPlayers = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchPlayers));
    sqlite3_update_hook(ProcessDatabase().Handle(), StopAtThirdPlayer, nullptr);
  }
  ~PlayersWatched() { Stop(); }
  PlayersWatched(const PlayersWatched&) = delete;
  PlayersWatched& operator=(const PlayersWatched&) = delete;

  void Stop() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(WatchPlayers));
    sqlite3_update_hook(ProcessDatabase().Handle(), nullptr, nullptr);
  }
};

TEST_F(UpdateStopTest, AStopWhileADocumentIsAppliedRollsItBackAndKeepsTheMark) {
  servers_.ServeIndex({{"data", "files.test", "/teams.txt"},
                       {"lastchange", "150", ""},
                       {"data", "files.test", "/players.txt"},
                       {"lastchange", "200", ""}});
  files_.Serve("/teams.txt", 200, TeamsDocument({"1,Rovers", "2,United"}));
  files_.Serve("/players.txt", 200,
               "$players;id,integer,0;name,string,40;$1,Ann;2,Bo;3,Cy;4,Di;5,Ed;6,Fay;$");
  PlayersWatched watched;

  EXPECT_EQ(UpdateText(L"updates.test"), kUpdateStatusStopped);
  EXPECT_EQ(insertedPlayers, 3) << "the walk stopped at the next row";
  // The document before the stop stands; the one being applied left nothing, not even its new
  // table, and no mark is stored: the index's documents did not all come in.
  EXPECT_EQ(Lines(L"SELECT id, name FROM teams ORDER BY id"),
            (std::vector<std::wstring>{L"1|Rovers", L"2|United"}));
  EXPECT_EQ(Lines(L"SELECT id FROM players"), std::vector<std::wstring>{L"(fails)"});
  EXPECT_EQ(StoredMark(), L"100");

  // The next run, without a stop, applies it whole.
  watched.Stop();
  ResetUpdateStop();
  EXPECT_EQ(UpdateText(L"updates.test"), kUpdateStatusFinished);
  EXPECT_EQ(Lines(L"SELECT count(*) FROM players"), std::vector<std::wstring>{L"6"});
  EXPECT_EQ(StoredMark(), L"200");
}

TEST_F(UpdateStopTest, ANewRunIsNotHeldToAnEarlierStop) {
  servers_.ServeIndex({{"lastchange", "300", ""}});
  RequestUpdateStop();
  ASSERT_TRUE(StartUpdateThread(L"updates.test"));
  WaitForUpdateRun();
  EXPECT_EQ(StoredMark(), L"300");
}

// The setting in the registry store of a fresh configuration folder, naming the index server by
// its address and port: the run reaches it there, not on port 80.
TEST_F(UpdateStopTest, ARunAsksTheServerOnThePortOfTheSetting) {
  TempFolder folder;
  ScopedEnvironment configHome("XDG_CONFIG_HOME", folder.Path().string());
  SetApplicationName(kApplicationName);
  servers_.ServeIndex({{"lastchange", "400", ""}});
  const std::wstring server = L"127.0.0.1:" + std::to_wstring(index_.Port());
  ASSERT_TRUE(StoreUpdateServerSetting(server));
  ASSERT_EQ(UpdateServerHost(), server);

  EXPECT_EQ(UpdateText(UpdateServerHost()), kUpdateStatusFinished);
  EXPECT_EQ(index_.Targets(),
            std::vector<std::string>{kIndexPathText + "?lastchange=100&leagues=1;"});
  EXPECT_EQ(StoredMark(), L"400");
  // A value that is no address is not stored; one edited in by hand sends nothing.
  EXPECT_FALSE(StoreUpdateServerSetting(L"127.0.0.1:0"));
  EXPECT_EQ(UpdateServerHost(), server);
  EXPECT_EQ(UpdateText(L"127.0.0.1:http"), kUpdateStatusNoConnection);
  EXPECT_EQ(index_.Targets().size(), 1u);
}

}  // namespace
