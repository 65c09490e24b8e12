#include "tools/serve/document_catalog.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <set>
#include <sstream>

#include "tools/serve/whole_number.h"

namespace {

constexpr char kStateHeading[] =
    "# The marks scorelane-tool serve gives the documents of this folder. Kept by the server.\n";

std::uint64_t HashOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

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

}  // namespace

DocumentCatalog::DocumentCatalog(WarningSink warn) : warn_(std::move(warn)) {}

bool DocumentCatalog::Open(const std::string& folder, std::string& error) {
  {
    std::lock_guard lock(mutex_);
    if (!folder_.Open(folder, error)) return false;
    if (!ReadManifest(manifest_, error)) return false;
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
  DocumentManifest manifest;
  std::string error;
  if (ReadManifest(manifest, error)) {
    manifest_ = std::move(manifest);
    Unwarn(kManifestFileName);
  } else {
    Warn(kManifestFileName, error + "; the last good manifest stays in use");
  }

  struct Read {
    const ManifestEntry* entry;
    std::uint64_t hash;
  };
  std::vector<Read> readable;
  std::string bytes;
  for (const ManifestEntry& entry : manifest_.entries) {
    const ServedFolder::ReadResult result = folder_.Read(entry.name, bytes);
    if (result != ServedFolder::ReadResult::kRead) {
      Warn(entry.name,
           folder_.Path() + "/" + entry.name + " " + Why(result) + "; it is left out of the index");
      continue;
    }
    Unwarn(entry.name);
    readable.push_back({&entry, HashOf(bytes)});
  }

  // Marks of documents the manifest no longer names are forgotten: listed again, they are new.
  std::set<std::string_view> listed;
  for (const ManifestEntry& entry : manifest_.entries)
    listed.insert(entry.name);
  bool stateChanged = std::erase_if(seen_, [&listed](const auto& item) {
                        return !listed.contains(item.first);
                      }) > 0;

  std::vector<const Read*> changed;
  for (const Read& read : readable) {
    const auto seen = seen_.find(read.entry->name);
    if (seen == seen_.end() || seen->second.hash != read.hash) changed.push_back(&read);
  }
  if (!changed.empty()) {
    newest_ = std::max<std::int64_t>(newest_ + 1, std::time(nullptr));
    for (const Read* read : changed)
      seen_[read->entry->name] = {newest_, read->hash};
    stateChanged = true;
  }
  if (stateChanged) SaveState();

  published_.clear();
  for (const Read& read : readable) {
    published_.push_back({read.entry->name, read.entry->leagues, seen_[read.entry->name].mark});
  }
  return {published_, newest_};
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

void DocumentCatalog::LoadState() {
  std::string text;
  const ServedFolder::ReadResult result = folder_.Read(kStateFileName, text);
  if (result == ServedFolder::ReadResult::kMissing) return;
  const std::string where = folder_.Path() + "/" + kStateFileName;
  if (result != ServedFolder::ReadResult::kRead) {
    Warn(kStateFileName, where + " " + Why(result) + "; every document gets a new mark");
    return;
  }
  std::istringstream lines(text);
  std::string line;
  std::map<std::string, Seen, std::less<>> seen;
  std::int64_t newest = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::string first, second, third, rest;
    words >> first >> second >> third;
    std::getline(words, rest);
    Seen entry;
    const bool good = first == "newest" ? ReadWholeNumber(second, newest) && third.empty()
                                        : ReadWholeNumber(first, entry.mark) &&
                                              ReadWholeNumber(second, entry.hash, 16) &&
                                              IsDocumentName(third) && rest.empty();
    if (!good) {
      Warn(kStateFileName, where + " is damaged; every document gets a new mark");
      return;
    }
    if (first != "newest") seen[third] = entry;
  }
  for (const auto& item : seen)
    newest = std::max(newest, item.second.mark);
  seen_ = std::move(seen);
  newest_ = newest;
}

void DocumentCatalog::SaveState() {
  std::string text = kStateHeading;
  text += "newest " + std::to_string(newest_) + "\n";
  char hash[17];
  for (const auto& [name, seen] : seen_) {
    const auto end = std::to_chars(hash, hash + 16, seen.hash, 16).ptr;
    text += std::to_string(seen.mark) + " " + std::string(hash, end) + " " + name + "\n";
  }
  std::string error;
  if (folder_.Write(kStateFileName, text, error)) {
    Unwarn("marks");
    return;
  }
  Warn("marks", error + "; the marks are kept while the server runs only");
}

void DocumentCatalog::Warn(const std::string& key, const std::string& warning) {
  auto [it, added] = warned_.try_emplace(key, warning);
  if (!added && it->second == warning) return;
  it->second = warning;
  if (warn_) warn_(warning);
}

void DocumentCatalog::Unwarn(const std::string& key) {
  warned_.erase(key);
}
