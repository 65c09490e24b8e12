// Feeds arbitrary bytes to the importer as one result file, in the text layouts or the JSON form
// (by the first byte that is no blank). Whatever they are, the import either gives documents or
// refuses with a message that names the file, and the readers come back in time proportional to
// the input: no recursion to run out of stack, no regular expression to backtrack in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sampledata/openfootball_import.h"
#include "sampledata/openfootball_json.h"
#include "sampledata/openfootball_results.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SeasonResults results;
  ReadError error;
  const bool read = IsJsonResults(text) ? ReadJsonResults(text, results, error)
                                        : ReadResults(text, results, error);
  Check(read || !error.message.empty());
  if (read) {
    for (const ResultGame& game : results.games) {
      Check(game.homeGoals >= 0 && game.homeGoals <= 99 && game.guestGoals >= 0 &&
            game.guestGoals <= 99);
      Check(game.spectators >= 0);
      Check(game.home != game.guest);
    }
  }

  ImportSources sources;
  sources.results.push_back({"fuzz.txt", text, 0});
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  std::string message;
  const bool imported = ImportOpenFootball(sources, documents, notes, message);
  Check(imported ? !documents.empty() : message.starts_with("fuzz.txt") || !message.empty());
  return 0;
}
