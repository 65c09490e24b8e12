// What a server holds of a published folder: only what the publisher wrote, with the bytes the
// marks were given to, looked at no more often than its interval, and kept through a state that
// goes bad; and the publisher's compatibility with the marks kept in the earlier form.
#include "tools/serve/published_catalog.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/settled_file.h"
#include "testing/temp_folder.h"

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

class PublishedCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Served());
    Write("manifest.txt", "teams.txt\ngames-1.txt 1\n");
    Write("teams.txt", "$teams;id,integer,0;$1;$");
    Write("games-1.txt", "$games;id,integer,0;$1;$");
  }

  std::string Served(const std::string& name = "") const {
    return (folder_.Path() / "served" / name).string();
  }
  // Written as a writer does that leaves the file alone afterwards (SettleFile).
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Served(name), std::ios::binary | std::ios::trunc) << bytes;
    SettleFile(Served(name));
  }
  CatalogSnapshot Publish() {
    DocumentCatalog publisher([this](const std::string& warning) { warnings_.push_back(warning); });
    std::string error;
    EXPECT_TRUE(publisher.Open(Served(), error)) << error;
    return publisher.Refresh();
  }
  std::unique_ptr<PublishedCatalog> OpenReader(milliseconds interval = milliseconds(0)) {
    auto reader = std::make_unique<PublishedCatalog>(
        [this](const std::string& warning) { warnings_.push_back(warning); }, interval);
    std::string error;
    EXPECT_TRUE(reader->Open(Served(), error)) << error;
    return reader;
  }

  TempFolder folder_;
  std::vector<std::string> warnings_;
};

TEST_F(PublishedCatalogTest, AFolderNeverPublishedIsRefused) {
  PublishedCatalog reader(nullptr, milliseconds(0));
  std::string error;
  EXPECT_FALSE(reader.Open(Served(), error));
  EXPECT_NE(error.find("has not been published"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(Served(kStateFileName)));
}

TEST_F(PublishedCatalogTest, HoldsThePublishedBytesUntilTheNextPublish) {
  const CatalogSnapshot published = Publish();
  const auto reader = OpenReader();
  const std::string teams = ReadFile(Served("teams.txt"));
  auto state = reader->Current();
  ASSERT_NE(state->Find("teams.txt"), nullptr);
  EXPECT_EQ(state->Find("teams.txt")->bytes, teams);
  EXPECT_TRUE(state->Find("teams.txt")->asPublished);
  EXPECT_EQ(state->catalog.newest, published.newest);
  EXPECT_EQ(state->catalog.documents.size(), 2u);
  EXPECT_EQ(state->catalog.documents[1].leagues, std::vector<int>{1});

  // Rewritten but not published: the server keeps the bytes of the mark.
  Write("teams.txt", "$teams;id,integer,0;$2;$");
  state = reader->Current();
  EXPECT_EQ(state->Find("teams.txt")->bytes, teams);
  EXPECT_TRUE(state->Find("teams.txt")->asPublished);

  // A server started now can only read the new bytes: it serves them, as not published.
  const auto later = OpenReader();
  const ServedDocument* changed = later->Current()->Find("teams.txt");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->bytes, "$teams;id,integer,0;$2;$");
  EXPECT_FALSE(changed->asPublished);
  EXPECT_EQ(changed->mark, state->Find("teams.txt")->mark);
  EXPECT_NE(changed->etag, state->Find("teams.txt")->etag);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("has changed since it was published"), std::string::npos)
      << warnings_[0];

  // Published, both servers take it in, with a newer mark.
  const CatalogSnapshot again = Publish();
  EXPECT_GT(again.newest, published.newest);
  for (PublishedCatalog* each : {reader.get(), later.get()}) {
    const ServedDocument* now = each->Current()->Find("teams.txt");
    EXPECT_EQ(now->bytes, "$teams;id,integer,0;$2;$");
    EXPECT_TRUE(now->asPublished);
    EXPECT_EQ(now->mark, again.newest);
  }
}

TEST_F(PublishedCatalogTest, LooksAgainOnlyAfterItsIntervalOrWhenAskedTo) {
  const std::int64_t first = Publish().newest;
  const auto reader = OpenReader(hours(1));
  Write("teams.txt", "$teams;id,integer,0;$3;$");
  const std::int64_t second = Publish().newest;
  ASSERT_GT(second, first);
  EXPECT_EQ(reader->Current()->catalog.newest, first);
  EXPECT_EQ(reader->CheckNow()->catalog.newest, second);
  EXPECT_EQ(reader->Current()->catalog.newest, second);
}

TEST_F(PublishedCatalogTest, AStateThatGoesBadKeepsTheLastGoodOne) {
  const std::int64_t newest = Publish().newest;
  const auto reader = OpenReader();
  for (const std::string& bad : {std::string("format 2\ndoc 1 zz teams.txt\n"), std::string()}) {
    Write(kStateFileName, bad);
    const auto state = reader->Current();
    EXPECT_EQ(state->catalog.newest, newest);
    EXPECT_EQ(state->catalog.documents.size(), 2u);
  }
  ASSERT_FALSE(warnings_.empty());
  EXPECT_NE(warnings_[0].find("cannot be read as published"), std::string::npos) << warnings_[0];
}

// Marks kept in the earlier form ("MARK HASH NAME") stay the documents' marks: a client's mark
// still holds after the change of form.
TEST_F(PublishedCatalogTest, MarksKeptInTheEarlierFormStay) {
  char hash[17];
  const auto end =
      std::to_chars(hash, hash + 16, HashOfBytes(ReadFile(Served("teams.txt"))), 16).ptr;
  Write(kStateFileName, "# kept by the server\nnewest 7\n7 " + std::string(hash, end) +
                            " teams.txt\n5 1 games-1.txt\n");
  const CatalogSnapshot published = Publish();
  ASSERT_EQ(published.documents.size(), 2u);
  EXPECT_EQ(published.documents[0].mark, 7);
  EXPECT_GT(published.documents[1].mark, 7);  // its bytes differ from the kept hash
  EXPECT_EQ(OpenReader()->Current()->Find("teams.txt")->mark, 7);
}

}  // namespace
