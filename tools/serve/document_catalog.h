// The documents a served folder publishes, each with the mark of the change that last altered
// it.
//
// The folder's manifest names the documents, their order and their leagues. At every Refresh
// the manifest and every document are read again: a document that is new, or whose bytes
// differ from what the catalog last saw, gets a new change, larger than every earlier one (the
// clock's seconds when they are larger still, so marks keep growing even when the kept marks
// are lost). The catalog keeps its marks in the folder's state file, kStateFileName, so a
// restarted server hands out the same marks. A document that cannot be read (missing, a
// symbolic link, not a plain file) is left out until it can, keeping its mark. A manifest that
// goes bad while serving keeps the last good one. Problems are told to the warning sink once,
// until they change. All members may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/serve/document_manifest.h"
#include "tools/serve/served_folder.h"

inline constexpr char kStateFileName[] = ".scorelane-marks";

struct CatalogDocument {
  std::string name;
  std::vector<int> leagues;  // empty: every client
  std::int64_t mark = 0;     // the change that last altered it
};

struct CatalogSnapshot {
  std::vector<CatalogDocument> documents;  // the readable ones, in the manifest's order
  std::int64_t newest = 0;                 // the newest change handed out so far
};

class DocumentCatalog {
 public:
  using WarningSink = std::function<void(const std::string& warning)>;

  explicit DocumentCatalog(WarningSink warn);

  // Opens the folder, reads its kept marks and refreshes once. False with error when the folder
  // cannot be opened or its manifest cannot be read or is bad ("FOLDER/manifest.txt:N: why").
  bool Open(const std::string& folder, std::string& error);

  // Reads the manifest and the documents again and gives what is published now.
  CatalogSnapshot Refresh();

  // The bytes of a document the last Refresh published, read now. False for any other name,
  // and when the file cannot be read as a plain file any more.
  bool ReadDocument(std::string_view name, std::string& bytes) const;

 private:
  struct Seen {
    std::int64_t mark = 0;
    std::uint64_t hash = 0;
  };

  bool ReadManifest(DocumentManifest& manifest, std::string& error) const;
  void LoadState();
  void SaveState();
  void Warn(const std::string& key, const std::string& warning);
  void Unwarn(const std::string& key);

  WarningSink warn_;
  mutable std::mutex mutex_;
  ServedFolder folder_;
  DocumentManifest manifest_;
  std::map<std::string, Seen, std::less<>> seen_;
  std::vector<CatalogDocument> published_;
  std::int64_t newest_ = 0;
  std::map<std::string, std::string> warned_;
};
