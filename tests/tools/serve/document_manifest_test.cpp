// The manifest: which lines make documents, and which stop the whole manifest at their line.

#include "tools/serve/document_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DocumentManifestTest, ReadsNamesAndLeaguesInOrder) {
  DocumentManifest manifest;
  std::string error;
  ASSERT_TRUE(
      ParseDocumentManifest("# heading\n\nteams.txt\n  games-1.txt\t1  \r\n"
                            "   # indented comment\nmulti_2.txt 7 3 7 12\nlast.txt 4",
                            manifest, error))
      << error;
  ASSERT_EQ(manifest.entries.size(), 4u);
  EXPECT_EQ(manifest.entries[0].name, "teams.txt");
  EXPECT_TRUE(manifest.entries[0].leagues.empty());
  EXPECT_EQ(manifest.entries[1].name, "games-1.txt");
  EXPECT_EQ(manifest.entries[1].leagues, std::vector<int>{1});
  EXPECT_EQ(manifest.entries[2].leagues, (std::vector<int>{3, 7, 12}));
  EXPECT_EQ(manifest.entries[3].name, "last.txt");  // no line break after the last line
}

TEST(DocumentManifestTest, ABadLineFailsTheManifestAtItsNumber) {
  struct Case {
    const char* line;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"../secret.txt", "is not a document name"},
      {"sub/teams.txt", "is not a document name"},
      {"/etc/passwd", "is not a document name"},
      {".scorelane-marks", "is not a document name"},
      {"..", "is not a document name"},
      {"a%2ftxt", "is not a document name"},
      {"te;ams.txt", "is not a document name"},
      {"t\xC3\xA9.txt", "is not a document name"},
      {"games.txt one", "\"one\" is not a league number"},
      {"games.txt 0", "is not a league number"},
      {"games.txt -1", "is not a league number"},
      {"games.txt 1;", "is not a league number"},
      {"games.txt 99999999999", "is not a league number"},
      {"teams.txt", "teams.txt is listed twice"},
  };
  for (const Case& c : cases) {
    DocumentManifest manifest;
    manifest.entries.push_back({"kept.txt", {}});
    std::string error;
    EXPECT_FALSE(
        ParseDocumentManifest(std::string("# first\nteams.txt\n") + c.line + "\n", manifest, error))
        << c.line;
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.line << ": " << error;
    ASSERT_EQ(manifest.entries.size(), 1u) << c.line;
    EXPECT_EQ(manifest.entries[0].name, "kept.txt");
  }
}

}  // namespace
