// Whether anything in a folder may have changed since the last ask, told by the system (inotify)
// where it can: a file written, moved, removed or its attributes changed. Where it cannot (no
// inotify, no watch left, the queue overflowed) the answer is always yes, so a caller that looks
// only when told loses nothing but the saving. Changes made on another machine of a network file
// system are not told; a caller looks now and then anyway (see PublishedCatalog).
#pragma once

#include <string>

#include "platform/file.h"

class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder);
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // True when something may have changed since the last call (the first call included). From
  // one thread at a time.
  bool Changed();

 private:
  platform::FileDescriptor watch_;
  bool first_ = true;
};
