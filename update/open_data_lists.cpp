/*
 * Sorts the compiled-in list files by kind into a fresh ImportSources, keeping the table's order
 * within each kind.
 */
#include "update/open_data_lists.h"

#include <string>
#include <string_view>

#include "update/open_data_list_files.h"

ImportSources OpenDataListSources() {
  ImportSources sources;
  for (std::size_t index = 0; index < kEmbeddedListFileCount; ++index) {
    const EmbeddedListFile& file = kEmbeddedListFiles[index];
    // The size is passed along, so the bytes need no closing zero.
    ImportFile list{file.name, std::string(reinterpret_cast<const char*>(file.bytes), file.size)};
    const std::string_view kind = file.kind;
    if (kind == "clubs") {
      sources.clubs.push_back(std::move(list));
    } else if (kind == "stadiums") {
      sources.stadiums.push_back(std::move(list));
    } else if (kind == "props") {
      sources.homepages.push_back(std::move(list));
    } else {
      // Takes every kind but the three above, not only "grounds".
      sources.homeGrounds.push_back(std::move(list));
    }
  }
  return sources;
}
