/*
 * Keeps refused statement shapes in one map under one mutex, so that a caller can ask Knows first
 * and then Find with the schema version.
 */
#include "data/missing_tables.h"

#include <utility>

bool MissingTables::Knows(std::string_view shape) {
  platform::MutexLock lock(mutex_);
  // Testing for empty first spares building the string.
  return !refused_.empty() && refused_.contains(std::string(shape));
}

bool MissingTables::Find(std::string_view shape, long long schemaVersion, std::string& message) {
  platform::MutexLock lock(mutex_);
  const auto found = refused_.find(std::string(shape));
  if (found == refused_.end() || found->second.schemaVersion != schemaVersion) return false;
  message = found->second.message;
  return true;
}

void MissingTables::Keep(std::string_view shape, long long schemaVersion, std::string message) {
  platform::MutexLock lock(mutex_);
  // A full map is emptied even when the shape is already in it.
  if (refused_.size() >= kCapacity) refused_.clear();
  refused_[std::string(shape)] = Refusal{schemaVersion, std::move(message)};
}

void MissingTables::Clear() {
  platform::MutexLock lock(mutex_);
  refused_.clear();
}

bool IsMissingTableMessage(std::string_view message) {
  return message.starts_with("no such table: ");
}
