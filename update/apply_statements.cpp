#include "update/apply_statements.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include <climits>
#include <cstdint>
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

// A column as a table's definition declares it.
void AppendDefinition(std::wstring& sql, const IncludedColumn& column) {
  sql += column.name;
  sql += L' ';
  sql += SqlType(column.type);
  if (column.size > 0) sql += fmt::sprintf(L"(%d)", column.size);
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

std::size_t IncludedColumnCount(const CDataTable& table) {
  std::size_t count = 0;
  for (std::int32_t i = 0; i < table.ColumnCount(); ++i) {
    const std::wstring name = table.ColumnName(i);
    if (name.empty()) break;
    if (name != kInactiveColumn) ++count;
  }
  return count;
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

std::optional<std::int32_t> LeadingInt32(std::wstring_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r')))
    ++at;
  const bool negative = at < text.size() && text[at] == L'-';
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) ++at;
  // The magnitude grows in a wider type and is judged as soon as it passes the range, so no
  // number of digits can overflow it.
  constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    magnitude = magnitude * 10 + (text[at] - L'0');
    if (magnitude > kLimit) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The indexes are looked up once: each row then reads them directly rather than finding each
// name among the columns again.
RowKeys::RowKeys(const CDataTable& table, const std::vector<IncludedColumn>& columns)
    : id_(table.ColumnIndex(L"id")), inactive_(table.ColumnIndex(std::wstring(kInactiveColumn))) {
  for (const IncludedColumn& column : columns) {
    if (column.type == L"integer") integers_.push_back(column.index);
  }
}

std::optional<std::int32_t> RowKeys::Id(const CDataRow& row) const {
  if (id_ < 0) return 0;
  return LeadingInt32(row.ValueAt(id_));
}

bool RowKeys::Withdrawn(const CDataRow& row) const {
  return inactive_ >= 0 && platform::LeadingInteger(row.ValueAt(inactive_)) != 0;
}

// Only values written unquoted as whole numbers are judged: any other value reaches the
// engine, which refuses what its column cannot hold.
bool RowKeys::NumbersFit(const CDataRow& row) const {
  for (const std::int32_t index : integers_) {
    const std::wstring value = row.ValueAt(index);
    if (ValueLiteral(L"integer", value) != LiteralKind::kNumber) continue;
    if (value.find(L'.') != std::wstring::npos) continue;
    if (!LeadingInt32(value)) return false;
  }
  return true;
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
    AppendDefinition(sql, column);
    separator = L", ";
  }
  sql += L");";
  return sql;
}

std::wstring AddColumnStatement(const std::wstring& tableName, const IncludedColumn& column) {
  std::wstring sql = L"ALTER TABLE " + tableName + L" ADD ";
  AppendDefinition(sql, column);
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
