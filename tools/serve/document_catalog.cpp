#include "tools/serve/document_catalog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

namespace {

const char* Why(ServedFolder::ReadResult result) {
  switch (result) {
    case ServedFolder::ReadResult::kMissing:
      return "is not there";
    case ServedFolder::ReadResult::kNotAFile:
      return "is a link or not a plain file, and is never served";
    default:
      return "cannot be read";
  }
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DocumentCatalog::DocumentCatalog(WarningSink warn) : warnings_(std::move(warn)) {}

bool DocumentCatalog::Open(const std::string& folder, std::string& error) {
  {
    std::lock_guard lock(mutex_);
    if (!folder_.Open(folder, error)) return false;
    if (!ReadManifest(manifest_, error)) return false;
    const platform::FileDescriptor folderLock = folder_.Lock();
    LoadState();
  }
  Refresh();
  return true;
}

bool DocumentCatalog::ReadManifest(DocumentManifest& manifest, std::string& error) const {
  const std::string where = folder_.Path() + "/" + kManifestFileName;
  std::string text;
  const ServedFolder::ReadResult read = folder_.Read(kManifestFileName, text);
  if (read != ServedFolder::ReadResult::kRead) {
    error = where + " " + Why(read);
    return false;
  }
  std::string why;
  if (!ParseDocumentManifest(text, manifest, why)) {
    // "line N: why" becomes "FOLDER/manifest.txt:N: why", as compilers point at a line.
    error = where + ":" + why.substr(why.find(' ') + 1);
    return false;
  }
  return true;
}

CatalogSnapshot DocumentCatalog::Refresh() {
  std::lock_guard lock(mutex_);
  const platform::FileDescriptor folderLock = folder_.Lock();
  ReloadStateIfChanged();
  DocumentManifest manifest;
  std::string error;
  if (ReadManifest(manifest, error)) {
    manifest_ = std::move(manifest);
    warnings_.Clear(kManifestFileName);
  } else {
    warnings_.Warn(kManifestFileName, error + "; the last good manifest stays in use");
  }

  struct Read {
    const ManifestEntry* entry;
    std::uint64_t hash;
    FileStamp stamp;  // zero when not settled
  };
  const std::int64_t now = NowNs();
  std::set<std::string_view> wasPublished;
  for (const CatalogDocument& document : published_)
    wasPublished.insert(document.name);
  waiting_.clear();
  std::vector<Read> readable;
  std::string bytes;
  for (const ManifestEntry& entry : manifest_.entries) {
    FileStamp stamp;
    ServedFolder::ReadResult result = folder_.Stamp(entry.name, stamp);
    const auto seen = seen_.find(entry.name);
    if (result == ServedFolder::ReadResult::kRead && seen != seen_.end() &&
        seen->second.stamp == stamp && stamp != FileStamp{}) {
      readable.push_back({&entry, seen->second.hash, stamp});
      warnings_.Clear(entry.name);
      continue;
    }
    // A file that is not whole now keeps the version published before, if there is one, until
    // it is: its mark and hash stay, and its stamp is not recorded, so it is looked at again.
    const auto keepPublished = [&] {
      if (seen != seen_.end() && wasPublished.contains(entry.name))
        readable.push_back({&entry, seen->second.hash, {}});
    };
    // A file changed within the last moments may be being written still, a part of it new and
    // the rest old or missing: it is not read until it has been left alone (nor one whose time
    // lies ahead of the clock by as much, which no write of now gives).
    if (result == ServedFolder::ReadResult::kRead && stamp.modifiedNs > now - kSettledNs &&
        stamp.modifiedNs < now + kSettledNs) {
      waiting_.push_back(entry.name);
      keepPublished();
      continue;
    }
    if (result == ServedFolder::ReadResult::kRead)
      result = folder_.ReadSteady(entry.name, bytes, stamp);
    if (result == ServedFolder::ReadResult::kChanged) {
      waiting_.push_back(entry.name);
      keepPublished();
      continue;
    }
    if (result != ServedFolder::ReadResult::kRead) {
      warnings_.Warn(entry.name, folder_.Path() + "/" + entry.name + " " + Why(result) +
                                     "; it is left out of the index");
      continue;
    }
    // A document ends with its closing '$': a file cut short, or still being written by a
    // writer that keeps its time, lacks it.
    if (bytes.empty() || bytes.back() != '$') {
      const bool kept = seen != seen_.end() && wasPublished.contains(entry.name);
      warnings_.Warn(entry.name, folder_.Path() + "/" + entry.name +
                                     " is not a whole document (its last byte is not the "
                                     "closing $); " +
                                     (kept ? "the version published before stays"
                                           : "it is left out of the index until it is"));
      keepPublished();
      continue;
    }
    warnings_.Clear(entry.name);
    readable.push_back({&entry, HashOfBytes(bytes), stamp});
  }

  // Marks of documents the manifest no longer names are forgotten: listed again, they are new.
  std::set<std::string_view> listed;
  for (const ManifestEntry& entry : manifest_.entries)
    listed.insert(entry.name);
  std::erase_if(seen_, [&listed](const auto& item) { return !listed.contains(item.first); });

  std::vector<const Read*> changed;
  for (const Read& read : readable) {
    const auto seen = seen_.find(read.entry->name);
    if (seen == seen_.end() || seen->second.hash != read.hash) changed.push_back(&read);
  }
  if (!changed.empty()) {
    newest_ = std::max<std::int64_t>(newest_ + 1, std::time(nullptr));
    for (const Read* read : changed)
      seen_[read->entry->name] = {newest_, read->hash, {}};
  }

  PublishState state;
  state.current = true;
  state.newest = newest_;
  published_.clear();
  std::set<std::string_view> published;
  for (const Read& read : readable) {
    Seen& seen = seen_[read.entry->name];
    seen.stamp = read.stamp;
    published_.push_back({read.entry->name, read.entry->leagues, seen.mark});
    published.insert(read.entry->name);
    state.entries.push_back(
        {read.entry->name, read.entry->leagues, seen.mark, seen.hash, seen.stamp, true});
  }
  for (const auto& [name, seen] : seen_) {
    if (!published.contains(name))
      state.entries.push_back({name, {}, seen.mark, seen.hash, {}, false});
  }
  SaveState(state);
  return {published_, newest_};
}

std::vector<std::string> DocumentCatalog::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::string DocumentCatalog::StateError() const {
  std::lock_guard lock(mutex_);
  return stateError_;
}

bool DocumentCatalog::ReadDocument(std::string_view name, std::string& bytes) const {
  {
    std::lock_guard lock(mutex_);
    if (std::none_of(published_.begin(), published_.end(),
                     [name](const CatalogDocument& document) { return document.name == name; }))
      return false;
  }
  return folder_.Read(name, bytes) == ServedFolder::ReadResult::kRead;
}

void DocumentCatalog::ReloadStateIfChanged() {
  FileStamp stamp;
  folder_.Stamp(kStateFileName, stamp);
  if (stamp != stateStamp_) LoadState();
}

void DocumentCatalog::LoadState() {
  std::string text;
  folder_.Stamp(kStateFileName, stateStamp_);
  const ServedFolder::ReadResult result = folder_.Read(kStateFileName, text);
  stateText_ = text;
  if (result == ServedFolder::ReadResult::kMissing) return;
  const std::string where = folder_.Path() + "/" + kStateFileName;
  if (result != ServedFolder::ReadResult::kRead) {
    warnings_.Warn(kStateFileName, where + " " + Why(result) + "; every document gets a new mark");
    return;
  }
  PublishState state;
  if (!ParsePublishState(text, state)) {
    warnings_.Warn(kStateFileName, where + " is damaged; every document gets a new mark");
    return;
  }
  seen_.clear();
  // What the state publishes is what a document that is not whole now keeps (Refresh), also in
  // a publisher that has not published yet.
  published_.clear();
  for (const StateEntry& entry : state.entries) {
    seen_[entry.name] = {entry.mark, entry.hash, entry.stamp};
    if (entry.published) published_.push_back({entry.name, entry.leagues, entry.mark});
  }
  newest_ = std::max(newest_, state.newest);
}

void DocumentCatalog::SaveState(const PublishState& state) {
  const std::string text = FormatPublishState(state);
  if (text == stateText_ && stateError_.empty()) return;
  std::string error;
  if (folder_.Write(kStateFileName, text, error)) {
    stateText_ = text;
    stateError_.clear();
    folder_.Stamp(kStateFileName, stateStamp_);
    warnings_.Clear("marks");
    return;
  }
  stateError_ = error;
  warnings_.Warn("marks", error + "; the marks are kept while the publisher runs only");
}
