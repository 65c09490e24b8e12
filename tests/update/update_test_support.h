// What the update tests share: update documents written as the update server writes them, and
// a database fixture with an index server ("updates.test"), a file server ("files.test") and a
// host that refuses connections ("refused.test"), all on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "league/settings.h"
#include "platform/http.h"
#include "platform/text.h"
#include "testing/http_test_server.h"
#include "testing/scoped_environment.h"
#include "tests/data/scratch_database.h"
#include "update/update_outcome.h"
#include "update/update_report.h"
#include "update/update_run.h"
#include "update/update_worker.h"

struct IndexEntry {
  std::string type;
  std::string server;
  std::string file;
};

// An index document with the columns type, server and file and one row per entry.
inline std::string IndexDocument(const std::vector<IndexEntry>& entries) {
  std::string document = "$update;type,string,20;server,string,100;file,string,200;$";
  for (const IndexEntry& entry : entries)
    document += entry.type + "," + entry.server + "," + entry.file + ";";
  return document + "$";
}

// A data document of the table teams (id, name) with these rows, each "ID,NAME".
inline std::string TeamsDocument(const std::vector<std::string>& rows) {
  std::string document = "$teams;id,integer,0;name,string,40;$";
  for (const std::string& row : rows)
    document += row + ";";
  return document + "$";
}

inline const std::string kIndexPathText = platform::ToUtf8(kUpdateIndexPath);

// The stored last-change mark, read without creating anything; "(none)" when none is stored.
inline std::wstring StoredMark() {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT value FROM settings WHERE name='lastchange'")) return L"(none)";
  if (rowset.FirstRow() != S_OK) return L"(none)";
  const wchar_t* value = rowset.TextOf(L"value");
  return value != nullptr ? value : L"";
}

// The rows of a query as "a|b" lines, or {"(fails)"}.
inline std::vector<std::wstring> Lines(const std::wstring& sql) {
  CRowset rowset;
  if (!rowset.Execute(sql)) return {L"(fails)"};
  std::vector<std::wstring> lines;
  rowset.ForEachRow([&] {
    std::wstring line;
    for (int i = 0; i < rowset.ColumnCount(); ++i) {
      if (i > 0) line += L'|';
      line += rowset.TextAt(i);
    }
    lines.push_back(line);
  });
  return lines;
}

// What the update page's controls would show of a run told to this report: the status label's
// texts, translated, from the one it is created with, and the bar as "position/0-maximum", which
// stands at "0/0-100" as a new bar does until an index with entries comes.
class LabelReport final : public UpdateReport {
 public:
  void Status(const wchar_t* key) override { texts.push_back(Translate(key)); }
  void Progress(const UpdateProgress& progress) override {
    bar = std::to_string(progress.documentsDone) + "/0-" + std::to_string(progress.documentsTotal);
    if (progress.bytesDone > 0) ++bytesTold;
    largestBytes = std::max(largestBytes, progress.bytesDone);
  }

  std::vector<std::wstring> texts{L"Update"};
  std::string bar = "0/0-100";
  // How often the bytes of a data file on its way were told, and the most bytes told.
  int bytesTold = 0;
  std::int64_t largestBytes = 0;
};

// One run on the process database against server; its final text, untranslated.
inline std::wstring UpdateText(const std::wstring& server) {
  LabelReport report;
  return UpdateStatusText(RunUpdate(ProcessDatabase(), server, kUpdateIndexPath, report));
}

// The servers of a test, reachable under their host names for the object's life.
struct UpdateServers {
  UpdateServers() {
    platform::SetHttpConnectTo({index.ConnectTo("updates.test"), files.ConnectTo("files.test"),
                                refusing.ConnectTo("refused.test")});
  }
  ~UpdateServers() { platform::SetHttpConnectTo({}); }
  UpdateServers(const UpdateServers&) = delete;
  UpdateServers& operator=(const UpdateServers&) = delete;

  bool Listening() const { return index.Listening() && files.Listening(); }

  // The index handed out whatever the query.
  void ServeIndex(const std::vector<IndexEntry>& entries) {
    index.Serve(kIndexPathText, 200, IndexDocument(entries));
  }

  // Lets a run that waits for a held response go on, so that it can end.
  void ReleaseAll() {
    index.Release();
    files.Release();
  }

  // A proxy configured in the environment must not stand between the tests and their servers.
  ScopedEnvironment noProxy{"no_proxy", "*"};
  HttpTestServer index;
  HttpTestServer files;
  RefusingPort refusing;
};

class UpdateServerTest : public ProcessDatabaseTest {
 protected:
  void SetUp() override {
    ProcessDatabaseTest::SetUp();
    ASSERT_TRUE(servers_.Listening());
  }

  void TearDown() override {
    servers_.ReleaseAll();
    WaitForUpdateRun();
    ProcessDatabaseTest::TearDown();
  }

  UpdateServers servers_;
  HttpTestServer& index_ = servers_.index;
  HttpTestServer& files_ = servers_.files;
};
