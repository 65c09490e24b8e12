// The fuzzers that apply documents share one way of watching what a document may reach: the
// process's database in a folder of its own for the whole run (removed when the run ends),
// holding a sentinel row outside every document, which must stay as it was.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/database.h"
#include "platform/text.h"

namespace fuzzing {

// Ends the run (a crash the fuzzer reports) when a property does not hold.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Makes and opens the database in a new folder named after prefix, with the sentinel row.
inline bool OpenSentinelDatabase(const std::string& prefix) {
  static std::string folderOfRun;
  std::string folder = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(folder.data()) == nullptr) return false;
  folderOfRun = folder;
  std::atexit([] {
    ProcessDatabase().Close();
    std::error_code ignored;
    std::filesystem::remove_all(folderOfRun, ignored);
  });
  const std::wstring path = platform::FromUtf8(folder + "/maindb.sdf");
  if (!CDatabase::Create(path) || !ProcessDatabase().Open(path)) return false;
  CRowset rowset;
  return rowset.Execute(L"CREATE TABLE sentinel ( id integer, name nvarchar(10))") &&
         rowset.Execute(L"INSERT INTO sentinel (id, name) VALUES (1, 'kept')");
}

// Whether the sentinel row is there, alone and unchanged.
inline bool SentinelIsWhole() {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT id, name FROM sentinel") || rowset.RowCount() != 1 ||
      rowset.FirstRow() != S_OK)
    return false;
  int id = 0;
  const wchar_t* name = rowset.TextOf(L"name");
  return rowset.IntOf(L"id", id) && id == 1 && name != nullptr && std::wstring(name) == L"kept";
}

}  // namespace fuzzing
