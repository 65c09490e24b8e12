// Test fixture: a new, empty database in a temporary folder, opened as the process database
// for each test and closed afterwards; and a writer on a connection of its own that keeps the
// database's write lock, as another process would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "testing/temp_folder.h"

class ProcessDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    ASSERT_TRUE(CDatabase::Create(folder_.Wide("maindb.sdf")));
    ASSERT_TRUE(ProcessDatabase().Open(folder_.Wide("maindb.sdf")));
  }
  void TearDown() override { ProcessDatabase().Close(); }

  // Runs each statement; a statement that does not run fails the test.
  static void Run(const std::vector<std::wstring>& statements) {
    for (const std::wstring& sql : statements) {
      CRowset rowset;
      EXPECT_TRUE(rowset.Execute(sql)) << platform::ToUtf8(sql);
    }
  }

  // The number of rows of a query, or -1 when it does not run.
  static int Rows(const std::wstring& sql) {
    CRowset rowset;
    if (!rowset.Execute(sql)) return -1;
    return static_cast<int>(rowset.RowCount());
  }

  TempFolder folder_;
};

// Another connection to a database file, as another process holds it: Hold takes the write
// lock (and waits for it, as any writer does) and keeps it until Release or the end, which
// commit what was written meanwhile through Connection(). Either may be called on any thread.
class LockHolder {
 public:
  explicit LockHolder(const std::wstring& path) { database_.Open(path); }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Hold() { return CRowset(database_).Execute(L"BEGIN IMMEDIATE"); }
  void Release() { CRowset(database_).Execute(L"COMMIT"); }
  CDatabase& Connection() { return database_; }

 private:
  CDatabase database_;
};

// The process database's busy wait, shortened for the object's life.
class ShortBusyWait {
 public:
  explicit ShortBusyWait(std::chrono::milliseconds wait = std::chrono::milliseconds(200)) {
    ProcessDatabase().SetBusyWait(wait);
  }
  ~ShortBusyWait() { ProcessDatabase().SetBusyWait(CDatabase::kDefaultBusyWait); }
  ShortBusyWait(const ShortBusyWait&) = delete;
  ShortBusyWait& operator=(const ShortBusyWait&) = delete;
};
