// What the connection's users share about one SQLite connection: its own mutex held for a span
// of calls, so that no statement of another thread comes between a step and the account of its
// outcome (every result read whole, every failure told of the statement that made it), and
// which result codes mean a lock rather than a fault of the statement.
#pragma once

#include <sqlite3.h>

class ConnectionLock {
 public:
  explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) {
    sqlite3_mutex_enter(mutex_);
  }
  ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

// Busy: another connection holds the lock; locked: a table of this connection is in use.
inline bool IsLockCode(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
