/*
 * Discarded statements are gathered in a local vector under the mutex and finalized after its
 * release. Take looks a shape up in a map whose keys view the strings held by the list entries,
 * and leaves a null pointer in the entry. Give refills that null or adds an entry, evicting from
 * the back.
 */
#include "data/statement_cache.h"

#include <sqlite3.h>

#include <utility>

StatementCache::~StatementCache() {
  Attach(nullptr);
}

void StatementCache::Attach(sqlite3* db) {
  std::vector<sqlite3_stmt*> dropped;
  {
    platform::MutexLock lock(mutex_);
    dropped = TakeAll();
    db_ = db;
  }
  Finalize(dropped);
}

void StatementCache::Clear() {
  std::vector<sqlite3_stmt*> dropped;
  {
    platform::MutexLock lock(mutex_);
    dropped = TakeAll();
  }
  Finalize(dropped);
}

sqlite3_stmt* StatementCache::Take(std::string_view shape) {
  platform::MutexLock lock(mutex_);
  const auto found = byShape_.find(shape);
  if (found == byShape_.end()) return nullptr;
  const Entries::iterator entry = found->second;
  // Splicing relinks the node in place, so the iterator and the key in byShape_ stay valid.
  entries_.splice(entries_.begin(), entries_, entry);
  return std::exchange(entry->stmt, nullptr);
}

void StatementCache::Give(std::string_view shape, sqlite3_stmt* stmt) {
  if (stmt == nullptr) return;
  std::vector<sqlite3_stmt*> dropped;
  {
    platform::MutexLock lock(mutex_);
    const auto found = byShape_.find(shape);
    if (db_ == nullptr || sqlite3_db_handle(stmt) != db_) {
      dropped.push_back(stmt);
    } else if (found != byShape_.end()) {
      // Its place, kept while it ran; or, when a second statement of the shape ran at the same
      // time and came back first, that one's.
      sqlite3_stmt*& kept = found->second->stmt;
      if (kept == nullptr) {
        kept = stmt;
      } else {
        dropped.push_back(stmt);
      }
    } else {
      entries_.push_front({std::string(shape), stmt});
      // The key must view the entry's own string, since the caller's shape may not outlive this
      // call.
      byShape_.emplace(entries_.front().shape, entries_.begin());
      if (entries_.size() > kCapacity) {
        // The 65th shape evicts the last entry; if its statement is out running, the pointer is
        // null and a later Give adds the shape anew.
        if (entries_.back().stmt != nullptr) dropped.push_back(entries_.back().stmt);
        // Erase before pop_back, which frees the string the key views.
        byShape_.erase(entries_.back().shape);
        entries_.pop_back();
      }
    }
  }
  Finalize(dropped);
}

std::vector<sqlite3_stmt*> StatementCache::TakeAll() {
  std::vector<sqlite3_stmt*> all;
  all.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    if (entry.stmt != nullptr) all.push_back(entry.stmt);
  }
  byShape_.clear();
  entries_.clear();
  return all;
}

void StatementCache::Finalize(const std::vector<sqlite3_stmt*>& statements) {
  for (sqlite3_stmt* stmt : statements)
    sqlite3_finalize(stmt);
}
