#include "update/apply_data_table.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/database.h"
#include "league/page_indexes.h"
#include "update/apply_statements.h"
#include "update/prepared_row_statements.h"
#include "update/row_statements.h"
#include "update/update_stop.h"

namespace {

// Watches the document's statements. One that fails on its own merits fails quietly and the
// walk goes on; one that fails for a lock, or after which the engine no longer holds the
// transaction, loses the document: nothing run after it would be part of the transaction, so
// nothing more runs and nothing of it is kept.
class DocumentState {
 public:
  explicit DocumentState(const CTransaction& transaction) : transaction_(transaction) {}

  // Takes the outcome of a statement just run; returns whether it ran.
  bool Took(bool ran, bool failedForLock) {
    if (!ran && failedForLock) lost_ = true;
    if (!transaction_.Intact()) lost_ = true;
    return ran;
  }
  bool Lost() const { return lost_; }

 private:
  const CTransaction& transaction_;
  bool lost_ = false;
};

// Removes the stored row with the row's id, then stores the row unless it is withdrawn. When
// the delete or the insert fails, the row's changes are undone and the stored row stays; the
// next rows still get their turn.
void ApplyRow(RowStatements& statements, DocumentState& state, const RowKeys& keys,
              const CDataRow& row) {
  auto took = [&](bool ran) { return state.Took(ran, statements.FailedForLock()); };
  const std::int32_t id = keys.Id(row);
  bool found = false;
  took(statements.Probe(id, found));
  if (state.Lost()) return;
  const bool withdrawn = keys.Withdrawn(row);
  // Only a replacement has two changes that must stand or fall together.
  const bool marked = found && !withdrawn && statements.Mark();
  bool changed = true;
  if (found) changed = took(statements.Delete(id));
  if (state.Lost() || withdrawn) return;
  changed = took(statements.Insert(row)) && changed;
  if (state.Lost()) return;
  if (marked && !changed) statements.RollBackToMark();
}

// A table that exists keeps its definition; only a missing one is made from the document's
// declarations, here and nowhere else.
// A table made here gets the indexes the pages select it by, in the same transaction.
void MakeTableIfMissing(CDatabase& database, CRowset& rowset, DocumentState& state,
                        const std::wstring& tableName, const std::vector<IncludedColumn>& columns) {
  auto ran = [&](bool outcome) { return state.Took(outcome, rowset.FailedForLock()); };
  if (ran(rowset.Execute(ExistenceProbe(tableName))) || state.Lost()) return;
  if (ran(rowset.Execute(CreateStatement(tableName, columns))))
    EnsurePageIndexes(database, tableName);
}

std::unique_ptr<RowStatements> RowStatementsFor(const RowStatementsMaker& makeStatements,
                                                CDatabase& database, CTransaction& transaction,
                                                CRowset& rowset, const RowStatementTexts& texts,
                                                const std::vector<IncludedColumn>& columns) {
  if (makeStatements) return makeStatements(database, transaction, rowset, texts, columns);
  return std::make_unique<PreparedRowStatements>(database, texts, columns);
}

bool Failed(ApplyFailure* failure, ApplyFailure why) {
  if (failure != nullptr) *failure = why;
  return false;
}

}  // namespace

bool ApplyDataTable(const CDataTable& table, ApplyFailure* failure) {
  return ApplyDataTable(ProcessDatabase(), table, failure);
}

// Without the memory to apply it, the document is refused (and rolled back with its
// transaction); the process goes on.
bool ApplyDataTable(CDatabase& database, const CDataTable& table, ApplyFailure* failure,
                    const RowStatementsMaker& makeStatements) try {
  const std::wstring& tableName = table.Name();
  // A download that held no document (a server's error page, say) leaves nothing to apply.
  if (tableName.empty()) return true;
  const std::vector<IncludedColumn> columns = IncludedColumns(table);
  if (!NamesArePlain(tableName, columns)) return Failed(failure, ApplyFailure::kRefused);

  // Taken before the first probe, so that no other writer can come between a probe and what
  // follows from it; a caller's own transaction gets the document as a savepoint.
  CTransaction transaction(database, CTransaction::Nesting::kSavepoint);
  if (!transaction.Active()) return Failed(failure, ApplyFailure::kDatabaseUnavailable);
  DocumentState state(transaction);
  CRowset rowset(database);
  MakeTableIfMissing(database, rowset, state, tableName, columns);
  if (!state.Lost()) {
    // Made once the table is there, so that the prepared statements are compiled against it.
    const RowStatementTexts texts(tableName, columns);
    const std::unique_ptr<RowStatements> statements =
        RowStatementsFor(makeStatements, database, transaction, rowset, texts, columns);
    const RowKeys keys(table);
    for (CDataRow row = table.BeginRows(); !row.AtEnd() && !state.Lost(); row.Next()) {
      if (UpdateStopRequested()) return Failed(failure, ApplyFailure::kStopped);  // rolls back
      ApplyRow(*statements, state, keys, row);
    }
  }
  rowset.Close();
  if (state.Lost() || !transaction.Commit()) {
    return Failed(failure, ApplyFailure::kDatabaseUnavailable);
  }
  return true;
} catch (const std::bad_alloc&) {
  return Failed(failure, ApplyFailure::kRefused);
}
