// The index a client receives: which documents it names for which mark and leagues.

#include "tools/serve/update_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "update/data_table.h"

namespace {

// Four documents: one for everybody, one of league 1, one of league 2, one of leagues 1 and 3.
const CatalogSnapshot kCatalog = {{
                                      {"all.txt", {}, 5},
                                      {"one.txt", {1}, 5},
                                      {"two.txt", {2}, 7},
                                      {"onethree.txt", {1, 3}, 9},
                                  },
                                  9};

struct Entry {
  std::string type;
  std::string server;
  std::string file;
};

std::vector<Entry> Entries(const std::string& index) {
  CDataTable table;
  EXPECT_TRUE(table.Parse(index.c_str())) << index;
  std::vector<Entry> entries;
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    entries.push_back({platform::ToUtf8(row.ValueOf(L"type")),
                       platform::ToUtf8(row.ValueOf(L"server")),
                       platform::ToUtf8(row.ValueOf(L"file"))});
  }
  return entries;
}

TEST(UpdateIndexTest, NamesWhatTheClientHasNotHadYet) {
  struct Case {
    const char* lastChange;
    const char* leagues;
    std::vector<std::string> files;
    const char* newMark;
  };
  const std::vector<Case> cases = {
      // A first update: everything of no league or of a league asked for.
      {"", "", {"/all.txt"}, "9"},
      {"", "1;", {"/all.txt", "/one.txt", "/onethree.txt"}, "9-1"},
      {"", "2;3;", {"/all.txt", "/two.txt", "/onethree.txt"}, "9-2_3"},
      // Up to date: nothing.
      {"9-1_2", "1;2;", {}, "9-1_2"},
      {"9", "", {}, "9"},
      // Changed since the mark.
      {"5-1_2", "1;2;", {"/two.txt", "/onethree.txt"}, "9-1_2"},
      {"7-1", "1;", {"/onethree.txt"}, "9-1"},
      // A league chosen since the mark brings all its documents, and only those.
      {"9-1", "1;2;", {"/two.txt"}, "9-1_2"},
      {"9", "3;", {"/onethree.txt"}, "9-3"},
      {"9-1-3", "1;3;", {}, "9-1-3"},
      // A league given up brings nothing.
      {"9-1_2", "2;", {}, "9-2"},
      // Too many leagues to record: taken as those asked for now.
      {"9~", "1;2;", {}, "9-1_2"},
      // A mark of another server, or newer than anything here (kept marks lost): everything.
      {"abc", "1;", {"/all.txt", "/one.txt", "/onethree.txt"}, "9-1"},
      {"10-1", "1;", {"/all.txt", "/one.txt", "/onethree.txt"}, "9-1"},
  };
  for (const Case& c : cases) {
    const std::vector<Entry> entries =
        Entries(BuildUpdateIndex(kCatalog, {c.lastChange, c.leagues, "files.example"}));
    ASSERT_FALSE(entries.empty()) << c.lastChange << " " << c.leagues;
    std::vector<std::string> files;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      EXPECT_EQ(entries[i].type, "data");
      EXPECT_EQ(entries[i].server, "files.example");
      files.push_back(entries[i].file);
    }
    // Each address carries the document's mark, so it stands for one set of bytes.
    std::vector<std::string> marked;
    for (const std::string& file : c.files) {
      for (const CatalogDocument& document : kCatalog.documents)
        if ("/" + document.name == file)
          marked.push_back(file + "?m=" + std::to_string(document.mark));
    }
    EXPECT_EQ(files, marked) << c.lastChange << " " << c.leagues;
    EXPECT_EQ(entries.back().type, "lastchange");
    EXPECT_EQ(entries.back().server, c.newMark) << c.lastChange << " " << c.leagues;
  }
}

TEST(UpdateIndexTest, IsADocumentOfTypeServerAndFileColumns) {
  EXPECT_EQ(BuildUpdateIndex(kCatalog, {"7-1", "1;", "files.example"}),
            "$update;type,string,10;server,string,255;file,string,255;$"
            "data,files.example,/onethree.txt?m=9;lastchange,9-1,;$");
  EXPECT_EQ(BuildUpdateIndex(CatalogSnapshot{}, {"", "", "h"}),
            "$update;type,string,10;server,string,255;file,string,255;$lastchange,0,;$");
}

}  // namespace
