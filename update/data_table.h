// One document of the update's tabular text format, and its parser.
//
// A document is a table name, column definitions (name, type word, size) numbered from 0, and
// rows numbered from 0, each a map from column index to value text. Both maps are ordered and
// may have gaps. The parser reads NUL-terminated bytes as ISO 8859-1 (each byte one code unit)
// and stores what it reads into the existing maps: Parse does not empty the document first, so a
// caller that reuses a document calls Reset. Names compare exactly (case-sensitive).
//
// A CDataRow is a cursor on one row; it stays valid while its document is not changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct CDataColumn {
  std::wstring name;
  std::wstring type;
  std::int32_t size = 0;

  bool operator==(const CDataColumn&) const = default;
};

class CDataTable;

class CDataRow {
 public:
  bool AtEnd() const;
  void Next();
  // The value at column index i of this row; empty when there is none (or at the end).
  std::wstring ValueAt(std::int32_t index) const;
  // The value of the lowest-indexed column with this name; empty when there is none.
  std::wstring ValueOf(const std::wstring& columnName) const;
  // ValueOf read as a leading decimal integer (white space, sign, digits; clamped to the
  // 32-bit range); 0 when none.
  std::int32_t NumberOf(const std::wstring& columnName) const;
  // The row's number in its document; -1 at the end.
  std::int32_t Number() const;

 private:
  friend class CDataTable;
  using Values = std::map<std::int32_t, std::wstring>;
  using Rows = std::map<std::int32_t, Values>;
  CDataRow(const CDataTable* table, Rows::const_iterator position)
      : table_(table), position_(position) {}

  const CDataTable* table_;
  Rows::const_iterator position_;
};

class CDataTable {
 public:
  CDataTable() = default;

  void Reset();
  // Reads the bytes up to the first NUL into this document; true when the row section was
  // reached and ended there. A failure before the name is read (no '$', nothing after it, the
  // input ending in the name) leaves the document as it was; a later one keeps what was stored.
  bool Parse(const char* bytes);

  const std::wstring& Name() const { return name_; }
  std::int32_t ColumnCount() const;
  std::int32_t RowCount() const;
  // Empty text (size 0) when there is no column i.
  std::wstring ColumnName(std::int32_t index) const;
  std::wstring ColumnType(std::int32_t index) const;
  std::int32_t ColumnSize(std::int32_t index) const;
  // The lowest index whose column has exactly this name; -1 when none.
  std::int32_t ColumnIndex(const std::wstring& name) const;
  CDataRow BeginRows() const;

  // The whole content, for callers that list it (the command-line tool).
  const std::map<std::int32_t, CDataColumn>& Columns() const { return columns_; }
  const std::map<std::int32_t, std::map<std::int32_t, std::wstring>>& Rows() const { return rows_; }

 private:
  friend class CDataRow;

  std::wstring name_;
  std::map<std::int32_t, CDataColumn> columns_;
  CDataRow::Rows rows_;
};
