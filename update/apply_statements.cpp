#include "update/apply_statements.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include <utility>

#include "data/sql_text.h"
#include "platform/text.h"

namespace {

// An unknown type word yields no type, which makes the engine refuse the table definition.
std::wstring_view SqlType(const std::wstring& word) {
  if (word == L"integer") return L"integer";
  if (word == L"bool") return L"bit";
  if (word == L"timestamp" || word == L"date") return L"datetime";
  if (word == L"string") return L"nvarchar";
  if (word == L"float") return L"float";
  return L"";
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

std::wstring ValueText(const std::wstring& type, const std::wstring& value) {
  switch (ValueLiteral(type, value)) {
    case LiteralKind::kNull:
    case LiteralKind::kNumber:
      return value;
    case LiteralKind::kZero:
      return L"0";
    case LiteralKind::kText:
      break;
  }
  return L"'" + SqlQuoted(value) + L"'";
}

}  // namespace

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

bool NamesArePlain(const std::wstring& tableName, const std::vector<IncludedColumn>& columns) {
  if (!IsPlainIdentifier(tableName)) return false;
  for (const IncludedColumn& column : columns) {
    if (!IsPlainIdentifier(column.name)) return false;
  }
  return true;
}

LiteralKind ValueLiteral(const std::wstring& type, const std::wstring& value) {
  if (IsQuotedType(type)) return value == L"NULL" ? LiteralKind::kNull : LiteralKind::kText;
  if (value.empty()) return LiteralKind::kZero;
  if (value == L"NULL") return LiteralKind::kNull;
  return IsPlainNumber(value) ? LiteralKind::kNumber : LiteralKind::kText;
}

// The indexes are looked up once: each row then reads them directly rather than finding each
// name among the columns again.
RowKeys::RowKeys(const CDataTable& table)
    : id_(table.ColumnIndex(L"id")), inactive_(table.ColumnIndex(std::wstring(kInactiveColumn))) {}

std::int32_t RowKeys::NumberAt(const CDataRow& row, std::int32_t index) {
  return index < 0 ? 0 : platform::LeadingInteger(row.ValueAt(index));
}

std::wstring ExistenceProbe(const std::wstring& tableName) {
  return fmt::sprintf(L"SELECT * FROM %s WHERE id=0;", tableName);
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

RowStatementTexts::RowStatementTexts(const std::wstring& tableName,
                                     const std::vector<IncludedColumn>& columns)
    : tableName_(tableName), columns_(columns) {
  insertHead_ = L"INSERT INTO " + tableName_ + L" (";
  const wchar_t* separator = L"";
  for (const IncludedColumn& column : columns) {
    insertHead_ += separator;
    insertHead_ += column.name;
    separator = L", ";
  }
  insertHead_ += L") VALUES (";
}

std::wstring RowStatementTexts::Probe(std::int32_t id) const {
  return fmt::sprintf(L"SELECT id FROM %s WHERE id=%d", tableName_, id);
}

std::wstring RowStatementTexts::Delete(std::int32_t id) const {
  return fmt::sprintf(L"DELETE FROM %s WHERE id=%d", tableName_, id);
}

std::wstring RowStatementTexts::Insert(const CDataRow& row) const {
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

std::wstring RowStatementTexts::ProbeWithPlace() const {
  return L"SELECT id FROM " + tableName_ + L" WHERE id=?1";
}

std::wstring RowStatementTexts::DeleteWithPlace() const {
  return L"DELETE FROM " + tableName_ + L" WHERE id=?1";
}

std::wstring RowStatementTexts::InsertWithPlaces() const {
  std::wstring sql = insertHead_;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    sql += i == 0 ? L"?" : L", ?";
  sql += L");";
  return sql;
}
