/*
 * Looks a text up under the mutex but lets go of it for the scan, so that a long scan holds up no
 * other thread.
 */
#include "data/shape_memo.h"

#include <functional>
#include <utility>

std::shared_ptr<const sqlshape::Shape> ShapeMemo::ShapeOf(std::wstring_view text) {
  const std::size_t hash = std::hash<std::wstring_view>{}(text);
  bool metBefore = false;
  {
    platform::MutexLock lock(mutex_);
    const auto found = entries_.find(text);
    if (found != entries_.end()) return found->second->shape;
    if (metOnce_.size() >= kCapacity) metOnce_.clear();
    metBefore = !metOnce_.insert(hash).second;
  }
  auto shape = std::make_shared<sqlshape::Shape>();
  if (!sqlshape::ShapeOf(text, *shape)) return nullptr;
  if (!metBefore) return shape;
  auto entry = std::make_unique<Entry>(Entry{std::wstring(text), shape});
  platform::MutexLock lock(mutex_);
  if (entries_.size() >= kCapacity) entries_.clear();
  // The key views the text inside the heap entry, so moving the pointer into the map leaves it
  // valid.
  const std::wstring_view key = entry->text;
  entries_.emplace(key, std::move(entry));
  return shape;
}
