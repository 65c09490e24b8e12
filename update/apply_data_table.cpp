#include "update/apply_data_table.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/database.h"
#include "data/page_indexes.h"
#include "data/sql_text.h"
#include "platform/text.h"

namespace {

// The per-row withdrawal flag; it travels in the document but is no column of the table.
constexpr std::wstring_view kInactiveColumn = L"_inactive";

struct IncludedColumn {
  std::int32_t index = 0;
  std::wstring name;
  std::wstring type;
  std::int32_t size = 0;
};

// The columns from index 0 up to the first missing index or empty name, without the flag.
// Contiguous indexes from 0 can never reach the column count, which bounds the walk.
std::vector<IncludedColumn> IncludedColumns(const CDataTable& table) {
  std::vector<IncludedColumn> columns;
  for (std::int32_t i = 0; i < table.ColumnCount(); ++i) {
    std::wstring name = table.ColumnName(i);
    if (name.empty()) break;
    if (name == kInactiveColumn) continue;
    columns.push_back({i, std::move(name), table.ColumnType(i), table.ColumnSize(i)});
  }
  return columns;
}

// Names become part of statements unquoted, so only plain identifiers may pass.
bool NamesArePlain(const std::wstring& tableName, const std::vector<IncludedColumn>& columns) {
  if (!IsPlainIdentifier(tableName)) return false;
  for (const IncludedColumn& column : columns) {
    if (!IsPlainIdentifier(column.name)) return false;
  }
  return true;
}

// An unknown type word yields no type, which makes the engine refuse the table definition.
std::wstring_view SqlType(const std::wstring& word) {
  if (word == L"integer") return L"integer";
  if (word == L"bool") return L"bit";
  if (word == L"timestamp" || word == L"date") return L"datetime";
  if (word == L"string") return L"nvarchar";
  if (word == L"float") return L"float";
  return L"";
}

std::wstring CreateStatement(const std::wstring& tableName,
                             const std::vector<IncludedColumn>& columns) {
  std::wstring sql = L"CREATE TABLE " + tableName + L" ( ";
  const wchar_t* separator = L"";
  for (const IncludedColumn& column : columns) {
    sql += separator;
    sql += column.name;
    sql += L' ';
    sql += SqlType(column.type);
    if (column.size > 0) sql += fmt::sprintf(L"(%d)", column.size);
    separator = L", ";
  }
  sql += L");";
  return sql;
}

bool IsQuotedType(const std::wstring& word) {
  return word == L"string" || word == L"timestamp" || word == L"date";
}

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// An optional minus sign, digits, and optionally a point followed by digits.
bool IsPlainNumber(std::wstring_view text) {
  if (!text.empty() && text.front() == L'-') text.remove_prefix(1);
  std::size_t at = 0;
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  if (at == 0) return false;
  if (at == text.size()) return true;
  if (text[at] != L'.') return false;
  const std::size_t fraction = ++at;
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  return at > fraction && at == text.size();
}

std::wstring Quoted(const std::wstring& text) {
  return L"'" + SqlQuoted(text) + L"'";
}

// Texts and dates are always quoted except the bare NULL; anything else passes unquoted only
// when it is a number (or NULL), so no value can reach the statement as SQL of its own.
std::wstring ValueText(const std::wstring& type, const std::wstring& value) {
  if (IsQuotedType(type)) return value == L"NULL" ? value : Quoted(value);
  if (value.empty()) return L"0";
  if (value == L"NULL" || IsPlainNumber(value)) return value;
  return Quoted(value);
}

// A document's column indexes that its rows are read by, looked up once: each row then reads
// them directly rather than finding each name among the columns again.
struct RowKeys {
  explicit RowKeys(const CDataTable& table)
      : id(table.ColumnIndex(L"id")), inactive(table.ColumnIndex(std::wstring(kInactiveColumn))) {}

  // As CDataRow::NumberOf of the column's name.
  static std::int32_t NumberAt(const CDataRow& row, std::int32_t index) {
    return index < 0 ? 0 : platform::LeadingInteger(row.ValueAt(index));
  }

  std::int32_t id;
  std::int32_t inactive;
};

// The document's statements, run inside its transaction. A statement that fails on its own
// merits fails quietly and the walk goes on; one that fails for a lock, or after which the
// engine no longer holds the transaction, loses the document: nothing run after it would be
// part of the transaction, so nothing more runs and nothing of it is kept.
class DocumentWriter {
 public:
  DocumentWriter(CTransaction& transaction, CRowset& rowset)
      : transaction_(transaction), rowset_(rowset) {}

  // Runs the statement; whether it ran.
  bool Run(const std::wstring& sql) {
    const bool ran = rowset_.Execute(sql);
    if (!ran && rowset_.FailedForLock()) lost_ = true;
    if (!transaction_.Intact()) lost_ = true;
    return ran;
  }
  bool Lost() const { return lost_; }

  CTransaction& Transaction() { return transaction_; }
  CRowset& Rowset() { return rowset_; }

 private:
  CTransaction& transaction_;
  CRowset& rowset_;
  bool lost_ = false;
};

class RowWriter {
 public:
  RowWriter(const CDataTable& table, const std::vector<IncludedColumn>& columns)
      : tableName_(table.Name()), columns_(columns), keys_(table) {
    insertHead_ = L"INSERT INTO " + tableName_ + L" (";
    const wchar_t* separator = L"";
    for (const IncludedColumn& column : columns) {
      insertHead_ += separator;
      insertHead_ += column.name;
      separator = L", ";
    }
    insertHead_ += L") VALUES (";
  }

  // Removes the stored row with the row's id, then stores the row unless it is withdrawn. When
  // the delete or the insert fails, the row's changes are undone and the stored row stays; the
  // next rows still get their turn.
  void Apply(DocumentWriter& writer, const CDataRow& row) const {
    const std::int32_t id = RowKeys::NumberAt(row, keys_.id);
    const bool found = writer.Run(fmt::sprintf(L"SELECT id FROM %s WHERE id=%d", tableName_, id)) &&
                       writer.Rowset().RowCount() > 0;
    if (writer.Lost()) return;
    const bool withdrawn = RowKeys::NumberAt(row, keys_.inactive) != 0;
    // Only a replacement has two changes that must stand or fall together.
    const bool marked = found && !withdrawn && writer.Transaction().Mark();
    bool changed = true;
    if (found) changed = writer.Run(fmt::sprintf(L"DELETE FROM %s WHERE id=%d", tableName_, id));
    if (writer.Lost() || withdrawn) return;
    changed = writer.Run(InsertStatement(row)) && changed;
    if (writer.Lost()) return;
    if (marked && !changed) writer.Transaction().RollBackToMark();
  }

 private:
  std::wstring InsertStatement(const CDataRow& row) const {
    std::wstring sql = insertHead_;
    const wchar_t* separator = L"";
    for (const IncludedColumn& column : columns_) {
      sql += separator;
      sql += ValueText(column.type, row.ValueAt(column.index));
      separator = L", ";
    }
    sql += L");";
    return sql;
  }

  const std::wstring& tableName_;
  const std::vector<IncludedColumn>& columns_;
  const RowKeys keys_;
  std::wstring insertHead_;
};

bool Failed(ApplyFailure* failure, ApplyFailure why) {
  if (failure != nullptr) *failure = why;
  return false;
}

}  // namespace

// Without the memory to apply it, the document is refused (and rolled back with its
// transaction); the process goes on.
bool ApplyDataTable(const CDataTable& table, ApplyFailure* failure) try {
  const std::wstring& tableName = table.Name();
  // A download that held no document (a server's error page, say) leaves nothing to apply.
  if (tableName.empty()) return true;
  const std::vector<IncludedColumn> columns = IncludedColumns(table);
  if (!NamesArePlain(tableName, columns)) return Failed(failure, ApplyFailure::kRefused);

  // Taken before the first probe, so that no other writer can come between a probe and what
  // follows from it; a caller's own transaction gets the document as a savepoint.
  CTransaction transaction(ProcessDatabase(), CTransaction::Nesting::kSavepoint);
  if (!transaction.Active()) return Failed(failure, ApplyFailure::kDatabaseUnavailable);
  CRowset rowset;
  DocumentWriter writer(transaction, rowset);
  // A table that exists keeps its definition; only a missing one is made from the document.
  if (!writer.Run(fmt::sprintf(L"SELECT * FROM %s WHERE id=0;", tableName)) && !writer.Lost()) {
    writer.Run(CreateStatement(tableName, columns));
    EnsurePageIndexes(ProcessDatabase(), tableName);
  }
  const RowWriter rows(table, columns);
  for (CDataRow row = table.BeginRows(); !row.AtEnd() && !writer.Lost(); row.Next())
    rows.Apply(writer, row);
  rowset.Close();
  if (writer.Lost() || !transaction.Commit()) {
    return Failed(failure, ApplyFailure::kDatabaseUnavailable);
  }
  return true;
} catch (const std::bad_alloc&) {
  return Failed(failure, ApplyFailure::kRefused);
}
