// One document of the update's tabular text format, and its parser.
//
// A document is a table name, column definitions (name, type word, size) numbered from 0, and
// rows numbered from 0, each a map from column index to value text. Both maps are ordered and
// may have gaps. The parser reads NUL-terminated bytes as ISO 8859-1 (each byte one code unit)
// and stores what it reads into the existing maps: Parse does not empty the document first, so a
// caller that reuses a document calls Reset. Names compare exactly (case-sensitive).
//
// A parsed document costs little more than its bytes: the value bytes are kept once, in one
// block, with a 4-byte end per value and 8 bytes per row, and the column definitions' names and
// type words in another, with 20 bytes per definition; texts are widened when asked for.
// Running out of memory while parsing fails the parse and empties the document (OutOfMemory
// tells it), it never ends the process.
//
// A CDataRow is a cursor on one row; it stays valid while its document is not changed.
//
// Parse reads whatever the bytes hold, as far as they go. What arrives over the wire is read
// with ParseWhole instead, which takes only a whole document: all of the bytes, none of them
// NUL, the last one the '$' that closes the document, so a document cut anywhere, even right
// after a row, is never taken for a shorter one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
  // How many values the row holds: they sit at the indexes 0 to ValueCount() - 1 (0 at the end).
  std::int32_t ValueCount() const;

 private:
  friend class CDataTable;
  CDataRow(const CDataTable* table, std::size_t position) : table_(table), position_(position) {}

  const CDataTable* table_;
  std::size_t position_;
};

using CDataRowMap = std::map<std::int32_t, std::map<std::int32_t, std::wstring>>;

class CDataTable {
 public:
  CDataTable() = default;

  void Reset();
  // Reads the bytes up to the first NUL into this document; true when the row section was
  // reached and ended there. A failure before the name is read (no '$', nothing after it, the
  // input ending in the name) leaves the document as it was; a later one keeps what was stored.
  // Without the memory for it the parse fails and leaves the document empty.
  bool Parse(const char* bytes);
  // Whether the bytes are one whole document: not empty, no NUL among them, and the last one
  // the closing '$'.
  static bool IsWhole(std::string_view bytes);
  // Parse of bytes that are one whole document (IsWhole); false, with the document as it was,
  // for any others. The byte after the last must be readable and NUL, as the download buffer
  // keeps it.
  bool ParseWhole(std::string_view bytes);
  // Whether the latest Parse failed for want of memory.
  bool OutOfMemory() const { return outOfMemory_; }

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

  // The whole content, for callers that list it (the command-line tool); both are copies made
  // on each call.
  std::map<std::int32_t, CDataColumn> Columns() const;
  CDataRowMap Rows() const;

  // The stored column definitions, in ascending index: each one's name and type word sit one
  // after the other in text, the name ending at nameEnd and the type at typeEnd. fields says
  // which of name, type and size (bits 0, 1, 2) the parse that made it stored.
  struct ColumnEntry {
    std::int32_t index;
    std::int32_t size;
    std::uint32_t nameEnd;
    std::uint32_t typeEnd;
    std::uint8_t fields;
  };
  struct ColumnStore {
    std::vector<ColumnEntry> columns;
    std::string text;
  };

  // The stored rows: each row's values sit at the indexes 0, 1, 2 ... (the parser stores them
  // one after another), so a row is its number and the position of its first value, and a value
  // is where its bytes end in text.
  struct RowEntry {
    std::int32_t number;
    std::uint32_t firstValue;
  };
  struct RowStore {
    std::vector<RowEntry> rows;
    std::vector<std::uint32_t> valueEnds;
    std::string text;
  };

 private:
  friend class CDataRow;

  // The values of row position as [first, end) positions in valueEnds.
  std::size_t FirstValue(std::size_t position) const;
  std::size_t EndValue(std::size_t position) const;
  std::wstring Value(std::size_t value) const;
  bool ParseInto(const char* bytes);
  // The definition of column index, or null.
  const ColumnEntry* FindColumn(std::int32_t index) const;
  std::string_view NameBytes(std::size_t position) const;
  std::string_view TypeBytes(std::size_t position) const;

  std::wstring name_;
  ColumnStore columns_;
  RowStore store_;
  bool outOfMemory_ = false;
};
