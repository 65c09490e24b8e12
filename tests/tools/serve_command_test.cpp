// scorelane-tool serve, run as a process on a copy of the sample documents and reached the way
// clients reach it: by scorelane-tool update (an empty database brought to the sample data, then
// kept up to date one changed document at a time) and by raw requests (which documents an index
// names for which leagues and marks, which paths are refused). Also the start-up errors, the
// stop at a signal, that slow and oversized requests hold up nobody and cost little, and that the
// published sample documents are all the build writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/raw_http.h"
#include "testing/scoped_environment.h"
#include "testing/served_process.h"
#include "testing/settled_file.h"
#include "tests/data/program_tables.h"
#include "tests/tools/tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using sltest::RawConnection;
using sltest::RawGet;
using sltest::RawRequest;
using sltest::RawResponse;
using sltest::ServedProcess;
using sltest::StreamRequest;

const std::string kIndexPath = "/admin/scorelane/update.php";
const std::string kIndexHead = "$update;type,string,10;server,string,255;file,string,255;$";
const std::string kSelectedLeaguesTable = program_tables::Narrow(program_tables::kSelectedLeagues);
const std::string kSecret = "the-secret-that-never-leaves";

struct Published {
  std::string name;
  std::set<int> leagues;  // empty: every client
};

// The documents a manifest lists, read the plain way: a name, then its leagues.
std::vector<Published> ReadManifest(const fs::path& file) {
  std::vector<Published> documents;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Published document;
    if (!(words >> document.name) || document.name.starts_with('#')) continue;
    for (int league = 0; words >> league;)
      document.leagues.insert(league);
    documents.push_back(document);
  }
  return documents;
}

std::vector<Published> Select(const std::vector<Published>& documents,
                              const std::function<bool(const Published&)>& wanted) {
  std::vector<Published> selected;
  std::copy_if(documents.begin(), documents.end(), std::back_inserter(selected), wanted);
  return selected;
}

bool InAny(const Published& document, const std::set<int>& leagues) {
  return std::any_of(document.leagues.begin(), document.leagues.end(),
                     [&leagues](int league) { return leagues.contains(league); });
}

// "1;4;", as the client sends its selection.
std::string LeagueList(const std::set<int>& leagues) {
  std::string list;
  for (const int league : leagues)
    list += std::to_string(league) + ";";
  return list;
}

// The Y of the update's last line, "progress X/Y": the number of rows of the index it got.
std::size_t IndexRows(const std::string& out) {
  const std::size_t slash = out.rfind('/');
  std::size_t rows = 0;
  if (slash != std::string::npos)
    std::from_chars(out.data() + slash + 1, out.data() + out.size(), rows);
  return rows;
}

// The value of a header field of a response head; empty when it has none.
std::string HeaderOf(const RawResponse& response, std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  std::istringstream lines(response.head);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string field = line.substr(0, colon);
    std::transform(field.begin(), field.end(), field.begin(), ::tolower);
    if (field == name) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

// A GET with one header field more.
RawResponse GetWith(int port, const std::string& target, const std::string& field) {
  return RawRequest(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + field +
                              "\r\nConnection: close\r\n\r\n");
}

// The address an index gives for a document ("/teams.txt?m=42"); empty when it names none.
std::string AddressIn(const std::string& index, const std::string& name) {
  std::smatch found;
  const std::regex address("(/" + std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                           R"(\?m=[0-9]+);)");
  return std::regex_search(index, found, address) ? found[1].str() : std::string();
}

std::int64_t MarkOfAddress(const std::string& address) {
  return std::stoll(address.substr(address.find("?m=") + 3));
}

class ServeCommandTest : public ToolTest {
 protected:
  void SetUp() override {
    fs::copy(SAMPLE_DOCUMENTS, served_);
    SettleFolder(served_);
    published_ = ReadManifest(served_ / "manifest.txt");
    ASSERT_FALSE(published_.empty());
    for (const Published& document : published_)
      allLeagues_.insert(document.leagues.begin(), document.leagues.end());
  }

  void TearDown() override {
    if (!server_) return;
    EXPECT_EQ(server_->Stop(), 0) << server_->Errors();
  }

  std::vector<std::string> ServeWords(const fs::path& dir, std::vector<std::string> options) {
    std::vector<std::string> words = {SCORELANE_TOOL, "serve", "--dir", dir.string()};
    words.insert(words.end(), options.begin(), options.end());
    return words;
  }

  // Starts the server on the served folder, in place of one running before.
  void StartServer(const std::vector<std::string>& options = {}) {
    if (server_) {
      ASSERT_EQ(server_->Stop(), 0) << server_->Errors();
    }
    std::vector<std::string> all = {"--publish", "--address", "127.0.0.1", "--port", "0"};
    all.insert(all.end(), options.begin(), options.end());
    server_ = std::make_unique<ServedProcess>(ServeWords(served_, all));
    ASSERT_TRUE(server_->Started());
    port_ = server_->WaitForListening();
    ASSERT_NE(port_, 0) << "first line: " << (server_->Lines().empty() ? "" : server_->Lines()[0])
                        << "\n"
                        << server_->Errors();
    EXPECT_EQ(server_->Lines()[0], "listening on 127.0.0.1:" + std::to_string(port_));
  }

  struct LoggedUpdate {
    Outcome outcome;
    std::vector<std::string> requests;  // the server's lines for the run, sorted
  };

  // Runs an update against the server and gives the lines the server logged for its requests:
  // the index and one per data entry, which is as many as the index rows the tool reports.
  // Sorted, as one connection's line may come out after the next one's; the order of the
  // fetches is the index's, which the raw index tests check.
  // Without connectPort, the program asks updates.test on port 80, which is sent to the
  // server; with it, it asks 127.0.0.1 on the server's own port, as a user who set
  // "host:port" does.
  LoggedUpdate Update(bool connectPort = false) { return UpdateOf(db_, connectPort); }
  LoggedUpdate UpdateOf(const std::string& db, bool connectPort) {
    const std::size_t before = server_->Lines().size();
    LoggedUpdate run;
    const std::string port = std::to_string(port_);
    run.outcome = connectPort ? Tool({"update", "--db", db, "--host", "127.0.0.1:" + port})
                              : Tool({"update", "--db", db, "--host", "updates.test",
                                      "--connect-to", "updates.test:80:127.0.0.1:" + port});
    EXPECT_EQ(run.outcome.exitCode, 0) << run.outcome.out << run.outcome.err;
    EXPECT_TRUE(server_->WaitForLines(before + IndexRows(run.outcome.out)));
    const std::vector<std::string> lines = server_->Lines();
    for (auto line = lines.begin() + static_cast<std::ptrdiff_t>(before); line != lines.end();
         ++line)
      run.requests.push_back(WithoutMarks(*line));
    std::sort(run.requests.begin(), run.requests.end());
    return run;
  }

  // A log line or an index with each document address's mark left out ("/teams.txt?m=42 200"
  // becomes "/teams.txt 200"); every address but the index's carries one.
  static std::string WithoutMarks(const std::string& text) {
    static const std::regex marked(R"((/[A-Za-z0-9._-]+)\?m=[0-9]+([ ;]))");
    if (!text.starts_with("GET " + kIndexPath) && text.starts_with("GET /")) {
      EXPECT_TRUE(std::regex_search(text, marked)) << text;
    }
    return std::regex_replace(text, marked, "$1$2");
  }

  // The log lines of an update that sent mark and leagues and was handed the documents.
  std::vector<std::string> Requests(const std::string& mark, const std::string& leagues,
                                    const std::vector<Published>& documents) {
    std::vector<std::string> lines = {"GET " + kIndexPath + "?lastchange=" + mark +
                                      "&leagues=" + leagues + " 200"};
    for (const Published& document : documents)
      lines.push_back("GET /" + document.name + " 200");
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The mark the last update stored; empty when there is none.
  std::string StoredMark() {
    const std::vector<std::string> lines =
        Lines(Sql("SELECT value FROM settings WHERE name='lastchange'").out);
    return lines.size() == 2 ? lines[1] : std::string();
  }

  RawResponse Index(const std::string& mark, const std::string& leagues,
                    const std::string& host = "files.test:8080") {
    return RawGet(port_, kIndexPath + "?lastchange=" + mark + "&leagues=" + leagues, host);
  }

  // Checks that the index names exactly the documents, in their order, on host, and gives the
  // mark it hands out.
  std::string ExpectIndex(const RawResponse& index, const std::vector<Published>& documents,
                          const std::string& host) {
    EXPECT_EQ(index.status, 200) << index.head;
    const std::string body = WithoutMarks(index.body);
    EXPECT_EQ(std::count(index.body.begin(), index.body.end(), '?'),
              static_cast<std::ptrdiff_t>(documents.size()))
        << index.body;
    std::string expected = kIndexHead;
    for (const Published& document : documents)
      expected += "data," + host + ",/" + document.name + ";";
    expected += "lastchange,";
    EXPECT_EQ(body.substr(0, expected.size()), expected);
    if (!body.starts_with(expected) || !body.ends_with(",;$")) {
      ADD_FAILURE() << index.body;
      return {};
    }
    const std::string mark = body.substr(expected.size(), body.size() - expected.size() - 3);
    EXPECT_FALSE(mark.empty());
    EXPECT_EQ(mark.find_first_of(",;$\"\\"), std::string::npos) << mark;
    return mark;
  }

  // Every table but the two that no update delivers holds the same rows in both databases.
  void ExpectSameTables(const std::string& other) {
    const std::string tables = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name";
    const Outcome ours = Sql(tables);
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    EXPECT_EQ(ours.out, Tool({"sql", "--db", other, tables}).out);
    const std::vector<std::string> names = Lines(ours.out);
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (names[i] == "settings" || names[i] == "selectedleagues") continue;
      SCOPED_TRACE(names[i]);
      const std::string all = "SELECT * FROM " + names[i] + " ORDER BY id";
      const std::vector<std::string> got = Lines(Sql(all).out);
      const std::vector<std::string> want = Lines(Tool({"sql", "--db", other, all}).out);
      EXPECT_GT(want.size(), 1u);
      EXPECT_EQ(got.size(), want.size());
      const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
      if (g != got.end() && w != want.end()) ADD_FAILURE() << "got  " << *g << "\nwant " << *w;
    }
  }

  // The server looks at its folder once a second at most: a change is served after that.
  static void WaitForALook() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

  void ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
    std::string bytes = ReadFile(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    SettleFile(file);
  }

  // A proxy configured in the environment must not stand between the tool and the server.
  ScopedEnvironment noProxy_{"no_proxy", "*"};
  const fs::path served_ = folder_.Path() / "served";
  std::vector<Published> published_;
  std::set<int> allLeagues_;
  std::unique_ptr<ServedProcess> server_;
  int port_ = 0;
};

TEST_F(ServeCommandTest, BringsAnEmptyDatabaseToTheSampleData) {
  CreateDb();
  SqlAll({kSelectedLeaguesTable});
  ASSERT_NO_FATAL_FAILURE(StartServer());

  const std::vector<Published> everyClient =
      Select(published_, [](const Published& d) { return d.leagues.empty(); });
  const LoggedUpdate first = Update();
  EXPECT_TRUE(first.outcome.out.starts_with("Update\nConnecting\nStart Update\nUpdate finished\n"))
      << first.outcome.out;
  EXPECT_EQ(first.requests, Requests("", "", everyClient));
  // Asked on the server's own port, the documents come from that port too.
  {
    const std::string direct = (folder_.Path() / "direct.sdf").string();
    ASSERT_EQ(Tool({"create-db", direct}).exitCode, 0);
    ASSERT_EQ(Tool({"sql", "--db", direct, kSelectedLeaguesTable}).exitCode, 0);
    const LoggedUpdate run = UpdateOf(direct, true);
    const std::string rows = std::to_string(everyClient.size() + 1);
    EXPECT_TRUE(run.outcome.out.ends_with("Update finished\nprogress " + rows + "/" + rows + "\n"))
        << run.outcome.out;
    EXPECT_EQ(run.requests, Requests("", "", everyClient));
  }

  // A league chosen since the last update brings all its documents, unchanged as they are.
  SqlAll({"INSERT INTO selectedleagues (league, selected) SELECT id, 1 FROM leagues"});
  const std::string mark = StoredMark();
  EXPECT_FALSE(mark.empty());
  const LoggedUpdate second = Update();
  EXPECT_EQ(second.requests,
            Requests(mark, LeagueList(allLeagues_),
                     Select(published_, [](const Published& d) { return !d.leagues.empty(); })));

  const std::string sample = (folder_.Path() / "sample.sdf").string();
  const Outcome made = Run({CMAKE_COMMAND, "-DTOOL=" + std::string(SCORELANE_TOOL),
                            "-DDOCUMENTS=" + std::string(SAMPLE_DOCUMENTS), "-DDATABASE=" + sample,
                            "-P", MAKE_SAMPLE_DB});
  ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
  ExpectSameTables(sample);
}

TEST_F(ServeCommandTest, AnUpdateFetchesOnlyTheDocumentsThatChanged) {
  CreateDb();
  SqlAll({kSelectedLeaguesTable});
  for (const int league : allLeagues_)
    SqlAll({"INSERT INTO selectedleagues (league, selected) VALUES (" + std::to_string(league) +
            ", 1)"});
  ASSERT_NO_FATAL_FAILURE(StartServer());
  EXPECT_EQ(Update().requests, Requests("", LeagueList(allLeagues_), published_));

  // Bytes written again as they were are no change.
  const std::string teams = ReadFile(served_ / "teams.txt");
  std::ofstream(served_ / "teams.txt", std::ios::binary | std::ios::trunc) << teams;
  WaitForALook();
  std::string mark = StoredMark();
  LoggedUpdate run = Update();
  EXPECT_TRUE(run.outcome.out.ends_with("Update finished\nprogress 1/1\n")) << run.outcome.out;
  EXPECT_EQ(run.requests, Requests(mark, LeagueList(allLeagues_), {}));

  ReplaceInFile(served_ / "demo-teams.txt", "10001,Westhaven Rovers,", "10001,Westhaven Albion,");
  WaitForALook();
  mark = StoredMark();
  run = Update();
  EXPECT_TRUE(run.outcome.out.ends_with("Update finished\nprogress 2/2\n")) << run.outcome.out;
  EXPECT_EQ(run.requests, Requests(mark, LeagueList(allLeagues_), {{"demo-teams.txt", {4}}}));
  EXPECT_EQ(Sql("SELECT name FROM teams WHERE id=10001").out, "name\nWesthaven Albion\n");
  EXPECT_NE(StoredMark(), mark);

  // The server keeps its marks across a restart, so the client's mark still holds.
  ASSERT_NO_FATAL_FAILURE(StartServer());
  mark = StoredMark();
  EXPECT_EQ(Update().requests, Requests(mark, LeagueList(allLeagues_), {}));
}

// A stored mark that no server wrote (a blank in it, a line break, a parameter of its own)
// travels encoded: the server reads it as no mark, hands out what a new client gets, and its own
// mark replaces the poisoned one, so the runs after it ask from a good mark again.
TEST_F(ServeCommandTest, APoisonedStoredMarkBringsEverythingAndIsReplaced) {
  CreateDb();
  SqlAll({kSelectedLeaguesTable});
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::vector<Published> everyClient =
      Select(published_, [](const Published& d) { return d.leagues.empty(); });
  ASSERT_EQ(Update().outcome.exitCode, 0);
  const std::string good = StoredMark();
  const std::string rows = std::to_string(everyClient.size() + 1);
  for (const std::string& poisoned :
       {std::string("1 2"), std::string("7\r\n8"), std::string("1&leagues=999;")}) {
    SCOPED_TRACE(poisoned);
    SqlAll({"UPDATE settings SET value='" + poisoned + "' WHERE name='lastchange'"});
    ASSERT_NE(StoredMark(), good);
    const LoggedUpdate run = Update();
    EXPECT_TRUE(run.outcome.out.ends_with("Update finished\nprogress " + rows + "/" + rows + "\n"))
        << run.outcome.out;
    EXPECT_EQ(StoredMark(), good);
  }
}

TEST_F(ServeCommandTest, AnIndexNamesTheDocumentsOfTheAskedLeaguesInManifestOrder) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::vector<std::set<int>> selections = {{}, {1}, {4}, {1, 4}, allLeagues_};
  for (const std::set<int>& leagues : selections) {
    SCOPED_TRACE(LeagueList(leagues));
    ExpectIndex(Index("", LeagueList(leagues)),
                Select(published_,
                       [&](const Published& d) { return d.leagues.empty() || InAny(d, leagues); }),
                "files.test:8080");
  }

  // A mark remembers the leagues it was handed out for: asking again sends only the documents
  // of leagues selected since.
  struct Case {
    std::set<int> had;
    std::set<int> now;
  };
  const std::vector<Case> cases = {
      {{}, {}}, {{}, {1}}, {{1}, {1}}, {{1}, {1, 4}}, {{1, 4}, {4}}, {{4}, {}}, {{2}, allLeagues_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LeagueList(c.had) + " then " + LeagueList(c.now));
    const std::string mark = ExpectIndex(
        Index("", LeagueList(c.had)),
        Select(published_,
               [&](const Published& d) { return d.leagues.empty() || InAny(d, c.had); }),
        "files.test:8080");
    ExpectIndex(
        Index(mark, LeagueList(c.now)),
        Select(published_, [&](const Published& d) { return InAny(d, c.now) && !InAny(d, c.had); }),
        "files.test:8080");
  }

  // The documents are on the port the index was asked on; HTTP's own is left unsaid, and
  // what is no port is no part of the server's name.
  const std::vector<std::pair<std::string, std::string>> hosts = {
      {"files.test", "files.test"},           {"files.test:80", "files.test"},
      {"files.test:8080", "files.test:8080"}, {"files.test:65535", "files.test:65535"},
      {"files.test:65536", "files.test"},     {"files.test:080", "files.test"},
      {"files.test:", "files.test"},          {"files.test:8x", "files.test"},
  };
  for (const auto& [header, server] : hosts) {
    SCOPED_TRACE(header);
    ExpectIndex(Index("", "", header),
                Select(published_, [](const Published& d) { return d.leagues.empty(); }), server);
  }

  // A public host given at start-up names the documents' server, whatever the request's Host.
  ASSERT_NO_FATAL_FAILURE(StartServer({"--public-host", "mirror.test"}));
  ExpectIndex(
      Index("", "4;", "updates.test:80"),
      Select(published_, [](const Published& d) { return d.leagues.empty() || InAny(d, {4}); }),
      "mirror.test");
}

TEST_F(ServeCommandTest, ServesPublishedDocumentsAsTheyAreAndRefusesEveryOtherPath) {
  const fs::path outside = folder_.Path() / "secret.txt";
  std::ofstream(outside, std::ios::binary) << kSecret;
  std::ofstream(served_ / "unlisted.txt", std::ios::binary) << kSecret;
  std::ofstream(served_ / "odd.txt", std::ios::binary) << std::string("$x;\0\r\n\xff\x80;\n$", 11);
  std::ofstream(served_ / "empty.txt", std::ios::binary);
  std::ofstream(served_ / "cut.txt", std::ios::binary) << "$teams;id,integer,0;$1;2";
  fs::create_symlink(outside, served_ / "outside-link.txt");
  fs::create_symlink(served_ / "unlisted.txt", served_ / "inside-link.txt");
  std::ofstream(served_ / "manifest.txt", std::ios::binary | std::ios::app)
      << "\nodd.txt\nempty.txt 4\ncut.txt\noutside-link.txt\ninside-link.txt 4\nmissing.txt\n# "
      << kSecret << "\n";
  SettleFolder(served_);
  ASSERT_NO_FATAL_FAILURE(StartServer());

  // Links, missing files and files that are not whole documents are left out of the index.
  std::vector<Published> expected = Select(
      published_, [](const Published& d) { return d.leagues.empty() || d.leagues.contains(4); });
  expected.push_back({"odd.txt", {}});
  ExpectIndex(Index("", "4;"), expected, "files.test:8080");
  const std::string state = ReadFile(served_ / ".scorelane-marks");
  ASSERT_FALSE(state.empty());

  for (const char* name : {"odd.txt", "teams.txt", "demo-teams.txt"}) {
    SCOPED_TRACE(name);
    const RawResponse response = RawGet(port_, "/" + std::string(name));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, ReadFile(served_ / name));
  }

  std::string encodedOutside = outside.string();
  for (std::size_t at = 0; (at = encodedOutside.find('/', at)) != std::string::npos;)
    encodedOutside.replace(at, 1, "%2F");
  const std::vector<std::string> refused = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/..%2Fsecret.txt",
      "../secret.txt",
      "/./manifest.txt",
      "/teams.txt/../manifest.txt",
      "/etc/passwd",
      "//etc/passwd",
      "/%2Fetc%2Fpasswd",
      "/" + outside.string(),
      "/" + encodedOutside,
      "/",
      "/manifest.txt",
      "/.scorelane-marks",
      "/unlisted.txt",
      "/outside-link.txt",
      "/inside-link.txt",
      "/missing.txt",
      "/empty.txt",
      "/cut.txt",
  };
  for (const std::string& target : refused) {
    SCOPED_TRACE(target);
    const RawResponse response = RawGet(port_, target);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body.find(kSecret), std::string::npos);
    EXPECT_EQ(response.body.find(state), std::string::npos);
    EXPECT_TRUE(server_->WaitForLine(
        [&](const std::string& line) { return line == "GET " + target + " 404"; }));
  }
}

TEST_F(ServeCommandTest, StartUpErrorsEndTheToolBeforeItListens) {
  struct Case {
    std::string manifest;  // none when empty
    int exitCode;
    std::string message;  // in the error output; "DIR" stands for the folder
  };
  const std::vector<Case> cases = {
      {"teams.txt\nsub/teams.txt\n", 1, "scorelane-tool: DIR/manifest.txt:2: "},
      {"# first\n\n../teams.txt 1\n", 1, "scorelane-tool: DIR/manifest.txt:3: "},
      {"teams.txt 4\n.hidden 4\n", 1, "scorelane-tool: DIR/manifest.txt:2: "},
      {"teams.txt 1 x\n", 1, "scorelane-tool: DIR/manifest.txt:1: "},
      {"teams.txt\nleagues.txt 4x\n", 1, "scorelane-tool: DIR/manifest.txt:2: "},
      {"", 1, "scorelane-tool: "},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.manifest);
    const fs::path dir = folder_.Path() / ("bad-" + std::to_string(i));
    fs::create_directory(dir);
    fs::copy_file(served_ / "teams.txt", dir / "teams.txt");
    fs::copy_file(served_ / "leagues.txt", dir / "leagues.txt");
    if (!c.manifest.empty()) std::ofstream(dir / "manifest.txt") << c.manifest;
    ServedProcess server(ServeWords(dir, {"--publish", "--address", "127.0.0.1", "--port", "0"}));
    EXPECT_EQ(server.WaitForExit(), c.exitCode);
    std::string message = c.message;
    if (const std::size_t at = message.find("DIR"); at != std::string::npos)
      message.replace(at, 3, dir.string());
    EXPECT_NE(server.Errors().find(message), std::string::npos) << server.Errors();
    EXPECT_EQ(server.Lines(), std::vector<std::string>{});
  }

  // Options that do not fit give the usage. Each case asks for a port of the system's choosing
  // where it can, so a server that wrongly starts takes no fixed port.
  const std::string dir = served_.string();
  const std::vector<std::vector<std::string>> usages = {
      {"--port", "0"},
      {"--dir"},
      {"--dir", dir, "--port"},
      {"--dir", dir, "--port", "http"},
      {"--dir", dir, "--port", "65536"},
      {"--dir", dir, "--port", "-1"},
      {"--dir", dir, "--port", "0", "--address"},
      {"--dir", dir, "--port", "0", "--public-host"},
      {"--dir", dir, "--port", "0", "--bogus", "1"},
      {"--dir", dir, "--port", "0", "extra"},
  };
  for (const std::vector<std::string>& options : usages) {
    SCOPED_TRACE(options.back());
    std::vector<std::string> words = {SCORELANE_TOOL, "serve"};
    words.insert(words.end(), options.begin(), options.end());
    ServedProcess server(words);
    EXPECT_EQ(server.WaitForExit(), 2);
    EXPECT_NE(server.Errors().find("usage:"), std::string::npos) << server.Errors();
    EXPECT_EQ(server.Lines(), std::vector<std::string>{});
  }

  ServedProcess missing(ServeWords(folder_.Path() / "nowhere", {"--port", "0"}));
  EXPECT_EQ(missing.WaitForExit(), 1);
  EXPECT_NE(missing.Errors().find("scorelane-tool: "), std::string::npos) << missing.Errors();

  // Without --publish a server only reads what was published: a folder never published is
  // refused, and nothing is written in it.
  ServedProcess unpublished(ServeWords(served_, {"--port", "0"}));
  EXPECT_EQ(unpublished.WaitForExit(), 1);
  EXPECT_NE(unpublished.Errors().find("scorelane-tool: " + served_.string() +
                                      " has not been published: publish it with scorelane-tool "
                                      "publish --dir " +
                                      served_.string() + ", or serve it with --publish"),
            std::string::npos)
      << unpublished.Errors();
  EXPECT_FALSE(fs::exists(served_ / ".scorelane-marks"));
}

TEST_F(ServeCommandTest, EndsWithSuccessAtTermOrInt) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ServedProcess server(
        ServeWords(served_, {"--publish", "--address", "127.0.0.1", "--port", "0"}));
    const int port = server.WaitForListening();
    ASSERT_NE(port, 0) << server.Errors();
    EXPECT_EQ(RawGet(port, "/teams.txt").status, 200);  // answering before it is stopped
    EXPECT_EQ(server.Stop(signal), 0);
  }
}

TEST_F(ServeCommandTest, SlowClientsHoldUpNobodyAndAreCutOff) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string request = "GET /teams.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  constexpr std::size_t kSlowClients = 200;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (std::size_t i = 0; i < kSlowClients; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(slow.back()->Connected()) << i;
  }
  // Each sends its request a byte a second and never gets to its end.
  std::size_t trickled = 0;
  const auto trickle = [&] {
    for (const auto& client : slow)
      client->Send(request.substr(trickled, 1));
    ++trickled;
  };
  const auto waiting = [&] {
    return std::count_if(slow.begin(), slow.end(),
                         [](const auto& client) { return client->Waiting(); });
  };
  trickle();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  trickle();

  const auto asked = std::chrono::steady_clock::now();
  const RawResponse answer = RawGet(port_, "/teams.txt");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(answer.body == ReadFile(served_ / "teams.txt"));
  EXPECT_EQ(waiting(), static_cast<std::ptrdiff_t>(kSlowClients))
      << "answered only once slow clients were cut off";

  // Trickling on does not keep a connection: the time for a head is for the whole of it.
  for (int second = 0; second < 15 && waiting() > 0; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    trickle();
  }
  ASSERT_LT(trickled, request.size() - 2);
  for (const auto& client : slow)
    EXPECT_EQ(client->Receive().status, 408);
  EXPECT_EQ(RawGet(port_, "/teams.txt").status, 200);
}

TEST_F(ServeCommandTest, OversizedHeadsAreRefusedWithoutBeingRead) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string start = "GET /teams.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string field = "X-Filler: " + std::string(1000, 'f') + "\r\n";
  const auto fields = [&](std::size_t bytes) {
    std::string all;
    while (all.size() + field.size() <= bytes)
      all += field;
    return all;
  };
  const std::string end = "Connection: close\r\n\r\n";

  // Requests whole, around the limits of 8 KB for the request line and 64 KB for the fields.
  struct Whole {
    const char* what;
    std::string request;
    int status;
  };
  const std::vector<Whole> wholes = {
      {"a long target", "GET /" + std::string(8000, 'a') + " HTTP/1.1\r\n" + end, 404},
      {"a target too long", "GET /" + std::string(8200, 'a') + " HTTP/1.1\r\n" + end, 414},
      {"many fields", start + fields(60 * 1024) + end, 200},
      {"fields too large", start + fields(66 * 1024) + end, 431},
  };
  for (const Whole& c : wholes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RawRequest(port_, c.request).status, c.status);
  }

  // Requests too large to send whole: the answer comes while they are still on their way, and
  // the server holds no more than a little of them.
  struct Streamed {
    const char* what;
    std::string start;
    std::string filler;
    std::size_t total;
    int status;
  };
  const std::vector<Streamed> streams = {
      {"a request line of 1 GB", "GET /", std::string(64 * 1024, 'a'), std::size_t{1} << 30, 414},
      {"header fields of 100 MB", start, fields(64 * 1024), std::size_t{100} << 20, 431},
  };
  constexpr std::size_t kSentBound = 32 << 20;  // the sockets' buffers and a little more
  // Measured as growth of the server's peak, so that a build whose baseline is large (the
  // sanitizers') is held to the same bound.
  const std::optional<std::size_t> peakBefore = server_->PeakMemory();
  ASSERT_TRUE(peakBefore);
  for (const Streamed& c : streams) {
    SCOPED_TRACE(c.what);
    const sltest::StreamedRequest streamed = StreamRequest(port_, c.start, c.filler, c.total);
    EXPECT_EQ(streamed.response.status, c.status);
    EXPECT_NE(streamed.response.head.find("Connection: close"), std::string::npos);
    EXPECT_LT(streamed.sent, kSentBound);
  }
  const std::optional<std::size_t> peak = server_->PeakMemory();
  ASSERT_TRUE(peak);
  EXPECT_LT(*peak - *peakBefore, kSentBound) << "the server held much of what was sent";
  EXPECT_EQ(RawGet(port_, "/teams.txt").status, 200);
}

// The sample database is made from every document the build writes; the server publishes the
// manifest's: both must be the same documents.
TEST_F(ServeCommandTest, TheManifestListsEverySampleDocument) {
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(SAMPLE_DOCUMENTS)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".txt" && name != "manifest.txt") written.push_back(name);
  }
  std::vector<std::string> listed;
  for (const Published& document : ReadManifest(fs::path(SAMPLE_DOCUMENTS) / "manifest.txt"))
    listed.push_back(document.name);
  std::sort(written.begin(), written.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, written);
}

constexpr char kForever[] = "public, max-age=31536000, immutable";

// A document's address with its mark stands for one set of bytes, and only it may be kept for a
// year; every other answer is asked again, and an ETag the client holds gets a 304.
TEST_F(ServeCommandTest, OnlyAMarkedAddressIsKeptForAYearAndEveryAnswerCanBeRevalidated) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const RawResponse index = Index("", "4;");
  EXPECT_EQ(HeaderOf(index, "Cache-Control"), "no-cache");
  const std::string address = AddressIn(index.body, "teams.txt");
  ASSERT_FALSE(address.empty()) << index.body;
  const std::int64_t mark = MarkOfAddress(address);
  const std::string teams = ReadFile(served_ / "teams.txt");

  struct Case {
    std::string target;
    int status;
    std::string cacheControl;
  };
  const std::vector<Case> cases = {
      {address, 200, kForever},
      {"/teams.txt", 200, "no-cache"},
      {"/teams.txt?m=" + std::to_string(mark - 1), 200, "no-cache"},  // answered as it is now
      {"/teams.txt?m=soon", 200, "no-cache"},
      {"/teams.txt?m=" + std::to_string(mark + 1), 404, "no-cache"},  // never older bytes
      {"/unlisted.txt?m=" + std::to_string(mark), 404, "no-cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const RawResponse response = RawGet(port_, c.target);
    EXPECT_EQ(response.status, c.status) << response.head;
    EXPECT_EQ(HeaderOf(response, "Cache-Control"), c.cacheControl);
    EXPECT_FALSE(HeaderOf(response, "ETag").empty()) << response.head;
    if (c.status == 200) {
      EXPECT_EQ(response.body, teams);
    }
  }

  // The server's refusals are never kept.
  const RawResponse posted =
      RawRequest(port_, "POST " + address + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
  EXPECT_GE(posted.status, 400) << posted.head;
  EXPECT_TRUE(HeaderOf(posted, "Cache-Control").starts_with("no-")) << posted.head;
  EXPECT_FALSE(HeaderOf(posted, "ETag").empty()) << posted.head;

  // What the client holds is not sent again, whichever form its If-None-Match takes.
  for (const std::string& target : {address, kIndexPath + "?lastchange=&leagues=4;"}) {
    SCOPED_TRACE(target);
    const RawResponse first = RawGet(port_, target, "files.test:8080");
    const std::string etag = HeaderOf(first, "ETag");
    ASSERT_FALSE(etag.empty()) << first.head;
    for (const std::string& held : {etag, "W/" + etag, "\"other\", " + etag, std::string("*")}) {
      const RawResponse again = RawRequest(
          port_, "GET " + target + " HTTP/1.1\r\nHost: files.test:8080\r\nIf-None-Match: " + held +
                     "\r\nConnection: close\r\n\r\n");
      EXPECT_EQ(again.status, 304) << held << "\n" << again.head;
      EXPECT_EQ(again.body, "");
      EXPECT_EQ(HeaderOf(again, "ETag"), etag);
      EXPECT_EQ(HeaderOf(again, "Cache-Control"), HeaderOf(first, "Cache-Control"));
    }
    EXPECT_EQ(GetWith(port_, target, "If-None-Match: \"other\"").status, 200);
  }

  // Changed, the document has a new address; the old one gives the new bytes, to be asked again.
  const std::string etag = HeaderOf(RawGet(port_, address), "ETag");
  ReplaceInFile(served_ / "teams.txt", "$teams;", "$teams; ");
  WaitForALook();
  const std::string newer = AddressIn(Index("", "4;").body, "teams.txt");
  EXPECT_GT(MarkOfAddress(newer), mark);
  const RawResponse old = GetWith(port_, address, "If-None-Match: " + etag);
  EXPECT_EQ(old.status, 200);
  EXPECT_EQ(old.body, ReadFile(served_ / "teams.txt"));
  EXPECT_EQ(HeaderOf(old, "Cache-Control"), "no-cache");
  EXPECT_NE(HeaderOf(old, "ETag"), etag);
  EXPECT_EQ(HeaderOf(RawGet(port_, newer), "Cache-Control"), kForever);
}

// publish is the one writer of the marks; servers without --publish only read what it wrote,
// so two of them on one folder answer alike, and a change reaches them when it is published.
TEST_F(ServeCommandTest, ServersOnOneFolderAnswerAlikeWhatWasPublished) {
  const Outcome first = Tool({"publish", "--dir", served_.string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::vector<std::string> lines = Lines(first.out);
  ASSERT_EQ(lines.size(), published_.size() + 1) << first.out;
  EXPECT_TRUE(lines[0].starts_with("published " + std::to_string(published_.size()) +
                                   " documents, newest mark "))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("changed " + published_[0].name + " ")) << lines[1];
  EXPECT_EQ(Tool({"publish", "--dir", served_.string()}).out, lines[0] + "\n");

  std::vector<std::unique_ptr<ServedProcess>> servers;
  std::vector<int> ports;
  for (int i = 0; i < 2; ++i) {
    servers.push_back(std::make_unique<ServedProcess>(
        ServeWords(served_, {"--address", "127.0.0.1", "--port", "0"})));
    ports.push_back(servers.back()->WaitForListening());
    ASSERT_NE(ports.back(), 0) << servers.back()->Errors();
  }
  const std::string state = ReadFile(served_ / ".scorelane-marks");
  const auto indexes = [&] {
    std::vector<std::string> bodies;
    for (const int port : ports)
      bodies.push_back(RawGet(port, kIndexPath + "?lastchange=&leagues=4;", "files.test").body);
    EXPECT_EQ(bodies[0], bodies[1]);
    return bodies[0];
  };
  const std::string before = indexes();
  const std::string address = AddressIn(before, "teams.txt");
  const std::string teams = ReadFile(served_ / "teams.txt");

  // A change not yet published is not served, and no server writes the state.
  ReplaceInFile(served_ / "teams.txt", "$teams;", "$teams; ");
  WaitForALook();
  EXPECT_EQ(indexes(), before);
  for (const int port : ports) {
    const RawResponse document = RawGet(port, address);
    EXPECT_EQ(document.body, teams);
    EXPECT_EQ(HeaderOf(document, "Cache-Control"), kForever);
  }
  EXPECT_EQ(ReadFile(served_ / ".scorelane-marks"), state);

  const Outcome second = Tool({"publish", "--dir", served_.string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  ASSERT_EQ(Lines(second.out).size(), 2u) << second.out;
  EXPECT_TRUE(Lines(second.out)[1].starts_with("changed teams.txt ")) << second.out;
  WaitForALook();
  const std::string after = indexes();
  const std::string newer = AddressIn(after, "teams.txt");
  EXPECT_GT(MarkOfAddress(newer), MarkOfAddress(address));
  // The same documents; only the marks changed.
  const auto names = [](const std::string& index) {
    const std::string plain = WithoutMarks(index);
    return plain.substr(0, plain.find("lastchange,"));
  };
  EXPECT_EQ(names(after), names(before));
  for (const int port : ports)
    EXPECT_EQ(RawGet(port, newer).body, ReadFile(served_ / "teams.txt"));
  for (auto& server : servers)
    EXPECT_EQ(server->Stop(), 0) << server->Errors();
}

TEST_F(ServeCommandTest, PublishSaysWhatWentWrong) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // in the error output
  };
  const fs::path bad = folder_.Path() / "bad";
  fs::create_directory(bad);
  std::ofstream(bad / "manifest.txt") << "teams.txt\n../teams.txt\n";
  const std::vector<Case> cases = {
      {{"publish"}, 2, "usage:"},
      {{"publish", "--dir"}, 2, "usage:"},
      {{"publish", "--dir", served_.string(), "--port", "1"}, 2, "usage:"},
      {{"publish", "--dir", (folder_.Path() / "nowhere").string()}, 1, "cannot open the folder"},
      {{"publish", "--dir", bad.string()}, 1, (bad / "manifest.txt").string() + ":2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome outcome = Tool(c.args);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_FALSE(fs::exists(bad / ".scorelane-marks"));
}

}  // namespace

namespace {

using sltest::RawConnection;
using sltest::RawGet;
using sltest::RawRequest;
using sltest::RawResponse;
using sltest::ServedProcess;

// A document of about size bytes whose rows all carry the letter.
std::string Filled(char letter, std::size_t size) {
  std::string bytes = "$big;id,integer,0;name,string,40;$";
  for (int id = 1; bytes.size() < size; ++id)
    bytes += std::to_string(id) + "," + std::string(30, letter) + ";";
  return bytes + "$";
}

// Listed in the manifest, for every client, and settled.
void AddDocument(const fs::path& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder / name, std::ios::binary) << bytes;
  std::ofstream(folder / "manifest.txt", std::ios::binary | std::ios::app) << "\n" << name << "\n";
  SettleFile(folder / name);
  SettleFile(folder / "manifest.txt");
}

// publish takes a document only once it is whole and has been left alone: one written in the
// last two seconds waits for a later publish, and one without its closing '$' is told of; both
// keep the version published before.
TEST_F(ServeCommandTest, PublishTakesOnlyWholeDocumentsLeftAloneForTwoSeconds) {
  const std::string dir = served_.string();
  const auto publish = [&] { return Tool({"publish", "--dir", dir}); };
  ASSERT_EQ(publish().exitCode, 0);
  const fs::path teams = served_ / "teams.txt";
  const std::string before = ReadFile(teams);

  struct Step {
    const char* what;
    std::string bytes;
    bool settled;
    std::string warning;  // in the error output; empty: none
    bool changed;         // published with a new mark
  };
  const std::vector<Step> steps = {
      {"just written", before + " ", false, "teams.txt changed within the last two seconds", false},
      {"cut short", before.substr(0, before.size() - 1), true,
       "teams.txt is not a whole document (its last byte is not the closing $); the version "
       "published before stays",
       false},
      {"whole and left alone", before.substr(0, before.size() - 1) + ";$", true, "", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::ofstream(teams, std::ios::binary | std::ios::trunc) << step.bytes;
    if (step.settled) SettleFile(teams);
    const Outcome outcome = publish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    if (step.warning.empty()) {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_NE(outcome.err.find(step.warning), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(outcome.out.find("changed teams.txt ") != std::string::npos, step.changed)
        << outcome.out;
    EXPECT_TRUE(outcome.out.starts_with("published " + std::to_string(published_.size()) + " "))
        << outcome.out;
  }

  // Written and left alone for real, without a hand on its time, a later publish takes it.
  std::ofstream(teams, std::ios::binary | std::ios::trunc) << before;
  EXPECT_EQ(publish().out.find("changed teams.txt "), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_NE(publish().out.find("changed teams.txt "), std::string::npos);

  // A new document that is not whole is not published at all.
  AddDocument(served_, "cut.txt", "$cut;id,integer,0;$1;2");
  const Outcome cut = publish();
  EXPECT_NE(cut.err.find("cut.txt is not a whole document"), std::string::npos) << cut.err;
  EXPECT_NE(cut.err.find("it is left out of the index until it is"), std::string::npos) << cut.err;
  EXPECT_EQ(cut.out.find("cut.txt"), std::string::npos) << cut.out;
}

// A writer that rewrites a document in place, over and over, never gets a torn version served:
// the server keeps answering with the bytes the document's mark was given to, and once the
// writer has stopped and two seconds have passed, the last version is published.
TEST_F(ServeCommandTest, AWriterRewritingInPlaceNeverGetsATornVersionServed) {
  const std::string first = Filled('a', 256 * 1024);
  const std::string second = Filled('b', 256 * 1024);
  AddDocument(served_, "big.txt", first);
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const auto addressNow = [&] { return AddressIn(Index("", "").body, "big.txt"); };
  const std::string address = addressNow();
  ASSERT_FALSE(address.empty());

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int round = 0; writing; ++round) {
      const std::string& bytes = round % 2 == 0 ? second : first;
      std::ofstream file(served_ / "big.txt", std::ios::binary | std::ios::trunc);
      for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        file.write(bytes.data() + at,
                   static_cast<std::streamsize>(std::min<std::size_t>(4096, bytes.size() - at)));
        file.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    std::ofstream(served_ / "big.txt", std::ios::binary | std::ios::trunc) << second;
  });
  int fetched = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
       std::chrono::steady_clock::now() < until; ++fetched) {
    const std::string now = addressNow();
    EXPECT_EQ(now, address);
    const RawResponse response = RawGet(port_, now.empty() ? address : now);
    ASSERT_EQ(response.status, 200);
    EXPECT_TRUE(response.body == first) << "a torn or later version under the first mark";
    EXPECT_EQ(HeaderOf(response, "Cache-Control"), kForever);
  }
  writing = false;
  writer.join();
  EXPECT_GT(fetched, 10);

  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  WaitForALook();
  const std::string later = addressNow();
  ASSERT_FALSE(later.empty());
  EXPECT_GT(MarkOfAddress(later), MarkOfAddress(address));
  const RawResponse response = RawGet(port_, later);
  EXPECT_TRUE(response.body == second);
  EXPECT_EQ(HeaderOf(response, "Cache-Control"), kForever);
}

}  // namespace

namespace {

// A GET of target with the field, on a connection of its own.
RawResponse GetWithField(int port, const std::string& target, const std::string& field) {
  return RawRequest(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + field +
                              "\r\nConnection: close\r\n\r\n");
}

// Ranges are answered as nginx answers them, and none makes the answer larger than the
// document: overlapping or too many get the whole of it, ranges that cannot be met get 416.
TEST_F(ServeCommandTest, RangesNeverMakeAnAnswerLargerThanItsDocument) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string teams = ReadFile(served_ / "teams.txt");
  const std::size_t size = teams.size();
  const std::string length = std::to_string(size);
  std::string seventeen = "bytes=0-0";
  for (int i = 1; i < 17; ++i)
    seventeen += "," + std::to_string(2 * i) + "-" + std::to_string(2 * i);

  struct Case {
    std::string range;
    int status;
    std::string body;          // for 200 and 206 of one range
    std::string contentRange;  // empty: none
  };
  const std::vector<Case> cases = {
      {"bytes=0-9", 206, teams.substr(0, 10), "bytes 0-9/" + length},
      {"bytes=-5", 206, teams.substr(size - 5),
       "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + "/" + length},
      {"bytes=10-", 206, teams.substr(10), "bytes 10-" + std::to_string(size - 1) + "/" + length},
      {"bytes=0-99999999", 206, teams, "bytes 0-" + std::to_string(size - 1) + "/" + length},
      {"bytes=0-,0-", 200, teams, ""},
      {"bytes=0-9,5-20", 200, teams, ""},
      {seventeen, 200, teams, ""},
      {"items=0-9", 200, teams, ""},
      {"bytes=" + length + "-", 416, "", "bytes */" + length},
      {"bytes=-0", 416, "", "bytes */" + length},
      {"bytes=9-2", 416, "", "bytes */" + length},
      {"bytes=x-1", 416, "", "bytes */" + length},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const RawResponse response = GetWithField(port_, "/teams.txt", "Range: " + c.range);
    EXPECT_EQ(response.status, c.status) << response.head;
    EXPECT_TRUE(response.body == c.body) << response.body.size();
    EXPECT_EQ(HeaderOf(response, "Content-Range"), c.contentRange);
  }

  // Ranges apart are parts of one answer, in the order asked.
  const RawResponse parts = GetWithField(port_, "/teams.txt", "Range: bytes=20-24, 0-4");
  EXPECT_EQ(parts.status, 206);
  const std::string type = HeaderOf(parts, "Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary=")) << type;
  const std::string boundary = type.substr(type.find('=') + 1);
  const std::string part = "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Range: ";
  EXPECT_EQ(parts.body, "--" + boundary + part + "bytes 20-24/" + length + "\r\n\r\n" +
                            teams.substr(20, 5) + "\r\n--" + boundary + part + "bytes 0-4/" +
                            length + "\r\n\r\n" + teams.substr(0, 5) + "\r\n--" + boundary +
                            "--\r\n");
  // A range asked of another version gets the whole document.
  const RawResponse other =
      RawRequest(port_,
                 "GET /teams.txt HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\nIf-Range: "
                 "\"other\"\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(other.status, 200);
  EXPECT_TRUE(other.body == teams);
}

// One request of a hundred ranges, and a few hundred clients that ask a large document and read
// none of it, cost the server little: the answers are sent from the bytes it holds once.
TEST_F(ServeCommandTest, LargeAnswersAndSlowReadersCostLittleMemory) {
  const std::string huge = Filled('h', 5 << 20);
  AddDocument(served_, "huge.txt", huge);
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_EQ(RawGet(port_, "/huge.txt").body.size(), huge.size());
  const std::optional<std::size_t> peakBefore = server_->PeakMemory();
  ASSERT_TRUE(peakBefore);

  std::string ranges = "Range: bytes=0-";
  for (int i = 1; i < 100; ++i)
    ranges += ",0-";
  const RawResponse overlapping = GetWithField(port_, "/huge.txt", ranges);
  EXPECT_EQ(overlapping.status, 200);
  EXPECT_EQ(overlapping.body.size(), huge.size());

  constexpr int kReaders = 300;
  std::vector<std::unique_ptr<RawConnection>> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(readers.back()->Connected()) << i;
    ASSERT_TRUE(readers.back()->Send("GET /huge.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  }
  // Each is being answered by now, its socket's buffer full, the rest of the document waiting.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::optional<std::size_t> peak = server_->PeakMemory();
  ASSERT_TRUE(peak);
  // A copy per reader would be 1.5 GB.
  constexpr std::size_t kBound = 96 << 20;
  EXPECT_LT(*peak - *peakBefore, kBound) << "the server held copies of what it sent";
  readers.clear();
  EXPECT_EQ(RawGet(port_, "/teams.txt").status, 200);
}

}  // namespace

namespace {

// Answers are written field by field as they always were, the fields in the order of their
// names ignoring case; only whether the connection goes on changes the Connection field.
TEST_F(ServeCommandTest, AnswersKeepTheirFieldsAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string length = std::to_string(ReadFile(served_ / "teams.txt").size());
  const std::string etag = HeaderOf(RawGet(port_, "/teams.txt"), "ETag");
  ASSERT_FALSE(etag.empty());
  const std::string get = "GET /teams.txt HTTP/1.1\r\nHost: x\r\n";
  const std::string fields = "Content-Length: " + length +
                             "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nETag: " + etag +
                             "\r\n\r\n";
  struct Case {
    std::string request;
    std::string head;
  };
  const std::vector<Case> cases = {
      {get + "Connection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nConnection: close\r\n" + fields},
      {get + "\r\n", "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\n" + fields},
      {"GET /teams.txt HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
       "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nConnection: keep-alive\r\n" + fields},
      {"HEAD /teams.txt HTTP/1.0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nCache-Control: no-cache\r\nConnection: "
       "close\r\n" +
           fields},
      {get + "If-None-Match: *\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 304 Not Modified\r\nCache-Control: no-cache\r\nConnection: close\r\n"
       "Content-Length: 0\r\nETag: " +
           etag + "\r\n\r\n"},
      {get + "Range: bytes=0-9\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 206 Partial Content\r\nCache-Control: no-cache\r\nConnection: close\r\n"
       "Content-Length: 10\r\nContent-Range: bytes 0-9/" +
           length + "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nETag: " + etag +
           "\r\n\r\n"},
      {"GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\nCache-Control: no-cache\r\nConnection: close\r\n"
       "Content-Length: 10\r\nContent-Type: text/plain; charset=US-ASCII\r\n"
       "ETag: \"eae2a7e7c4dbb90\"\r\n\r\n"},
      {"FOO /teams.txt HTTP/1.1\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\nCache-Control: no-store\r\nConnection: close\r\n"
       "Content-Length: 0\r\nETag: \"cbf29ce484222325\"\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(RawRequest(port_, c.request).head, c.head);
  }
}

}  // namespace
