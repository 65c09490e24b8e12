// Reading a column of the current row the way every page does (see league/column_values.h), and
// as it goes into a document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/database.h"
#include "league/column_values.h"
#include "pages/html.h"

// A text column as it goes into a document (see HtmlText).
inline std::wstring ColumnHtml(const CRowset& rowset, const wchar_t* column) {
  const std::optional<std::wstring_view> text = rowset.TextViewOf(column);
  return text ? HtmlText(*text) : std::wstring();
}

// The same, appended in place onto the end of a document.
inline void AppendColumnHtml(std::wstring& html, const CRowset& rowset, const wchar_t* column) {
  if (const std::optional<std::wstring_view> text = rowset.TextViewOf(column))
    AppendHtmlText(html, *text);
}
