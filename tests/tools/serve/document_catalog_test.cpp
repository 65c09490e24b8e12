// The catalog of a served folder on a real folder: marks that grow only when a document's bytes
// change and survive a restart, and files that are never published.

#include "tools/serve/document_catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "testing/file_bytes.h"
#include "testing/settled_file.h"
#include "testing/temp_folder.h"

namespace {

class DocumentCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder_ / "served");
    Write("manifest.txt", "teams.txt\ngames-1.txt 1\n");
    Write("teams.txt", "$teams;id,integer,0;$1;$");
    Write("games-1.txt", "$games;id,integer,0;$1;$");
  }

  std::filesystem::path Served(const std::string& name) const { return folder_ / "served" / name; }
  // Written as a writer does that leaves the file alone afterwards (SettleFile).
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Served(name), std::ios::binary | std::ios::trunc) << bytes;
    SettleFile(Served(name));
  }

  // A catalog of the folder whose warnings go to warnings_.
  std::unique_ptr<DocumentCatalog> OpenCatalog() {
    auto catalog = std::make_unique<DocumentCatalog>(
        [this](const std::string& warning) { warnings_.push_back(warning); });
    std::string error;
    EXPECT_TRUE(catalog->Open(Served("").string(), error)) << error;
    return catalog;
  }

  static std::int64_t MarkOf(const CatalogSnapshot& snapshot, const std::string& name) {
    for (const CatalogDocument& document : snapshot.documents)
      if (document.name == name) return document.mark;
    return -1;
  }

  static std::vector<std::string> Names(const CatalogSnapshot& snapshot) {
    std::vector<std::string> names;
    for (const CatalogDocument& document : snapshot.documents)
      names.push_back(document.name);
    return names;
  }

  TempFolder folder_;
  std::vector<std::string> warnings_;
};

TEST_F(DocumentCatalogTest, ADocumentGetsANewLargerMarkOnlyWhenItsBytesChange) {
  const auto catalog = OpenCatalog();
  const CatalogSnapshot first = catalog->Refresh();
  EXPECT_EQ(Names(first), (std::vector<std::string>{"teams.txt", "games-1.txt"}));
  EXPECT_EQ(first.documents[1].leagues, std::vector<int>{1});
  EXPECT_GT(MarkOf(first, "teams.txt"), 0);
  EXPECT_EQ(MarkOf(first, "teams.txt"), first.newest);

  // Written again with the same bytes: no change.
  Write("teams.txt", "$teams;id,integer,0;$1;$");
  const CatalogSnapshot same = catalog->Refresh();
  EXPECT_EQ(same.newest, first.newest);
  EXPECT_EQ(MarkOf(same, "teams.txt"), MarkOf(first, "teams.txt"));

  // Same size, other bytes.
  Write("teams.txt", "$teams;id,integer,0;$2;$");
  const CatalogSnapshot changed = catalog->Refresh();
  EXPECT_GT(changed.newest, first.newest);
  EXPECT_EQ(MarkOf(changed, "teams.txt"), changed.newest);
  EXPECT_EQ(MarkOf(changed, "games-1.txt"), MarkOf(first, "games-1.txt"));

  // A document added to the manifest is new.
  Write("stadiums.txt", "$stadiums;id,integer,0;$1;$");
  Write("manifest.txt", "stadiums.txt\nteams.txt\ngames-1.txt 1\n");
  const CatalogSnapshot added = catalog->Refresh();
  EXPECT_EQ(Names(added).front(), "stadiums.txt");
  EXPECT_GT(MarkOf(added, "stadiums.txt"), changed.newest);
  EXPECT_EQ(MarkOf(added, "teams.txt"), MarkOf(changed, "teams.txt"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(DocumentCatalogTest, ARestartedServerHandsOutTheSameMarks) {
  CatalogSnapshot before;
  {
    const auto catalog = OpenCatalog();
    Write("teams.txt", "$teams;id,integer,0;$3;$");
    before = catalog->Refresh();
  }
  const CatalogSnapshot after = OpenCatalog()->Refresh();
  EXPECT_EQ(after.newest, before.newest);
  EXPECT_EQ(MarkOf(after, "teams.txt"), MarkOf(before, "teams.txt"));
  EXPECT_EQ(MarkOf(after, "games-1.txt"), MarkOf(before, "games-1.txt"));

  // A document changed while no server ran is new to the next one.
  Write("games-1.txt", "$games;id,integer,0;$9;$");
  const CatalogSnapshot later = OpenCatalog()->Refresh();
  EXPECT_GT(MarkOf(later, "games-1.txt"), before.newest);
  EXPECT_EQ(MarkOf(later, "teams.txt"), MarkOf(before, "teams.txt"));
}

TEST_F(DocumentCatalogTest, DamagedKeptMarksGiveEveryDocumentANewerMark) {
  const std::int64_t before = OpenCatalog()->Refresh().newest;
  std::ofstream(Served(kStateFileName), std::ios::binary | std::ios::app) << "garbage line\n";
  const CatalogSnapshot after = OpenCatalog()->Refresh();
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("damaged"), std::string::npos) << warnings_[0];
  EXPECT_GE(MarkOf(after, "teams.txt"), before);
  EXPECT_EQ(Names(after).size(), 2u);
}

// A full disk costs the kept marks of this run, never the state file already there: the
// server says why and goes on with the marks it holds.
TEST_F(DocumentCatalogTest, MarksThatCannotBeKeptAreToldOfAndTheOldStateFileStays) {
  const std::int64_t before = OpenCatalog()->Refresh().newest;
  const std::string kept = ReadFile(Served(kStateFileName));
  ASSERT_FALSE(kept.empty());
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  CatalogSnapshot after;
  std::string stateError;
  {
    const platform::ScopedFileCalls diskFull(calls);
    const auto catalog = OpenCatalog();
    Write("teams.txt", "$teams;id,integer,0;$4;$");
    after = catalog->Refresh();
    stateError = catalog->StateError();
  }
  EXPECT_GT(MarkOf(after, "teams.txt"), before);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(std::strerror(ENOSPC)), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find("kept while the publisher runs only"), std::string::npos)
      << warnings_[0];
  EXPECT_EQ(ReadFile(Served(kStateFileName)), kept);
  EXPECT_NE(stateError.find(std::strerror(ENOSPC)), std::string::npos) << stateError;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Served("")))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names,
            (std::set<std::string>{kStateFileName, "games-1.txt", "manifest.txt", "teams.txt"}));
}

// Whatever stands in a document's place that is not a plain file is never read nor published,
// and told once; the document comes back, with its old mark, once it is a file again.
TEST_F(DocumentCatalogTest, PublishesOnlyPlainFilesOfTheManifest) {
  std::ofstream(folder_ / "secret.txt") << "secret";
  const auto catalog = OpenCatalog();
  const std::int64_t teamsMark = MarkOf(catalog->Refresh(), "teams.txt");
  std::filesystem::copy_file(Served("teams.txt"), folder_ / "teams.saved");

  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"missing", [] {}},
      {"link out of the folder",
       [this] { std::filesystem::create_symlink(folder_ / "secret.txt", Served("teams.txt")); }},
      {"link inside the folder",
       [this] { std::filesystem::create_symlink("games-1.txt", Served("teams.txt")); }},
      {"folder", [this] { std::filesystem::create_directory(Served("teams.txt")); }},
      {"pipe", [this] { ASSERT_EQ(mkfifo(Served("teams.txt").c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    warnings_.clear();
    std::filesystem::remove(Served("teams.txt"));
    c.make();
    const CatalogSnapshot snapshot = catalog->Refresh();
    EXPECT_EQ(Names(snapshot), std::vector<std::string>{"games-1.txt"}) << c.what;
    std::string bytes;
    EXPECT_FALSE(catalog->ReadDocument("teams.txt", bytes)) << c.what;
    EXPECT_EQ(bytes, "") << c.what;
    catalog->Refresh();
    EXPECT_EQ(warnings_.size(), 1u) << c.what;

    std::filesystem::remove(Served("teams.txt"));
    std::filesystem::copy_file(folder_ / "teams.saved", Served("teams.txt"));
    SettleFile(Served("teams.txt"));
    EXPECT_EQ(MarkOf(catalog->Refresh(), "teams.txt"), teamsMark) << c.what;
    EXPECT_TRUE(catalog->ReadDocument("teams.txt", bytes)) << c.what;
    EXPECT_EQ(bytes, "$teams;id,integer,0;$1;$") << c.what;
  }
}

TEST_F(DocumentCatalogTest, ReadsNothingTheManifestDoesNotPublish) {
  const auto catalog = OpenCatalog();
  for (const char* name : {"manifest.txt", kStateFileName, "", ".", "..", "../secret.txt",
                           "/etc/passwd", "served/teams.txt", "TEAMS.TXT"}) {
    std::string bytes;
    EXPECT_FALSE(catalog->ReadDocument(name, bytes)) << name;
  }
}

TEST_F(DocumentCatalogTest, ABadManifestStopsTheStartAndIsOutlivedLater) {
  Write("manifest.txt", "teams.txt\n../secret.txt\n");
  DocumentCatalog refused(nullptr);
  std::string error;
  EXPECT_FALSE(refused.Open(Served("").string(), error));
  EXPECT_NE(error.find("manifest.txt:2: \"../secret.txt\" is not a document name"),
            std::string::npos)
      << error;

  std::filesystem::remove(Served("manifest.txt"));
  EXPECT_FALSE(refused.Open(Served("").string(), error));
  EXPECT_NE(error.find("manifest.txt is not there"), std::string::npos) << error;
  EXPECT_FALSE(refused.Open((folder_ / "nowhere").string(), error));
  EXPECT_NE(error.find("cannot open the folder"), std::string::npos) << error;

  Write("manifest.txt", "teams.txt\n");
  const auto catalog = OpenCatalog();
  Write("manifest.txt", "teams.txt x\n");
  EXPECT_EQ(Names(catalog->Refresh()), std::vector<std::string>{"teams.txt"});
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("manifest.txt:1:"), std::string::npos) << warnings_[0];
}

}  // namespace

namespace {

// Publishers in two processes (here two catalogs) take in each other's state before writing
// theirs: a change published by one keeps its mark when the other publishes next, so the marks
// do not change back and forth between them and no client is sent a document twice.
TEST_F(DocumentCatalogTest, TwoPublishersOnOneFolderKeepEachOthersMarks) {
  const auto first = OpenCatalog();
  const auto second = OpenCatalog();
  Write("teams.txt", "$teams;id,integer,0;$5;$");
  const std::int64_t mark = MarkOf(first->Refresh(), "teams.txt");
  const CatalogSnapshot taken = second->Refresh();
  EXPECT_EQ(MarkOf(taken, "teams.txt"), mark);
  EXPECT_EQ(taken.newest, mark);
  EXPECT_EQ(MarkOf(first->Refresh(), "teams.txt"), mark);
}

}  // namespace
