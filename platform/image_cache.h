// Decoded pictures kept for reuse. Decoding a banner picture is most of the cost of opening a
// page that shows one, and some pages load their picture at every opening; the cache decodes a
// file once and gives each later load a copy of the bitmap it kept.
//
// A kept picture is known by its file's path and is used only while the file is still the one
// it was decoded from: the same device and inode, modification time and size, looked up at
// every load. A file replaced or rewritten is decoded anew. Modification times are as coarse as
// the file system's clock, so a file written within kRecentSeconds of its decoding might be
// rewritten again within the same tick unseen; such a picture is not kept, and the next load
// decodes it again. Missing and undecodable files are not kept either.
//
// At most Capacity() pictures are kept; the one used least recently goes first. Every member is
// safe to call from any thread.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/mutex.h"
#include "platform/win_types.h"

namespace platform {

class ImageCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 32;
  static constexpr long kRecentSeconds = 2;

  explicit ImageCache(std::size_t capacity = kDefaultCapacity);
  ~ImageCache();  // deletes the bitmaps kept
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // As DecodeImageFile: a new bitmap of the picture, which the caller deletes with
  // DeleteObject; nullptr for a file that is missing or cannot be decoded.
  HBITMAP Load(const std::wstring& path);

  // How many loads decoded their file rather than copying a kept picture.
  std::size_t Decodes() const;
  // How many pictures are kept now.
  std::size_t Size() const;
  std::size_t Capacity() const { return capacity_; }

 private:
  struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    long long size = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct Entry {
    std::wstring path;
    FileIdentity identity;
    HBITMAP bitmap = nullptr;  // owned
  };
  using Entries = std::list<Entry>;

  // The file's identity; none for a missing file or one that is not a regular file.
  static std::optional<FileIdentity> LookUp(const std::wstring& path);

  // Keeps the bitmap (taking it over) for path, replacing what was kept for it; drops the least
  // recently used picture beyond the capacity.
  void KeepLocked(const std::wstring& path, const FileIdentity& identity, HBITMAP bitmap)
      SL_REQUIRES(mutex_);
  void DropLocked(Entries::iterator entry) SL_REQUIRES(mutex_);

  const std::size_t capacity_;
  mutable Mutex mutex_;
  Entries entries_ SL_GUARDED_BY(mutex_);  // most recently used first
  std::unordered_map<std::wstring, Entries::iterator> byPath_ SL_GUARDED_BY(mutex_);
  std::size_t decodes_ SL_GUARDED_BY(mutex_) = 0;
};

// The process's cache, which the banners use; never destroyed.
ImageCache& SharedImageCache();

}  // namespace platform
