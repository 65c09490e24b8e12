// Reading a column of a rowset's current row the way the pages and lookups do: a missing or
// NULL value, or one that does not read as wanted, is the empty text or 0.
#pragma once

#include <string>

#include "data/database.h"

inline std::wstring ColumnText(const CRowset& rowset, const wchar_t* column) {
  const wchar_t* text = rowset.TextOf(column);
  return text == nullptr ? std::wstring() : std::wstring(text);
}

inline int ColumnInt(const CRowset& rowset, const wchar_t* column) {
  int value = 0;
  rowset.IntOf(column, value);
  return value;
}
