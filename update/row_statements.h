// The statements that one row of a document needs, run on the document's connection inside its
// transaction: the probe for the stored row of the row's id, its delete, the row's insert, and
// a mark that a replacement's two changes can be undone back to. Each says whether its
// statement ran, and FailedForLock whether the last one failed for a lock.
//
// Two kinds run them: one runs each statement as its text (RowStatementTexts), one reuses a
// prepared statement per kind with the row's values bound (PreparedRowStatements). They store
// the same rows, values and value types, and report the same texts to the database's observer.
#pragma once

#include <cstdint>

#include "update/data_table.h"

class RowStatements {
 public:
  virtual ~RowStatements() = default;

  // found: whether a stored row has the id; false when the probe did not run.
  virtual bool Probe(std::int32_t id, bool& found) = 0;
  virtual bool Delete(std::int32_t id) = 0;
  virtual bool Insert(const CDataRow& row) = 0;
  // A new mark replaces the one before; RollBackToMark undoes every change since the last.
  virtual bool Mark() = 0;
  virtual void RollBackToMark() = 0;
  virtual bool FailedForLock() const = 0;
};
