#include "tools/publish_command.h"

#include <iostream>
#include <map>

#include "tools/serve/document_catalog.h"
#include "tools/serve/publish_state.h"
#include "tools/serve/served_folder.h"

namespace {

// The marks the folder held before, by name; empty when it held none.
std::map<std::string, std::int64_t> MarksBefore(const std::string& folder) {
  std::map<std::string, std::int64_t> marks;
  ServedFolder served;
  std::string error, text;
  PublishState state;
  if (!served.Open(folder, error) ||
      served.Read(kStateFileName, text) != ServedFolder::ReadResult::kRead ||
      !ParsePublishState(text, state)) {
    return marks;
  }
  for (const StateEntry& entry : state.entries)
    if (entry.published) marks[entry.name] = entry.mark;
  return marks;
}

}  // namespace

int RunPublish(const CommandArgs& args) {
  std::string folder;
  const bool taken =
      ForEachOption(args, [&folder](const std::string& name, const std::string& value) {
        if (name != "--dir") return false;
        folder = value;
        return !value.empty();
      });
  if (!taken || folder.empty()) return kUsageError;

  const std::map<std::string, std::int64_t> before = MarksBefore(folder);
  DocumentCatalog catalog([](const std::string& warning) {
    std::cerr << "scorelane-tool: warning: " << warning << '\n';
  });
  std::string error;
  if (!catalog.Open(folder, error)) {
    PrintError(error);
    return kExitFailure;
  }
  // Open has published; a second look gives what it published.
  const CatalogSnapshot published = catalog.Refresh();
  if (const std::string why = catalog.StateError(); !why.empty()) {
    PrintError(why);
    return kExitFailure;
  }
  for (const std::string& name : catalog.Waiting()) {
    std::cerr << "scorelane-tool: warning: " << folder << "/" << name
              << " changed within the last two seconds or while it was read; it is published "
                 "by a later publish\n";
  }
  std::cout << "published " << published.documents.size() << " documents, newest mark "
            << published.newest << '\n';
  for (const CatalogDocument& document : published.documents) {
    const auto was = before.find(document.name);
    if (was == before.end() || was->second != document.mark)
      std::cout << "changed " << document.name << ' ' << document.mark << '\n';
  }
  return kExitSuccess;
}
