// The statement shapes that named a table the database did not have, with the schema version
// they were refused at, so that a page that asks for what only some databases hold (a season's
// deductions, how fresh its results are) is told "no such table" again without the statement
// being translated and compiled again each time. An entry holds only while the schema version
// stays: a table made since, by this connection or another, lets the statement compile again.
// Holds at most kCapacity shapes and starts afresh when full. Safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/mutex.h"

class MissingTables {
 public:
  static constexpr std::size_t kCapacity = 64;

  // Whether the shape was refused before at all (whatever the schema since): cheap, so that
  // only such a shape costs a reading of the schema version.
  bool Knows(std::string_view shape);

  // The engine's words for the refusal, when the shape was refused at this schema version.
  bool Find(std::string_view shape, long long schemaVersion, std::string& message);

  void Keep(std::string_view shape, long long schemaVersion, std::string message);

  void Clear();

 private:
  struct Refusal {
    long long schemaVersion = 0;
    std::string message;
  };

  platform::Mutex mutex_;
  std::unordered_map<std::string, Refusal> refused_ SL_GUARDED_BY(mutex_);
};

// Whether the engine's message says that a statement names a table the schema does not have.
bool IsMissingTableMessage(std::string_view message);
