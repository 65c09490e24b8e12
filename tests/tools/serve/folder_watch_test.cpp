// The folder watch on a real folder: quiet while nothing happens, told of each kind of change a
// publisher must see, and always "changed" once it cannot watch.
#include "tools/serve/folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderWatchTest, TellsOfEveryChangeOnceAndIsQuietOtherwise) {
  TempFolder folder;
  const fs::path dir = folder.Path() / "served";
  fs::create_directory(dir);
  std::ofstream(dir / "teams.txt") << "1";
  FolderWatch watch(dir.string());
  EXPECT_TRUE(watch.Changed());  // nothing was known before
  EXPECT_FALSE(watch.Changed());

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"rewritten", [&] { std::ofstream(dir / "teams.txt", std::ios::trunc) << "2"; }},
      {"created", [&] { std::ofstream(dir / "games.txt") << "1"; }},
      {"replaced by a rename",
       [&] {
         std::ofstream(dir / ".next") << "3";
         fs::rename(dir / ".next", dir / "teams.txt");
       }},
      {"touched",
       [&] { fs::last_write_time(dir / "games.txt", fs::file_time_type::clock::now()); }},
      {"removed", [&] { fs::remove(dir / "games.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed());
  }

  // Once the folder is gone the watch tells nothing more, so it says "changed" for ever.
  fs::remove_all(dir);
  EXPECT_TRUE(watch.Changed());
  EXPECT_TRUE(watch.Changed());
  FolderWatch nowhere((folder.Path() / "nowhere").string());
  EXPECT_TRUE(nowhere.Changed());
  EXPECT_TRUE(nowhere.Changed());
}

}  // namespace
