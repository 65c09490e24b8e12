// scorelane-tool update, run as a process against servers of this test on 127.0.0.1: a
// database made with create-db filled from what the servers hand out, the printed status
// texts and progress, the exit code of each outcome, and arguments that do not fit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/file_test_server.h"
#include "testing/http_test_server.h"
#include "testing/scoped_environment.h"
#include "testing/test_certificates.h"
#include "tests/data/program_tables.h"
#include "tests/tools/tool_fixture.h"

namespace {

const std::string kIndexPath = "/admin/scorelane/update.php";
const std::string kIndex =
    "$update;type,string,20;server,string,100;file,string,200;$"
    "data,files.test,/leagues.txt;data,files.test,/teams.txt;lastchange,2007-05-01,;$";

class UpdateCommandTest : public ToolTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(index_.Listening());
    ASSERT_TRUE(files_.Listening());
  }

  Outcome Update(const std::string& host = "updates.test") {
    return Tool({"update", "--db", db_, "--host", host, "--connect-to",
                 index_.ConnectTo("updates.test"), "--connect-to", files_.ConnectTo("files.test"),
                 "--connect-to", refusing_.ConnectTo("refused.test")});
  }

  // The database as create-db makes it, with the user's choice of leagues: 1 and 3.
  void CreateDbWithLeagues() {
    CreateDb();
    SqlAll({program_tables::Narrow(program_tables::kSelectedLeagues),
            "INSERT INTO selectedleagues (league, selected) VALUES (3, 1)",
            "INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
  }

  // A proxy configured in the environment must not stand between the tool and the servers.
  ScopedEnvironment noProxy_{"no_proxy", "*"};
  HttpTestServer index_;
  HttpTestServer files_;
  RefusingPort refusing_;
};

TEST_F(UpdateCommandTest, FillsANewDatabaseWithTheServedDocuments) {
  CreateDbWithLeagues();
  index_.Serve(kIndexPath, 200, kIndex);
  files_.Serve("/leagues.txt", 200, "$leagues;id,integer,0;name,string,50;$1,Premier;3,Cup;$");
  files_.Serve("/teams.txt", 200,
               "$teams;id,integer,0;name,string,50;founded,date,0;$"
               "7,\"Club \\\"North\\\", 1905\",1905-05-01;9,Rovers,NULL;$");

  const Outcome outcome = Update();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "Update\nConnecting\nStart Update\nUpdate finished\nprogress 3/3\n");
  EXPECT_EQ(index_.RequestLines(),
            std::vector<std::string>{"GET " + kIndexPath + "?lastchange=&leagues=1;3; HTTP/1.1"});
  EXPECT_EQ(Sql("SELECT id, name FROM leagues ORDER BY id").out, "id\tname\n1\tPremier\n3\tCup\n");
  EXPECT_EQ(Sql("SELECT id, name, founded FROM teams ORDER BY id").out,
            "id\tname\tfounded\n7\tClub \"North\", 1905\t1905-5-1 0:0:0\n9\tRovers\t\n");
  EXPECT_EQ(Sql("SELECT value FROM settings WHERE name='lastchange'").out, "value\n2007-05-01\n");
}

TEST_F(UpdateCommandTest, EveryOtherOutcomeExitsWithOne) {
  struct Case {
    const char* name;
    bool withLeagues;
    std::string host;
    std::string index;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"no leagues table", false, "updates.test", kIndex,
       "Update\nUpdate failed. (Error #1001)\nprogress 0/100\n"},
      {"index server unreachable", true, "refused.test", kIndex,
       "Update\nConnecting\nNo internet connection available\nprogress 0/100\n"},
      {"data file unreachable", true, "updates.test",
       "$update;type,string,20;server,string,100;file,string,200;$"
       "data,refused.test,/teams.txt;lastchange,1,;$",
       "Update\nConnecting\nStart Update\nUpdate failed. (Error #1003)\nprogress 0/2\n"},
      {"data file refused", true, "updates.test",
       "$update;type,string,20;server,string,100;file,string,200;$"
       "data,files.test,/bad.txt;$",
       "Update\nConnecting\nStart Update\nError #1004\nprogress 0/1\n"},
  };
  files_.Serve("/bad.txt", 200, "$no good;id,integer,0;$1;$");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(db_);
    if (c.withLeagues) {
      CreateDbWithLeagues();
    } else {
      CreateDb();
    }
    index_.Serve(kIndexPath, 200, c.index);
    const Outcome outcome = Update(c.host);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
  }
}

TEST_F(UpdateCommandTest, TextsAreTranslatedIntoTheStoredLanguage) {
  CreateDbWithLeagues();
  SqlAll({program_tables::Narrow(program_tables::kSettings),
          "INSERT INTO settings (name, value) VALUES ('language', 'german')",
          program_tables::Narrow(program_tables::kTranslations),
          "INSERT INTO translations (id, english, german) VALUES (1, 'Update finished', "
          "'Aktualisierung beendet')",
          "INSERT INTO translations (id, english, german) VALUES (2, 'Update', 'Aktualisierung')"});
  // An index without entries: the run finishes and the bar stays as it was made.
  index_.Serve(kIndexPath, 200, "$update;type,string,20;server,string,100;file,string,200;$");
  const Outcome outcome = Update();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "Aktualisierung\nConnecting\nStart Update\nAktualisierung beendet\nprogress 0/100\n");
}

// An index that is no whole success is no index: the connection message, exit 1, nothing fetched
// and the mark as it was.
TEST_F(UpdateCommandTest, AnIndexThatIsNoWholeSuccessFailsTheRun) {
  CreateDbWithLeagues();
  HttpTestResponse redirected;
  redirected.status = 302;
  redirected.body = kIndex;
  redirected.headers = {"Location: http://elsewhere.test/admin/scorelane/update.php"};
  HttpTestResponse cut;
  cut.body = kIndex;
  cut.cutOffAfter = kIndex.size() - 10;
  HttpTestResponse unavailable;
  unavailable.status = 503;
  unavailable.body = "<html>busy</html>";
  for (const HttpTestResponse& response : {redirected, cut, unavailable}) {
    SCOPED_TRACE(response.status);
    index_.Serve(kIndexPath, response);
    const Outcome outcome = Update();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.out,
              "Update\nConnecting\nNo internet connection available\nprogress 0/100\n");
  }
  EXPECT_TRUE(files_.RequestLines().empty());
  EXPECT_EQ(Sql("SELECT value FROM settings WHERE name='lastchange'").out, "value\n");  // none
}

// The progress counts every entry of an index longer than a 16-bit bar could.
TEST_F(UpdateCommandTest, TheProgressCountsEveryEntryOfALongIndex) {
  CreateDbWithLeagues();
  std::string index = "$update;type,string,20;server,string,100;file,string,200;$";
  for (int entry = 0; entry < 70000; ++entry)
    index += "news,files.test,/n.txt;";
  index_.Serve(kIndexPath, 200, index + "lastchange,9,;$");
  const Outcome outcome = Update();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "Update\nConnecting\nStart Update\nUpdate finished\nprogress 70001/70001\n");
}

// --deadline stops a run that has not ended by then, as closing the program does.
TEST_F(UpdateCommandTest, TheDeadlineStopsARunThatHasNotEnded) {
  CreateDbWithLeagues();
  HttpTestResponse held;
  held.held = true;
  held.body = kIndex;
  index_.Serve(kIndexPath, held);
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = Tool({"update", "--db", db_, "--host", "updates.test", "--connect-to",
                                index_.ConnectTo("updates.test"), "--deadline", "1"});
  index_.Release();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "Update\nConnecting\nUpdate stopped\nprogress 0/100\n");
  EXPECT_NE(outcome.err.find("did not end within 1 seconds"), std::string::npos) << outcome.err;
}

TEST_F(UpdateCommandTest, DatabaseThatCannotBeOpenedFails) {
  const Outcome outcome = Update();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(outcome.out.empty());
  EXPECT_NE(outcome.err.find("cannot open the database"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(db_));  // never created
  EXPECT_TRUE(index_.RequestLines().empty());
}

// The host may carry a port: the index server is reached there directly, without a mapping.
TEST_F(UpdateCommandTest, AHostWithAPortIsAskedOnThatPort) {
  CreateDbWithLeagues();
  index_.Serve(kIndexPath, 200,
               "$update;type,string,20;server,string,100;file,string,200;$"
               "lastchange,5,;$");
  const Outcome outcome = Update("127.0.0.1:" + std::to_string(index_.Port()));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "Update\nConnecting\nStart Update\nUpdate finished\nprogress 1/1\n");
  EXPECT_EQ(index_.RequestLines().size(), 1u);
}

TEST_F(UpdateCommandTest, AHostThatIsNoAddressSaysSoAndSendsNothing) {
  CreateDbWithLeagues();
  for (const std::string host :
       {"updates.test:0", "updates.test:http", "http://updates.test", "updates test", "[::1"}) {
    SCOPED_TRACE(host);
    const Outcome outcome = Update(host);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_NE(outcome.err.find("not a host"), std::string::npos) << outcome.err;
  }
  EXPECT_TRUE(index_.RequestLines().empty());
}

TEST_F(UpdateCommandTest, ArgumentsThatDoNotFitGiveTheUsage) {
  CreateDbWithLeagues();
  const std::vector<std::vector<std::string>> cases = {
      {"update"},
      {"update", "--db", db_},
      {"update", "--host", "updates.test"},
      {"update", "--db", db_, "--host"},
      {"update", "--db", db_, "--host", "updates.test", "--connect-to", "updates.test:80"},
      {"update", "--db", db_, "--host", "updates.test", "--port", "80"},
      {"update", "--db", db_, "--host", "updates.test", "--deadline", "0"},
      {"update", "--db", db_, "--host", "updates.test", "--deadline", "soon"},
      {"update", "--db", db_, "--host", "updates.test", "--deadline", "-5"},
      {"update", "--db", db_, "--open-data", "--host", "updates.test"},
      {"update", "--db", db_, "--host", "updates.test", "--base", "/srv/copy"},
      {"update", "--db", db_, "--open-data", "--today", "2026-13-1"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.size());
    const Outcome outcome = Tool(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("usage:"), std::string::npos);
  }
  EXPECT_TRUE(index_.RequestLines().empty());
}

// The open data's form, over HTTPS with the test's own certificate authority: the league's
// current season on --today from the base given, and an unchanged file the next time.
TEST_F(UpdateCommandTest, TheOpenDataFormTakesTheSeasonFromTheBaseGiven) {
  CreateDbWithLeagues();
  const TestCertificates certificates(folder_.Path());
  ASSERT_TRUE(certificates.Made());
  FileTestServer server(&certificates);
  ASSERT_TRUE(server.Listening());
  ServedFile season;
  season.body =
      "= English Premier League 2026/27\n\n"
      "\xe2\x96\xaa Matchday 1\n"
      "  Sat Aug 22 2026\n"
      "    15:00  Arsenal FC  v Chelsea FC  2-0\n"
      "           Everton FC  v Fulham FC\n";
  season.etag = "\"pl\"";
  server.Serve("/en/2026-27/1-premierleague.txt", season);
  const std::vector<std::string> run = {"update",    "--db",
                                        db_,         "--open-data",
                                        "--base",    server.Base() + "none/",
                                        "--base",    "england=" + server.Base() + "en",
                                        "--ca-file", certificates.CaFile(),
                                        "--today",   "2026-9-1"};

  const Outcome first = Tool(run);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "Update\nConnecting\nStart Update\nUpdate finished\nprogress 2/2\n");
  EXPECT_EQ(Sql("SELECT result FROM games WHERE league=3 ORDER BY date").out, "result\n2:0\n\n");
  EXPECT_EQ(Sql("SELECT value FROM opendata WHERE item='updated'").out,
            "value\n2026-09-01 12:00\n");
  const Outcome second = Tool(run);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(server.Requests().back().ifNoneMatch, "\"pl\"");

  // A certificate file that is not there, and no answer from the open data, fail with 1.
  std::vector<std::string> missing = run;
  missing[9] = (folder_.Path() / "absent.pem").string();
  const Outcome refused = Tool(missing);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("no certificate file"), std::string::npos) << refused.err;
  std::vector<std::string> elsewhere = run;
  elsewhere[7] = "england=https://127.0.0.1:" + std::to_string(refusing_.Port()) + "/";
  const Outcome unanswered = Tool(elsewhere);
  EXPECT_EQ(unanswered.exitCode, 1);
  EXPECT_EQ(unanswered.out,
            "Update\nConnecting\nStart Update\nNo internet connection available\nprogress 1/2\n");
}

}  // namespace
