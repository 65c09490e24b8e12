// The statements that applying a document runs, as texts: the table's definition made from
// the document's column declarations, and per row the id probe, the delete and the insert with
// the row's values written in. Both ways of applying a document use them: the one that runs
// them as they are, and the prepared one, which reports them to the database's observer in
// their place, so a trace shows the same texts whichever way ran.
//
// How a value is written follows from its column's type word alone (ValueLiteral): texts and
// dates go between apostrophes (the bare NULL aside), every other value passes unquoted only
// when it is a plain number or NULL, so no value can reach a statement as SQL of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/data_table.h"

// The per-row withdrawal flag; it travels in the document but is no column of the table.
inline constexpr std::wstring_view kInactiveColumn = L"_inactive";

struct IncludedColumn {
  std::int32_t index = 0;
  std::wstring name;
  std::wstring type;
  std::int32_t size = 0;
};

// The columns from index 0 up to the first missing index or empty name, without the flag.
std::vector<IncludedColumn> IncludedColumns(const CDataTable& table);
// How many there are, counted without copying them.
std::size_t IncludedColumnCount(const CDataTable& table);

// Whether the table's name and every included column's name may stand in a statement unquoted.
bool NamesArePlain(const std::wstring& tableName, const std::vector<IncludedColumn>& columns);

// What a value becomes in a statement's text.
enum class LiteralKind {
  kNull,    // the bare NULL
  kText,    // a text between apostrophes
  kNumber,  // a plain number, unquoted
  kZero,    // an empty value of a column that is neither text nor date: 0
};
LiteralKind ValueLiteral(const std::wstring& type, const std::wstring& value);

// The leading decimal integer of a text (white space, a sign, digits) as CDataRow::NumberOf
// reads it, 0 when there are no digits; nullopt when the digits lie outside the 32-bit range,
// where NumberOf would clamp them to its ends.
std::optional<std::int32_t> LeadingInt32(std::wstring_view text);

// The row's id and whether it is withdrawn, read from the columns the document names so.
class RowKeys {
 public:
  explicit RowKeys(const CDataTable& table, const std::vector<IncludedColumn>& columns);
  // nullopt when the id lies outside the 32-bit range: clamped, it would be another row's.
  std::optional<std::int32_t> Id(const CDataRow& row) const;
  bool Withdrawn(const CDataRow& row) const;
  // Whether every value of an integer column that is a whole number lies in the 32-bit range
  // of the column; a row with one that does not is refused whole, as its insert would be.
  bool NumbersFit(const CDataRow& row) const;

 private:
  std::int32_t id_;
  std::int32_t inactive_;
  std::vector<std::int32_t> integers_;  // the indexes of the included integer columns
};

std::wstring ExistenceProbe(const std::wstring& tableName);
std::wstring CreateStatement(const std::wstring& tableName,
                             const std::vector<IncludedColumn>& columns);
// Adds a column the stored table lacks, declared as the table's definition would declare it:
// "ALTER TABLE name ADD column type(size)". The stored rows hold no value in it.
std::wstring AddColumnStatement(const std::wstring& tableName, const IncludedColumn& column);

// A document's row statements as texts.
class RowStatementTexts {
 public:
  RowStatementTexts(const std::wstring& tableName, const std::vector<IncludedColumn>& columns);

  std::wstring Probe(std::int32_t id) const;
  std::wstring Delete(std::int32_t id) const;
  std::wstring Insert(const CDataRow& row) const;
  // The same statements with places (?) for the id and for each value, in the columns' order.
  std::wstring ProbeWithPlace() const;
  std::wstring DeleteWithPlace() const;
  std::wstring InsertWithPlaces() const;

 private:
  const std::wstring& tableName_;
  const std::vector<IncludedColumn>& columns_;
  std::wstring insertHead_;
};
