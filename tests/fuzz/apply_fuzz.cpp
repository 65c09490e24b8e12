// Applies arbitrary update documents to a real database, each inside a transaction of the
// fuzzer's own that is then rolled back. Whatever the document, applying it must neither crash
// nor reach past what it names, and the database must stay whole and usable: a sentinel row
// outside every document is there, unchanged, after each one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string gFolder;

// The database lives in a folder of its own for the whole run, removed when the run ends.
bool OpenScratchDatabase() {
  std::string folder =
      (std::filesystem::temp_directory_path() / "scorelane-apply-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return false;
  gFolder = folder;
  std::atexit([] {
    ProcessDatabase().Close();
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
  });
  const std::wstring path = platform::FromUtf8(folder + "/maindb.sdf");
  if (!CDatabase::Create(path) || !ProcessDatabase().Open(path)) return false;
  CRowset rowset;
  return rowset.Execute(L"CREATE TABLE sentinel ( id integer, name nvarchar(10))") &&
         rowset.Execute(L"INSERT INTO sentinel (id, name) VALUES (1, 'kept')");
}

bool SentinelIsWhole() {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT id, name FROM sentinel") || rowset.RowCount() != 1 ||
      rowset.FirstRow() != S_OK)
    return false;
  int id = 0;
  const wchar_t* name = rowset.TextOf(L"name");
  return rowset.IntOf(L"id", id) && id == 1 && name != nullptr && std::wstring(name) == L"kept";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool opened = OpenScratchDatabase();
  Check(opened);
  std::vector<char> bytes(data, data + size);
  bytes.push_back('\0');
  CDataTable table;
  table.Parse(bytes.data());
  {
    CTransaction fuzzer;
    Check(fuzzer.Active());
    ApplyDataTable(table);
    // Applying the same document again meets the rows it made, and must cope as well.
    ApplyDataTable(table);
  }
  Check(SentinelIsWhole());
  return 0;
}
