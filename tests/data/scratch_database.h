// Test fixture: a new, empty database in a temporary folder, opened as the process database
// for each test and closed afterwards.
#pragma once

#include <gtest/gtest.h>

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
