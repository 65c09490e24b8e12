/*
 * Compiles a document's row statements once and runs them with fresh bindings for each row.
 * Executions go through Run, which also refreshes the lock flag behind FailedForLock. Mark and
 * RollBackToMark work on one savepoint name, with marked_ telling whether it is set.
 */
#include "update/prepared_row_statements.h"

#include <string>

#include "platform/text.h"

PreparedRowStatements::PreparedRowStatements(CDatabase& database, const RowStatementTexts& texts,
                                             const std::vector<IncludedColumn>& columns)
    : texts_(texts),
      columns_(columns),
      probe_(database),
      delete_(database),
      insert_(database),
      mark_(database),
      release_(database),
      rollBack_(database) {
  // A statement the engine refuses here (the table is missing, or lacks a column) fails each
  // of its runs, as its text would fail for every row.
  probe_.Prepare(texts.ProbeWithPlace());
  delete_.Prepare(texts.DeleteWithPlace());
  insert_.Prepare(texts.InsertWithPlaces());
  mark_.Prepare(L"SAVEPOINT sl_row");
  release_.Prepare(L"RELEASE sl_row");
  rollBack_.Prepare(L"ROLLBACK TO sl_row");
}

bool PreparedRowStatements::Run(CPreparedStatement& statement) {
  const bool ran = statement.Run();
  lockFailure_ = !ran && statement.FailedForLock();
  return ran;
}

bool PreparedRowStatements::Probe(std::int32_t id, bool& found) {
  probe_.BindInteger(1, id);
  const bool ran = Run(probe_);
  found = ran && probe_.GaveRow();
  if (probe_.Observed()) probe_.Report(texts_.Probe(id), ran);
  return ran;
}

bool PreparedRowStatements::Delete(std::int32_t id) {
  delete_.BindInteger(1, id);
  const bool ran = Run(delete_);
  if (delete_.Observed()) delete_.Report(texts_.Delete(id), ran);
  return ran;
}

bool PreparedRowStatements::BindRow(const CDataRow& row) {
  int at = 0;
  for (const IncludedColumn& column : columns_) {
    // Places count from 1 in the order of columns_, whatever the document's indexes: columns 0, 2
    // and 5 go to places 1, 2 and 3. The insert's text must list them in that order.
    ++at;
    const std::wstring value = row.ValueAt(column.index);
    switch (ValueLiteral(column.type, value)) {
      case LiteralKind::kNull:
        insert_.BindNull(at);
        break;
      case LiteralKind::kZero:
        insert_.BindInteger(at, 0);
        break;
      case LiteralKind::kText:
        insert_.BindText(at, platform::ToUtf8(value));
        break;
      case LiteralKind::kNumber:
        if (!insert_.BindNumberLiteral(at, platform::ToUtf8(value))) return false;
        break;
    }
  }
  return true;
}

bool PreparedRowStatements::Insert(const CDataRow& row) {
  bool ran = false;
  if (!insert_.Prepared()) {
    ran = Run(insert_);  // fails as the refused text would
  } else if (BindRow(row)) {
    ran = Run(insert_);
  } else {
    // Nothing ran, so a lock failure left by an earlier statement must not be taken for this
    // row's.
    lockFailure_ = false;
  }
  if (insert_.Observed()) insert_.Report(texts_.Insert(row), ran);
  return ran;
}

bool PreparedRowStatements::Mark() {
  // Savepoints of one name nest, so the old one is released first; its changes stay in the
  // surrounding transaction.
  if (marked_ && !Run(release_)) return false;
  marked_ = Run(mark_);
  return marked_;
}

void PreparedRowStatements::RollBackToMark() {
  // ROLLBACK TO leaves the savepoint set, so marked_ stays true. This run overwrites the lock
  // flag, so read FailedForLock about a failed statement before calling.
  if (marked_) Run(rollBack_);
}
