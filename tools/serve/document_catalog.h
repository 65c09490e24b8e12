// The publisher of a served folder: the documents it publishes, each with the mark of the
// change that last altered it, written to the folder's state file (publish_state.h) for every
// server on the folder to read.
//
// The folder's manifest names the documents, their order and their leagues. At every Refresh
// the manifest is read again and every document's file stamp (size, modification time, inode)
// taken; only a document whose stamp differs from the one recorded is read and hashed. A
// document that is new, or whose bytes differ from what was last published, gets a new change,
// larger than every earlier one (the clock's seconds when they are larger still, so marks keep
// growing even when the kept marks are lost). A stamp is recorded only once the file has been
// left alone for a while (kSettledNs), so a file rewritten within one tick of the clock, at
// the same size, is still read again. Only a whole document is published: a file changed
// within kSettledNs of the look, or while it was read, waits for a later Refresh (Waiting names
// it), and one whose last byte is not its closing '$' is told of; either keeps the version
// published before, if there is one. Writers should write a document beside its place and
// rename it there. The state is replaced whole (platform::ReplaceFileAt)
// when it changes, under the folder's lock, after taking in what another publisher wrote: any
// number of publishers may run, in any processes. A document that cannot be read (missing, a
// symbolic link, not a plain file) is left out until it can, keeping its mark. A manifest that
// goes bad keeps the last good one. Problems are told to the warning sink once, until they
// change. All members may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/serve/document_manifest.h"
#include "tools/serve/publish_state.h"
#include "tools/serve/served_folder.h"
#include "tools/serve/warnings_once.h"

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
  // How long a file must have kept its modification time before its stamp stands for its bytes.
  static constexpr std::int64_t kSettledNs = 2'000'000'000;

  explicit DocumentCatalog(WarningSink warn);

  // Opens the folder, reads its kept marks and refreshes once. False with error when the folder
  // cannot be opened or its manifest cannot be read or is bad ("FOLDER/manifest.txt:N: why").
  bool Open(const std::string& folder, std::string& error);

  // Takes in the manifest and the documents' changes, publishes them and gives what is
  // published now.
  CatalogSnapshot Refresh();

  // Empty when the last Refresh's state is in the folder; otherwise why it could not be written.
  std::string StateError() const;

  // The documents the last Refresh found changed too lately to take: a later one takes them.
  std::vector<std::string> Waiting() const;

  // The bytes of a document the last Refresh published, read now. False for any other name,
  // and when the file cannot be read as a plain file any more.
  bool ReadDocument(std::string_view name, std::string& bytes) const;

 private:
  struct Seen {
    std::int64_t mark = 0;
    std::uint64_t hash = 0;
    FileStamp stamp;  // all zero until the file settled
  };

  bool ReadManifest(DocumentManifest& manifest, std::string& error) const;
  void LoadState();
  void ReloadStateIfChanged();
  void SaveState(const PublishState& state);

  WarningsOnce warnings_;
  mutable std::mutex mutex_;
  ServedFolder folder_;
  DocumentManifest manifest_;
  std::map<std::string, Seen, std::less<>> seen_;
  std::vector<CatalogDocument> published_;
  std::int64_t newest_ = 0;
  FileStamp stateStamp_;    // of the state file as last read or written
  std::string stateText_;   // as last read or written
  std::string stateError_;  // of the last write
  std::vector<std::string> waiting_;
};
