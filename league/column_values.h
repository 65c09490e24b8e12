// Reading a column of a rowset's current row the way the pages and lookups do: a missing or
// NULL value, or one that does not read as wanted, is the empty text or 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/database.h"

inline std::wstring ColumnText(const CRowset& rowset, const wchar_t* column) {
  const std::optional<std::wstring_view> text = rowset.TextViewOf(column);
  return text ? std::wstring(*text) : std::wstring();
}

inline int ColumnInt(const CRowset& rowset, const wchar_t* column) {
  int value = 0;
  rowset.IntOf(column, value);
  return value;
}
