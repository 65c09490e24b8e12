// Applies arbitrary update documents to a real database, each inside a transaction of the
// fuzzer's own that is then rolled back. Whatever the document, applying it must neither crash
// nor reach past what it names, and the database must stay whole and usable: a sentinel row
// outside every document is there, unchanged, after each one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/database.h"
#include "tests/fuzz/sentinel_database.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

using fuzzing::Check;
using fuzzing::SentinelIsWhole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool opened = fuzzing::OpenSentinelDatabase("scorelane-apply-fuzz");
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
