// A published folder behind Debian's nginx with the repository's configuration
// (tools/serve/nginx/scorelane.conf): nginx serves the documents from the folder and passes the
// index to a plain serve. The tool's update runs through nginx alone, as a program would, and
// what it gets is checked, with the caching headers nginx gives. Skipped without nginx.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testing/nginx_process.h"
#include "testing/raw_http.h"
#include "testing/scoped_environment.h"
#include "testing/served_process.h"
#include "testing/settled_file.h"
#include "tests/data/program_tables.h"
#include "tests/tools/tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using sltest::NginxProcess;
using sltest::RawGet;
using sltest::RawRequest;
using sltest::RawResponse;
using sltest::ServedProcess;

std::string HeaderOf(const RawResponse& response, const std::string& name) {
  const std::regex field("(^|\n)" + name + ": *([^\r\n]*)", std::regex::icase);
  std::smatch found;
  return std::regex_search(response.head, found, field) ? found[2].str() : std::string();
}

// The repository's configuration with its three marked places set for this run; each must be
// there, or the configuration has changed under the README's instructions.
std::string Configured(std::string conf,
                       const std::vector<std::pair<std::string, std::string>>& places) {
  for (const auto& [from, to] : places) {
    const std::size_t at = conf.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) conf.replace(at, from.size(), to);
  }
  return conf;
}

class ServeBehindNginxTest : public ToolTest {
 protected:
  ScopedEnvironment noProxy_{"no_proxy", "*"};
  const fs::path served_ = folder_.Path() / "published";
};

TEST_F(ServeBehindNginxTest,
       AnUpdateThroughNginxGetsTheIndexFromServeAndTheDocumentsFromTheFolder) {
  if (!NginxProcess::Found()) {
    GTEST_SKIP() << "nginx is not installed (" << NginxProcess::Program()
                 << "); scripts/install-deps.sh installs it";
  }
  fs::copy(SAMPLE_DOCUMENTS, served_);
  SettleFolder(served_);
  ASSERT_EQ(Tool({"publish", "--dir", served_.string()}).exitCode, 0);
  ServedProcess serve({SCORELANE_TOOL, "serve", "--dir", served_.string(), "--address", "127.0.0.1",
                       "--port", "0"});
  const int servePort = serve.WaitForListening();
  ASSERT_NE(servePort, 0) << serve.Errors();

  NginxProcess nginx(folder_.Path() / "nginx");
  ASSERT_NE(nginx.Port(), 0);
  const std::string conf = Configured(
      ReadFile(SCORELANE_NGINX_CONF),
      {{"listen 80;", "listen 127.0.0.1:" + std::to_string(nginx.Port()) + ";"},
       {"root /srv/scorelane/published;", "root " + served_.string() + ";"},
       {"server 127.0.0.1:8080;", "server 127.0.0.1:" + std::to_string(servePort) + ";"}});
  std::string error;
  ASSERT_TRUE(nginx.Start(conf, error)) << error;

  CreateDb();
  SqlAll({program_tables::Narrow(program_tables::kSelectedLeagues)});
  const std::vector<std::string> update = {
      "update",
      "--db",
      db_,
      "--host",
      "updates.test",
      "--connect-to",
      "updates.test:80:127.0.0.1:" + std::to_string(nginx.Port())};
  const Outcome first = Tool(update);
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("Update finished"), std::string::npos) << first.out;
  SqlAll({"INSERT INTO selectedleagues (league, selected) SELECT id, 1 FROM leagues"});
  const Outcome second = Tool(update);
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_NE(second.out.find("Update finished"), std::string::npos) << second.out;
  EXPECT_GT(Lines(Sql("SELECT id FROM teams").out).size(), 10u);
  EXPECT_GT(Lines(Sql("SELECT id FROM games").out).size(), 10u);

  // serve answered the two index requests and nothing else: nginx served every document.
  ASSERT_TRUE(serve.WaitForLines(3));
  const std::vector<std::string> lines = serve.Lines();
  EXPECT_EQ(lines.size(), 3u);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i].starts_with("GET /admin/scorelane/update.php?lastchange=")) << lines[i];

  // nginx keeps the caching rules of serve: a marked address for a year, the rest asked again.
  const RawResponse index =
      RawGet(nginx.Port(), "/admin/scorelane/update.php?lastchange=&leagues=", "updates.test");
  std::smatch found;
  ASSERT_TRUE(
      std::regex_search(index.body, found, std::regex(R"(updates\.test,(/teams\.txt\?m=[0-9]+);)")))
      << index.body;
  const std::string address = found[1].str();
  const RawResponse marked = RawGet(nginx.Port(), address);
  EXPECT_EQ(marked.status, 200);
  EXPECT_EQ(marked.body, ReadFile(served_ / "teams.txt"));
  EXPECT_EQ(HeaderOf(marked, "Cache-Control"), "public, max-age=31536000, immutable");
  const std::string etag = HeaderOf(marked, "ETag");
  ASSERT_FALSE(etag.empty()) << marked.head;
  EXPECT_EQ(RawRequest(nginx.Port(), "GET " + address + " HTTP/1.1\r\nHost: x\r\nIf-None-Match: " +
                                         etag + "\r\nConnection: close\r\n\r\n")
                .status,
            304);
  EXPECT_EQ(HeaderOf(RawGet(nginx.Port(), "/teams.txt"), "Cache-Control"), "no-cache");
  for (const char* refused : {"/manifest.txt", "/.scorelane-marks", "/", "/nowhere.txt"})
    EXPECT_EQ(RawGet(nginx.Port(), refused).status, 404) << refused;
  EXPECT_EQ(RawGet(nginx.Port(), "/../teams.txt").status, 400);  // nginx's own refusal
  EXPECT_EQ(serve.Stop(), 0) << serve.Errors();
}

}  // namespace
