// The compiled statements of one connection, kept by their shapes (statement_shape.h) so that a
// statement met again is neither translated nor compiled again. A statement is taken out while
// it runs and given back after, so no two threads ever run the same one; a shape that two
// threads run at once simply gets a second statement. Taking out and giving back a statement of
// a shape already known allocates nothing: its place stays while it runs. The cache holds at most
// kCapacity statements and lets the least recently used go. It belongs to one connection at a time
// (Attach); a statement given back for another connection, or after the connection closed, is
// dropped. The engine compiles a kept statement anew by itself when the schema has changed
// since, so a kept statement never runs against a schema it was not compiled for; Clear drops
// them all, as the connection does when it changes the schema itself.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/mutex.h"

struct sqlite3;
struct sqlite3_stmt;

class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // Drops every kept statement and keeps statements of db from now on (none when null).
  void Attach(sqlite3* db);

  // The statement kept for the shape, taken out of the cache; null when none is kept.
  sqlite3_stmt* Take(std::string_view shape);

  // Keeps the statement (reset, its values cleared) for the shape; it is finalized instead when
  // it is not of the attached connection or another statement of the shape is kept already.
  void Give(std::string_view shape, sqlite3_stmt* stmt);

  void Clear();

 private:
  struct Entry {
    std::string shape;
    sqlite3_stmt* stmt;  // null while it is taken out
  };
  using Entries = std::list<Entry>;

  // Takes every entry out, to be finalized once the mutex is given up: finalizing takes the
  // connection's own mutex, which a thread giving a statement back may be holding.
  std::vector<sqlite3_stmt*> TakeAll() SL_REQUIRES(mutex_);
  static void Finalize(const std::vector<sqlite3_stmt*>& statements);

  platform::Mutex mutex_;
  sqlite3* db_ SL_GUARDED_BY(mutex_) = nullptr;
  Entries entries_ SL_GUARDED_BY(mutex_);  // the most recently taken or given back first
  std::unordered_map<std::string_view, Entries::iterator> byShape_ SL_GUARDED_BY(mutex_);
};
