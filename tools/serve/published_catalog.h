// What a server answers from: the state the folder's publisher last wrote (publish_state.h),
// with the bytes of every published document held in memory, so that a document is answered
// with the bytes its mark was given to even while its file is being rewritten.
//
// The state file's stamp is looked at when a request finds the last look older than the
// interval (a second for a server), never more often; only a state file that changed is read
// again, and only the documents whose mark or file changed are read then. The bytes held for a
// mark stay held while the mark stands, whatever happens to the file. A document first read
// with bytes that no longer hash to what was published (its file changed and was not published
// again) is held as it is now and marked so: it must not be cached as its mark. With a
// publisher, each look publishes first (serve --publish), when the folder's FolderWatch tells
// of a change or kPublishAnyway has passed since the last publish (kPublishWaiting when a
// document was left waiting to settle): a quiet folder costs no look at its files. A state that
// goes bad or missing keeps the last good one.
// All members may be called from any thread; a look runs on one thread at a time and the others
// keep answering from the state they have.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/serve/document_catalog.h"
#include "tools/serve/folder_watch.h"
#include "tools/serve/publish_state.h"
#include "tools/serve/served_folder.h"
#include "tools/serve/warnings_once.h"

struct ServedDocument {
  std::string name;
  std::int64_t mark = 0;
  std::string bytes;
  bool asPublished = false;  // bytes are those the mark was given to
  std::string etag;          // quoted, as the ETag header carries it
  FileStamp stamp;           // of the file when its bytes were read
  std::uint64_t publishedHash = 0;
};

struct ServedState {
  CatalogSnapshot catalog;  // the held documents, for the index
  std::map<std::string, ServedDocument, std::less<>> documents;
  bool allAsPublished = true;  // otherwise the files are looked at again at every check

  const ServedDocument* Find(std::string_view name) const;
};

class PublishedCatalog {
 public:
  using WarningSink = std::function<void(const std::string& warning)>;
  // A publisher publishes at least this often, told of a change or not; sooner when the last
  // publish left a document waiting (DocumentCatalog::Waiting).
  static constexpr std::chrono::seconds kPublishAnyway{10};
  static constexpr std::chrono::seconds kPublishWaiting{1};

  // publisher null: the folder is published by someone else (scorelane-tool publish).
  PublishedCatalog(WarningSink warn, std::chrono::milliseconds interval,
                   DocumentCatalog* publisher = nullptr);

  // Opens the folder and reads its state. False with error when the folder cannot be opened or
  // has no state of this form: it has not been published.
  bool Open(const std::string& folder, std::string& error);

  // The state, looked at again first when the interval has passed.
  std::shared_ptr<const ServedState> Current();

  // The state after a look at the state file now, whatever the interval (a client names a mark
  // newer than the one held: another server's publisher may just have written it). Does not
  // publish.
  std::shared_ptr<const ServedState> CheckNow();

 private:
  bool Check();  // true when a state is held afterwards
  std::shared_ptr<const ServedState> Held() const;

  WarningsOnce warnings_;
  const std::chrono::milliseconds interval_;
  DocumentCatalog* publisher_;
  ServedFolder folder_;
  std::mutex checking_;                 // one look at a time; also guards the members below it
  std::unique_ptr<FolderWatch> watch_;  // with a publisher
  std::chrono::steady_clock::time_point publishAnyway_{};
  FileStamp stateStamp_;
  mutable std::mutex holding_;  // guards state_ and nextCheck_
  std::shared_ptr<const ServedState> state_;
  std::chrono::steady_clock::time_point nextCheck_{};
};
