// Applies arbitrary update documents both ways, the statement texts one by one and the prepared
// statements, each on a database of its own. Whatever the document, both must give the same
// result, report the same statements with the same outcomes, and leave the same schema and the
// same rows, each value of the same type and value. Every document runs inside a transaction
// of the fuzzer's own on each database, rolled back once compared, so inputs do not pile up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "tests/update/apply_comparison.h"
#include "tests/update/text_row_statements.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string gFolder;
std::unique_ptr<apply_comparison::Side> gTexts;
std::unique_ptr<apply_comparison::Side> gPrepared;

// The databases live in a folder of their own for the whole run, removed when the run ends.
bool OpenScratchDatabases() {
  std::string folder =
      (std::filesystem::temp_directory_path() / "scorelane-apply-differential-fuzz-XXXXXX")
          .string();
  if (::mkdtemp(folder.data()) == nullptr) return false;
  gFolder = folder;
  std::atexit([] {
    gTexts.reset();
    gPrepared.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
  });
  gTexts = std::make_unique<apply_comparison::Side>(platform::FromUtf8(folder + "/texts.sdf"),
                                                    MakeTextRowStatements);
  gPrepared = std::make_unique<apply_comparison::Side>(platform::FromUtf8(folder + "/prepared.sdf"),
                                                       nullptr);
  return gTexts->Ok() && gPrepared->Ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool opened = OpenScratchDatabases();
  Check(opened);
  std::vector<char> bytes(data, data + size);
  bytes.push_back('\0');
  CDataTable table;
  table.Parse(bytes.data());
  CTransaction textsRun(gTexts->Database());
  CTransaction preparedRun(gPrepared->Database());
  Check(textsRun.Active() && preparedRun.Active());
  // Applying the same document again meets the rows it made, and must agree as well.
  for (int pass = 0; pass < 2; ++pass) {
    Check(gTexts->Apply(table) == gPrepared->Apply(table));
    Check(gTexts->Statements() == gPrepared->Statements());
  }
  Check(apply_comparison::Contents(gTexts->Database()) ==
        apply_comparison::Contents(gPrepared->Database()));
  return 0;
}
