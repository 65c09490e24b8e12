#include "platform/image_cache.h"

#include <sys/stat.h>

#include <ctime>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/gdi_scope.h"
#include "platform/image.h"
#include "platform/text.h"

namespace platform {
namespace {

// A copy of a bitmap of this size, or nullptr. The source must not be selected anywhere else.
HBITMAP CopyOf(HBITMAP source, int width, int height) {
  const MemoryDC from(nullptr);
  const MemoryDC to(nullptr);
  HBITMAP copy = CreateCompatibleBitmap(to.dc(), width, height);
  if (copy == nullptr) return nullptr;
  const HGDIOBJ oldFrom = SelectObject(from.dc(), source);
  const HGDIOBJ oldTo = SelectObject(to.dc(), copy);
  const bool copied = oldFrom != nullptr && oldTo != nullptr &&
                      BitBlt(to.dc(), 0, 0, width, height, from.dc(), 0, 0, SRCCOPY) != FALSE;
  if (oldFrom != nullptr) SelectObject(from.dc(), oldFrom);
  if (oldTo != nullptr) SelectObject(to.dc(), oldTo);
  if (copied) return copy;
  DeleteObject(copy);
  return nullptr;
}

HBITMAP CopyOf(HBITMAP source) {
  BITMAP description;
  if (GetObjectW(source, sizeof(description), &description) == 0) return nullptr;
  return CopyOf(source, description.bmWidth, description.bmHeight);
}

}  // namespace

std::optional<ImageCache::FileIdentity> ImageCache::LookUp(const std::wstring& path) {
  struct stat status {};
  if (::stat(ToUtf8(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{
      static_cast<unsigned long long>(status.st_dev),
      static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_mtim.tv_sec),
      static_cast<long long>(status.st_mtim.tv_nsec), static_cast<long long>(status.st_size)};
}

ImageCache::ImageCache(std::size_t capacity) : capacity_(capacity) {}

ImageCache::~ImageCache() {
  for (const Entry& entry : entries_)
    DeleteObject(entry.bitmap);
}

HBITMAP ImageCache::Load(const std::wstring& path) {
  const std::optional<FileIdentity> looked = LookUp(path);
  // Decoding too is done under the lock: the image loaders' own state is not for two threads
  // at once, and loads off the window thread are rare.
  const MutexLock lock(mutex_);
  const auto found = byPath_.find(path);
  if (found != byPath_.end()) {
    if (looked && found->second->identity == *looked) {
      entries_.splice(entries_.begin(), entries_, found->second);
      return CopyOf(found->second->bitmap);
    }
    DropLocked(found->second);
  }
  if (!looked) return nullptr;
  ++decodes_;
  // The file was looked up before it was read, so a change in between shows as another
  // identity at the next load.
  const HBITMAP decoded = DecodeImageFile(path);
  if (decoded == nullptr) return nullptr;
  const bool recent = std::time(nullptr) - looked->modifiedSeconds < kRecentSeconds;
  if (recent || capacity_ == 0) return decoded;
  const HBITMAP copy = CopyOf(decoded);
  if (copy == nullptr) return decoded;
  KeepLocked(path, *looked, decoded);
  return copy;
}

void ImageCache::KeepLocked(const std::wstring& path, const FileIdentity& identity,
                            HBITMAP bitmap) {
  const auto found = byPath_.find(path);
  if (found != byPath_.end()) DropLocked(found->second);
  entries_.push_front(Entry{path, identity, bitmap});
  byPath_[path] = entries_.begin();
  while (entries_.size() > capacity_)
    DropLocked(std::prev(entries_.end()));
}

void ImageCache::DropLocked(Entries::iterator entry) {
  DeleteObject(entry->bitmap);
  byPath_.erase(entry->path);
  entries_.erase(entry);
}

std::size_t ImageCache::Decodes() const {
  const MutexLock lock(mutex_);
  return decodes_;
}

std::size_t ImageCache::Size() const {
  const MutexLock lock(mutex_);
  return entries_.size();
}

ImageCache& SharedImageCache() {
  // Never destroyed: holders copy from it until the process ends.
  static ImageCache* cache = new ImageCache;
  return *cache;
}

}  // namespace platform
