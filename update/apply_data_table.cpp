#include "update/apply_data_table.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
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
// next rows still get their turn. A row whose id or whole numbers lie outside what their
// columns hold runs nothing: read into range, its id would name another row.
void ApplyRow(RowStatements& statements, DocumentState& state, const RowKeys& keys,
              const CDataRow& row) {
  auto took = [&](bool ran) { return state.Took(ran, statements.FailedForLock()); };
  const std::optional<std::int32_t> rowId = keys.Id(row);
  if (!rowId || !keys.NumbersFit(row)) return;
  const std::int32_t id = *rowId;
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

// Names of the engine's columns compare without regard to case.
bool SameColumnName(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
  });
}

// The columns of the document that the table the probe read lacks, each once.
std::vector<const IncludedColumn*> MissingColumns(const CRowset& probe,
                                                  const std::vector<IncludedColumn>& columns) {
  std::vector<std::wstring_view> present;
  for (int i = 0; i < probe.ColumnCount(); ++i)
    present.push_back(probe.ColumnName(i));
  std::vector<const IncludedColumn*> missing;
  for (const IncludedColumn& column : columns) {
    const auto same = [&column](std::wstring_view name) {
      return SameColumnName(name, column.name);
    };
    if (std::any_of(present.begin(), present.end(), same)) continue;
    present.push_back(column.name);
    missing.push_back(&column);
  }
  return missing;
}

// A missing table is made from the document's declarations; a stored table that lacks some of
// them gets those columns added, empty in its rows, so that a server that declares a new
// column reaches clients whose tables came before it. Nothing else of a stored table changes.
// A table made or widened here gets the indexes the pages select it by, in the same
// transaction.
void MakeTableFit(CDatabase& database, CRowset& rowset, DocumentState& state,
                  const std::wstring& tableName, const std::vector<IncludedColumn>& columns) {
  auto ran = [&](bool outcome) { return state.Took(outcome, rowset.FailedForLock()); };
  if (ran(rowset.Execute(ExistenceProbe(tableName)))) {
    bool added = false;
    for (const IncludedColumn* column : MissingColumns(rowset, columns)) {
      added = ran(rowset.Execute(AddColumnStatement(tableName, *column))) || added;
      if (state.Lost()) return;
    }
    if (added) EnsurePageIndexes(database, tableName);
    return;
  }
  if (state.Lost()) return;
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
  // More columns than a table of the database can have could never be stored, nor a row of
  // them: such a document is refused before any statement is written for it, since each one
  // would be as large as the whole declaration.
  if (IncludedColumnCount(table) > static_cast<std::size_t>(database.ColumnLimit()))
    return Failed(failure, ApplyFailure::kRefused);
  const std::vector<IncludedColumn> columns = IncludedColumns(table);
  if (!NamesArePlain(tableName, columns)) return Failed(failure, ApplyFailure::kRefused);

  // Taken before the first probe, so that no other writer can come between a probe and what
  // follows from it; a caller's own transaction gets the document as a savepoint.
  CTransaction transaction(database, CTransaction::Nesting::kSavepoint);
  if (!transaction.Active()) return Failed(failure, ApplyFailure::kDatabaseUnavailable);
  DocumentState state(transaction);
  CRowset rowset(database);
  MakeTableFit(database, rowset, state, tableName, columns);
  if (!state.Lost()) {
    // Made once the table is there, so that the prepared statements are compiled against it.
    const RowStatementTexts texts(tableName, columns);
    const std::unique_ptr<RowStatements> statements =
        RowStatementsFor(makeStatements, database, transaction, rowset, texts, columns);
    const RowKeys keys(table, columns);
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
