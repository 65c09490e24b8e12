/*
 * Keeps a folder's published documents in memory and hands them out as shared immutable states. A
 * look compares the state file's stamp, builds a whole new state from the old one and the files,
 * and swaps it in under a short lock, so a caller still using the former state keeps it alive. Two
 * mutexes divide the work: checking_ is taken first and covers the slow look, holding_ only the
 * pointer and the time of the next look. Open has to succeed before the other calls.
 */
#include "tools/serve/published_catalog.h"

#include <charconv>
#include <utility>

namespace {

std::string Hex(std::uint64_t value) {
  // Sixteen digits hold any 64-bit value; leading zeros are not written, so 255 gives "ff".
  char text[17];
  const auto end = std::to_chars(text, text + 16, value, 16).ptr;
  return std::string(text, end);
}

}  // namespace

const ServedDocument* ServedState::Find(std::string_view name) const {
  const auto found = documents.find(name);
  return found == documents.end() ? nullptr : &found->second;
}

PublishedCatalog::PublishedCatalog(WarningSink warn, std::chrono::milliseconds interval,
                                   DocumentCatalog* publisher)
    : warnings_(std::move(warn)), interval_(interval), publisher_(publisher) {}

bool PublishedCatalog::Open(const std::string& folder, std::string& error) {
  if (!folder_.Open(folder, error)) return false;
  std::lock_guard lock(checking_);
  if (publisher_) {
    watch_ = std::make_unique<FolderWatch>(folder);
    watch_->Changed();  // the publisher has just published what is there
    publishAnyway_ = std::chrono::steady_clock::now() +
                     (publisher_->Waiting().empty() ? kPublishAnyway : kPublishWaiting);
  }
  if (Check()) {
    std::lock_guard hold(holding_);
    nextCheck_ = std::chrono::steady_clock::now() + interval_;
    return true;
  }
  error = folder + " has not been published: publish it with scorelane-tool publish --dir " +
          folder + ", or serve it with --publish";
  return false;
}

std::shared_ptr<const ServedState> PublishedCatalog::Held() const {
  std::lock_guard hold(holding_);
  return state_;
}

std::shared_ptr<const ServedState> PublishedCatalog::Current() {
  {
    std::lock_guard hold(holding_);
    if (std::chrono::steady_clock::now() < nextCheck_) return state_;
  }
  // A thread that finds a look under way answers from the held state instead of waiting for the
  // files to be read.
  std::unique_lock lock(checking_, std::try_to_lock);
  if (!lock) return Held();
  {
    // Another thread may have finished its look between the two locks, so the time is compared
    // again.
    std::lock_guard hold(holding_);
    if (std::chrono::steady_clock::now() < nextCheck_) return state_;
  }
  if (publisher_ && (watch_->Changed() || std::chrono::steady_clock::now() >= publishAnyway_)) {
    publisher_->Refresh();
    // A document that was changed too lately to take is taken at a look soon after, whether
    // the folder tells of another change or not.
    publishAnyway_ = std::chrono::steady_clock::now() +
                     (publisher_->Waiting().empty() ? kPublishAnyway : kPublishWaiting);
  }
  Check();
  // Set whether or not Check read anything new, so a broken state file is also retried only once
  // per interval.
  std::lock_guard hold(holding_);
  nextCheck_ = std::chrono::steady_clock::now() + interval_;
  return state_;
}

std::shared_ptr<const ServedState> PublishedCatalog::CheckNow() {
  std::lock_guard lock(checking_);
  Check();
  return Held();
}

bool PublishedCatalog::Check() {
  const std::shared_ptr<const ServedState> held = Held();
  FileStamp stamp;
  // Taken before the file is read: if the file is replaced in between, the older stamp is kept and
  // the next look reads again.
  folder_.Stamp(kStateFileName, stamp);
  if (held && stamp == stateStamp_ && held->allAsPublished) return true;

  const std::string where = folder_.Path() + "/" + kStateFileName;
  std::string text;
  PublishState published;
  if (folder_.Read(kStateFileName, text) != ServedFolder::ReadResult::kRead ||
      !ParsePublishState(text, published) || !published.current) {
    // stateStamp_ stays as it was, so the next look tries the file again.
    if (held)
      warnings_.Warn(kStateFileName, where + " cannot be read as published; the last one stays");
    return held != nullptr;
  }
  warnings_.Clear(kStateFileName);
  stateStamp_ = stamp;

  auto state = std::make_shared<ServedState>();
  state->catalog.newest = published.newest;
  for (const StateEntry& entry : published.entries) {
    if (!entry.published) continue;
    FileStamp fileStamp;
    folder_.Stamp(entry.name, fileStamp);
    // Held bytes that are not the published ones are reused only while the file's stamp is known
    // and unchanged; otherwise the file is read again, which lets a restored file count as
    // published.
    const ServedDocument* before = held ? held->Find(entry.name) : nullptr;
    ServedDocument document;
    // The bytes held for a mark are kept while the mark stands, also when the file has changed
    // since: what is in the file now is not what the mark was given to, and may be half written.
    if (before && before->mark == entry.mark && before->publishedHash == entry.hash &&
        ((before->stamp == fileStamp && fileStamp != FileStamp{}) || before->asPublished)) {
      document = *before;
    } else {
      document.name = entry.name;
      document.mark = entry.mark;
      document.publishedHash = entry.hash;
      document.stamp = fileStamp;
      if (folder_.Read(entry.name, document.bytes) != ServedFolder::ReadResult::kRead) {
        warnings_.Warn(entry.name,
                       folder_.Path() + "/" + entry.name +
                           " cannot be read as a plain file; it is left out of the index");
        continue;
      }
      const std::uint64_t hash = HashOfBytes(document.bytes);
      document.asPublished = hash == entry.hash;
      // With mark 12 and hash 255 the tag is "12-ff"; for bytes that differ from the published
      // ones it is the hash alone, so it cannot be mistaken for the mark's tag.
      document.etag =
          "\"" + (document.asPublished ? std::to_string(entry.mark) + "-" : "") + Hex(hash) + "\"";
    }
    state->allAsPublished = state->allAsPublished && document.asPublished;
    if (document.asPublished) {
      warnings_.Clear(entry.name);
    } else {
      warnings_.Warn(entry.name,
                     folder_.Path() + "/" + entry.name +
                         " has changed since it was published; it is served uncached until it "
                         "is published again");
    }
    state->catalog.documents.push_back({entry.name, entry.leagues, entry.mark});
    state->documents.emplace(entry.name, std::move(document));
  }
  // The new state was built without this lock, so readers wait only for the pointer to change.
  std::lock_guard hold(holding_);
  state_ = std::move(state);
  return true;
}
