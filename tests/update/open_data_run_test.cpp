// The update straight from the open data, against a local HTTPS server with a certificate
// authority made for the test: what a first run applies, what a second run costs (304s over one
// connection), a changed file, a cut one, a peer of another authority, a stop while a file is
// on its way, the detailed file and a local copy; also the one connection the update server's
// own run keeps, and where the catalogue finds a season's files.
#include "update/open_data_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/database.h"
#include "platform/http.h"
#include "testing/file_test_server.h"
#include "testing/pinned_today.h"
#include "testing/scoped_environment.h"
#include "testing/test_certificates.h"
#include "tests/data/program_tables.h"
#include "tests/data/scratch_database.h"
#include "tests/update/update_test_support.h"
#include "update/open_data_catalogue.h"
#include "update/open_data_state.h"
#include "update/update_stop.h"

namespace {

using namespace std::chrono_literals;

// Two matchdays of four clubs of the sample's lists, the second not yet played.
const std::string kSeason =
    "= Deutsche Bundesliga 2026/27\n\n"
    "\xe2\x96\xaa Matchday 1\n"
    "  Fri Aug 28 2026\n"
    "    20:30  FC Bayern M\xc3\xbcnchen  v VfB Stuttgart  5-1 (1-0)\n"
    "  Sat Aug 29\n"
    "    15:30  RB Leipzig  v Hamburger SV  3-0 (1-0)\n\n"
    "\xe2\x96\xaa Matchday 2\n"
    "  Sat Sep 5\n"
    "    15:30  VfB Stuttgart  v RB Leipzig\n"
    "           Hamburger SV  v FC Bayern M\xc3\xbcnchen\n";

// The same with the first game of matchday 2 played.
std::string SeasonWithResult() {
  // The text searched for is the first game of matchday 2 and must match kSeason character for
  // character, the two spaces before the v included. The result goes in directly behind the
  // guest's name, so the line reads "VfB Stuttgart  v RB Leipzig  1-2 (0-1)" and the rest of the
  // season stays as it was.
  std::string text = kSeason;
  const std::string game = "VfB Stuttgart  v RB Leipzig";
  text.insert(text.find(game) + game.size(), "  1-2 (0-1)");
  return text;
}

// The first folder of each path is the repository, which takes the place of REPOSITORY in the
// source's base; what follows is the path the catalogue gives for the season.
const std::string kPlainPath = "/deutschland/2026-27/1-bundesliga.txt";
const std::string kDetailedPath = "/deutschland/2026-27/1-bundesliga-full.txt";
// Tags are stored per file under repository and path, without the leading slash that the request
// has.
const std::string kTagItem = "deutschland/2026-27/1-bundesliga.txt";

// The tag is passed with its quotation marks, since it is stored and sent back exactly as the
// server gave it. An empty one is for tests where tags play no part.
ServedFile File(std::string body, std::string etag) {
  ServedFile file;
  file.body = std::move(body);
  file.etag = std::move(etag);
  return file;
}

// Runs the update against a local HTTPS server and a scratch database, with league 1 chosen. The
// authority file, the pinned clock and the stop request are settings of the whole process, so
// SetUp puts each in a known state and TearDown undoes them; a test that changes one needs no
// cleanup of its own.
class OpenDataRunTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    ASSERT_TRUE(certificates_.Made());
    ASSERT_TRUE(server_.Listening());
    // From here on a peer counts as genuine only if the test's own authority signed its
    // certificate.
    platform::SetHttpCaFile(certificates_.CaFile());
    ResetUpdateStop();
    // In the autumn of 2026 the current season is 2026/27.
    sltest::PinToday(2026, 10, 1);
    // With league 1 as the only choice, a run has one league to work through, which is why its
    // progress bar ends at 1 of 1.
    Run({program_tables::kSelectedLeagues,
         L"INSERT INTO selectedleagues (league, selected) VALUES (1, 1)"});
    // REPOSITORY is a placeholder: for the Bundesliga it becomes "deutschland", which gives the
    // paths served above.
    source_.base = server_.Base() + "REPOSITORY/";
  }

  void TearDown() override {
    // Lets go of an answer that a test had the server hold back, before the settings and the
    // database are taken down.
    server_.Release();
    platform::SetHttpCaFile({});
    platform::SetFixedLocalTime(std::nullopt);
    ResetUpdateStop();
    ProcessDatabaseTest::TearDown();
  }

  // Each run gets a fresh report, so texts_ and bar_ describe the latest run alone. The stop test
  // calls this on a second thread and must not read those two members before that run has ended.
  UpdateOutcome RunOnce() {
    LabelReport report;
    const UpdateOutcome outcome = RunOpenDataUpdate(ProcessDatabase(), source_, report);
    texts_ = report.texts;
    bar_ = report.bar;
    return outcome;
  }

  static std::vector<std::wstring> Games() {
    // A row comes back as its columns joined by "|". The order by id lets two snapshots be
    // compared index by index, and with result as the last column a row can be checked by its
    // ending, such as "|1:2".
    return Lines(L"SELECT id, day, teamh, teamg, result FROM games ORDER BY id");
  }

  // Empty as long as no run has applied the plain file.
  static std::string StoredTag() { return StoredFileTag(ProcessDatabase(), kTagItem); }

  // The requests the server has had, each as "TARGET IF-NONE-MATCH".
  std::vector<std::string> Requests() const {
    // A request without a tag still gets the separating space, so it is expected as the path
    // followed by " ".
    std::vector<std::string> lines;
    for (const ReceivedRequest& request : server_.Requests())
      lines.push_back(request.target + " " + request.ifNoneMatch);
    return lines;
  }

  ScopedEnvironment noProxy_{"no_proxy", "*"};
  // The order of these members matters: the server is handed a pointer to the certificates, so
  // they must be made before it and outlive it. The folder they are written to belongs to the base
  // class and exists by then.
  TestCertificates certificates_{folder_.Path()};
  FileTestServer server_{&certificates_};
  OpenDataSource source_;
  std::vector<std::wstring> texts_;
  // Position, then range: "1/0-1" after a run over one league, "0/0-0" when there was none to ask.
  std::string bar_;
};

TEST_F(OpenDataRunTest, AFirstRunAppliesTheSeasonAndASecondCostsA304OverTheSameConnection) {
  server_.Serve(kPlainPath, File(kSeason, "\"v1\""));

  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(texts_, (std::vector<std::wstring>{L"Update", L"Connecting", L"Start Update"}));
  EXPECT_EQ(bar_, "1/0-1");
  EXPECT_EQ(Lines(L"SELECT id, name FROM leagues"),
            std::vector<std::wstring>{L"1|Deutsche Bundesliga"});
  const std::vector<std::wstring> games = Games();
  EXPECT_EQ(games.size(), 4u);
  // The file writes the score as 5-1 and the database holds it as 5:1.
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='5:1'"), 1);
  // Every document the importer gives for the season: its teams, matchdays and standings too.
  EXPECT_EQ(Rows(L"SELECT id FROM teams"), 4);
  // A season is filed under the year in which it ends, so 2026/27 is 2027.
  EXPECT_EQ(Rows(L"SELECT league FROM days WHERE league=1 AND year=2027"), 2);
  EXPECT_EQ(Rows(L"SELECT id FROM tables WHERE day=1"), 4);
  EXPECT_EQ(StoredTag(), "\"v1\"");
  EXPECT_EQ(LastOpenDataUpdate(ProcessDatabase()), L"2026-10-01 12:00");
  // The detailed file is asked first; there is none yet.
  EXPECT_EQ(Requests(), (std::vector<std::string>{kDetailedPath + " ", kPlainPath + " "}));
  EXPECT_EQ(server_.Connections(), 1u);

  // The next day, so that the time stored by the second run can be told from that of the first.
  sltest::PinToday(2026, 10, 2);
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Games(), games);
  // The tag stored by the first run comes back as If-None-Match. The games stay the same, yet the
  // time of the last update moves on, because a run that finds nothing new has still finished.
  EXPECT_EQ(Requests().back(), kPlainPath + " \"v1\"");
  EXPECT_EQ(server_.Connections(), 2u) << "one connection per run";
  EXPECT_EQ(LastOpenDataUpdate(ProcessDatabase()), L"2026-10-02 12:00");
}

TEST_F(OpenDataRunTest, AChangedFileChangesOnlyWhatChanged) {
  server_.Serve(kPlainPath, File(kSeason, "\"v1\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  const std::vector<std::wstring> before = Games();
  // The game that gets its result belongs to matchday 2, so the standings after matchday 1 must
  // come out the same.
  const std::vector<std::wstring> tablesBefore =
      Lines(L"SELECT id, position, points FROM tables WHERE day=1 ORDER BY id");

  server_.Serve(kPlainPath, File(SeasonWithResult(), "\"v2\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  const std::vector<std::wstring> after = Games();
  // The loop below reads both lists by the same index, so a difference in length has to end the
  // test here.
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    ++changed;
    EXPECT_TRUE(after[i].ends_with(L"|1:2")) << platform::ToUtf8(after[i]);
  }
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Lines(L"SELECT id, position, points FROM tables WHERE day=1 ORDER BY id"),
            tablesBefore);
  EXPECT_EQ(StoredTag(), "\"v2\"");
}

TEST_F(OpenDataRunTest, ACutOrFailedDownloadAppliesNothingAndKeepsTheOldTag) {
  server_.Serve(kPlainPath, File(kSeason, "\"v1\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  const std::vector<std::wstring> games = Games();
  const std::wstring updated = LastOpenDataUpdate(ProcessDatabase());

  ServedFile cut = File(SeasonWithResult(), "\"v2\"");
  // Dropping the last 20 bytes removes " FC Bayern München" and its line break, so the text stops
  // after "Hamburger SV  v". The new 1-2 result lies before the cut and does arrive; had the
  // partial text been applied, the games would differ.
  cut.cutOffAfter = cut.body.size() - 20;
  server_.Serve(kPlainPath, cut);
  // On a new day, a time wrongly stored by the failed run would show.
  sltest::PinToday(2026, 10, 2);
  EXPECT_EQ(RunOnce(), UpdateOutcome::kDataFileFailed);
  EXPECT_EQ(Games(), games);
  EXPECT_EQ(StoredTag(), "\"v1\"");
  EXPECT_EQ(LastOpenDataUpdate(ProcessDatabase()), updated);

  // A file the reader refuses (a team playing itself) is no better.
  server_.Serve(kPlainPath, File(kSeason + "           RB Leipzig  v RB Leipzig\n", "\"v3\""));
  // A file that arrived whole but can't be accepted has its own outcome, apart from the
  // kDataFileFailed of a broken transfer. The old tag has to stay in both cases: with the new one
  // stored, the next run would be told that nothing had changed.
  EXPECT_EQ(RunOnce(), UpdateOutcome::kDataFileRefused);
  EXPECT_EQ(StoredTag(), "\"v1\"");

  // The next whole answer is asked with the old tag, and applied.
  server_.Serve(kPlainPath, File(SeasonWithResult(), "\"v2\""));
  EXPECT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Requests().back(), kPlainPath + " \"v1\"");
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='1:2'"), 1);
  EXPECT_EQ(StoredTag(), "\"v2\"");
}

TEST_F(OpenDataRunTest, APeerCertifiedByAnotherAuthorityIsRefused) {
  server_.Serve(kPlainPath, File(kSeason, "\"v1\""));
  // The second authority gets a folder of its own, apart from the files the server is using. The
  // server keeps its certificate; only the authority the client goes by is exchanged.
  const TempFolder otherFolder;
  const TestCertificates other(otherFolder.Path());
  ASSERT_TRUE(other.Made());
  platform::SetHttpCaFile(other.CaFile());

  EXPECT_EQ(RunOnce(), UpdateOutcome::kNoConnection);
  EXPECT_TRUE(server_.Requests().empty()) << "nothing is sent to a peer that fails the check";
  // Rows gives -1 here, where no season has ever been applied, unlike the 0 for a query that finds
  // no matching game.
  EXPECT_EQ(Rows(L"SELECT id FROM games"), -1);
  EXPECT_EQ(StoredTag(), "");
}

TEST_F(OpenDataRunTest, AStopEndsTheRunWhileAFileIsOnItsWay) {
  ServedFile held = File(kSeason, "\"v1\"");
  // The server takes the request but holds back its answer, so the run is left waiting in the
  // middle of a download.
  held.held = true;
  server_.Serve(kPlainPath, held);
  std::future<UpdateOutcome> run = std::async(std::launch::async, [this] { return RunOnce(); });
  const auto until = std::chrono::steady_clock::now() + 30s;
  // The stop must not come before the request has reached the server, or it would end the run at
  // an earlier point than the one meant here. The 30 seconds only keep a run that never asks from
  // looping forever.
  while (!server_.Received(kPlainPath) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(server_.Received(kPlainPath));
  RequestUpdateStop();
  // The answer is still held at this point, so only the stop can end the run in time.
  ASSERT_EQ(run.wait_for(10s), std::future_status::ready) << "the run waits for the server";
  EXPECT_EQ(run.get(), UpdateOutcome::kStopped);
  EXPECT_EQ(Rows(L"SELECT id FROM games"), -1);
  EXPECT_EQ(StoredTag(), "");
  EXPECT_EQ(LastOpenDataUpdate(ProcessDatabase()), L"");
}

TEST_F(OpenDataRunTest, TheDetailedFileIsTakenWhereThereIsOne) {
  server_.Serve(kDetailedPath, File(kSeason, "\"full\""));
  // The two files differ on purpose: only the plain one has the 1:2 result, so finding no such
  // game shows that the detailed file was the one applied.
  server_.Serve(kPlainPath, File(SeasonWithResult(), "\"plain\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Requests(), std::vector<std::string>{kDetailedPath + " "});
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='1:2'"), 0);
  EXPECT_EQ(StoredFileTag(ProcessDatabase(), "deutschland/2026-27/1-bundesliga-full.txt"),
            "\"full\"");
}

// The detailed files name the league "Germany | Bundesliga"; the league stays the one the menu
// and the sample call "Deutsche Bundesliga".
TEST_F(OpenDataRunTest, ALeagueKeepsItsNameWhateverTheHeadingOfItsFileCallsIt) {
  std::string season = kSeason;
  // Replaces everything before " 2026/27", so the heading becomes "= Germany | Bundesliga 2026/27"
  // and the season can still be read from it.
  season.replace(0, season.find(" 2026/27"), "= Germany | Bundesliga");
  server_.Serve(kPlainPath, File(season, "\"v1\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Lines(L"SELECT id, name FROM leagues"),
            std::vector<std::wstring>{L"1|Deutsche Bundesliga"});
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='5:1'"), 1);
}

TEST_F(OpenDataRunTest, AFolderWithACopyOfTheRepositoriesServesAsWell) {
  const std::filesystem::path season = folder_.Path() / "copy/deutschland/2026-27";
  std::filesystem::create_directories(season);
  std::ofstream(season / "1-bundesliga.txt", std::ios::binary) << kSeason;
  // A base without a scheme is a folder. With REPOSITORY replaced it leads to copy/deutschland,
  // where only the plain file lies, so the run has to pass over the missing detailed one here too.
  source_.base = (folder_.Path() / "copy/REPOSITORY").string();

  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Rows(L"SELECT id FROM games"), 4);
  // What the tag of a local file looks like is left open. It must exist, stay the same while the
  // file does, and change with it.
  const std::string tag = StoredTag();
  EXPECT_FALSE(tag.empty());
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(StoredTag(), tag) << "unchanged";

  // The temporary stream is closed at the end of the statement, so the new text is on disk before
  // the run reads it.
  std::ofstream(season / "1-bundesliga.txt", std::ios::binary) << SeasonWithResult();
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(Rows(L"SELECT id FROM games WHERE result='1:2'"), 1);
  EXPECT_NE(StoredTag(), tag);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(OpenDataRunTest, ALeagueNotChosenOrNotInTheCatalogueIsNotAsked) {
  // League 1 is known but no longer chosen, league 4 is chosen but not in the catalogue. Neither
  // leads to a request, and the run still counts as finished; only without the table of choices is
  // the outcome kNoLeagues.
  Run({L"UPDATE selectedleagues SET selected=0",
       L"INSERT INTO selectedleagues (league, selected) VALUES (4, 1)"});
  server_.Serve(kPlainPath, File(kSeason, "\"v1\""));
  ASSERT_EQ(RunOnce(), UpdateOutcome::kFinished);
  EXPECT_EQ(bar_, "0/0-0");
  EXPECT_TRUE(server_.Requests().empty());
  Run({L"DROP TABLE selectedleagues"});
  EXPECT_EQ(RunOnce(), UpdateOutcome::kNoLeagues);
}

// The update server's own run: the index and the documents it names on the same server go over
// one connection.
TEST_F(ProcessDatabaseTest, TheUpdateServersRunKeepsOneConnectionForItsDocuments) {
  // This test uses the plain database fixture, so it sets up its own proxy exception and a server
  // without certificates.
  const ScopedEnvironment noProxy{"no_proxy", "*"};
  FileTestServer server;
  ASSERT_TRUE(server.Listening());
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  server.Serve(kIndexPathText, File(IndexDocument({{"data", host, "/a.txt"},
                                                   {"data", host, "/b.txt"},
                                                   {"lastchange", "9", ""}}),
                                    ""));
  server.Serve("/a.txt", File(TeamsDocument({"1,Athletic"}), ""));
  server.Serve("/b.txt", File(TeamsDocument({"2,Rovers"}), ""));
  Run({program_tables::kSelectedLeagues});

  EXPECT_EQ(UpdateText(platform::FromUtf8(host)), kUpdateStatusFinished);
  EXPECT_EQ(Rows(L"SELECT id FROM teams"), 2);
  // The index and the two documents it names; the lastchange row has no path and causes no
  // request.
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.Connections(), 1u);
}

TEST(OpenDataCatalogueTest, EveryLeagueHasItsIdAndItsSeasonsFiles) {
  std::set<int> ids;
  for (const OpenDataLeague& league : OpenDataLeagues()) {
    EXPECT_GT(league.id, 0) << league.code;
    // The insertion fails for an id already in the set, so two leagues sharing one are reported.
    EXPECT_TRUE(ids.insert(league.id).second) << league.code;
    EXPECT_FALSE(league.name.empty()) << league.code;
  }
  EXPECT_EQ(OpenDataLeagueById(4), nullptr) << "the demo league is no open data";

  struct Case {
    int league;
    int year;
    int month;
    int season;
    std::vector<std::string> paths;
  };
  // July 2026 and June 2027 both belong to season 2027, whose folder is 2026-27, while league 14
  // plays within a calendar year and stays at 2026 in December. Season 2000 checks the two-digit
  // ending across the century, 1999-00. Where two paths are given, their order is the order of
  // asking.
  const std::vector<Case> cases = {
      {1, 2026, 7, 2027, {"2026-27/1-bundesliga-full.txt", "2026-27/1-bundesliga.txt"}},
      {1, 2027, 6, 2027, {"2026-27/1-bundesliga-full.txt", "2026-27/1-bundesliga.txt"}},
      {2, 2000, 1, 2000, {"1999-00/2-bundesliga2.txt"}},
      {7, 2026, 12, 2027, {"france/2026-27_fr1.txt"}},
      {14, 2026, 12, 2026, {"2026/br.1.json"}},
  };
  for (const Case& c : cases) {
    const OpenDataLeague* league = OpenDataLeagueById(c.league);
    ASSERT_NE(league, nullptr) << c.league;
    const int season = CurrentOpenDataSeason(*league, c.year, c.month);
    EXPECT_EQ(season, c.season) << league->code << " " << c.year << "-" << c.month;
    EXPECT_EQ(OpenDataSeasonPaths(*league, season), c.paths) << league->code;
  }

  // The repository replaces the placeholder wherever it stands in the base, here before
  // "/master/". A base without the placeholder is used as it is, and a missing slash before the
  // path is added.
  EXPECT_EQ(OpenDataAddress("https://raw.example/of/REPOSITORY/master/", "europe", "a/b.txt"),
            "https://raw.example/of/europe/master/a/b.txt");
  EXPECT_EQ(OpenDataAddress("/srv/mirror/europe", "europe", "a/b.txt"),
            "/srv/mirror/europe/a/b.txt");
}

}  // namespace
