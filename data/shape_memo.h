// The shapes of statement texts met before (statement_shape.h), so that a text run again, as a
// page runs the same texts each time it is shown, is looked up rather than scanned again. A text
// is kept from its second run on: one that runs once, as most texts with values of their own
// do, costs no more than its scan and a hash. A shape handed out stays whole for as long as it
// is held, whatever the memo drops meanwhile. The memo holds at most kCapacity texts and starts
// afresh when it is full. Safe from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "data/statement_shape.h"
#include "platform/mutex.h"

class ShapeMemo {
 public:
  static constexpr std::size_t kCapacity = 256;

  // The text's shape; null when it has none.
  std::shared_ptr<const sqlshape::Shape> ShapeOf(std::wstring_view text);

 private:
  struct Entry {
    std::wstring text;
    std::shared_ptr<const sqlshape::Shape> shape;
  };

  platform::Mutex mutex_;
  // By the entry's own text.
  std::unordered_map<std::wstring_view, std::unique_ptr<Entry>> entries_ SL_GUARDED_BY(mutex_);
  // The hashes of the texts met once so far.
  std::unordered_set<std::size_t> metOnce_ SL_GUARDED_BY(mutex_);
};
