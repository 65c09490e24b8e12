// Reading a column of the current row the way every page does (see league/column_values.h), and
// as it goes into a document.
#pragma once

#include <string>

#include "data/database.h"
#include "league/column_values.h"
#include "pages/html.h"

// A text column as it goes into a document (see HtmlText).
inline std::wstring ColumnHtml(const CRowset& rowset, const wchar_t* column) {
  const wchar_t* text = rowset.TextOf(column);
  return text == nullptr ? std::wstring() : HtmlText(text);
}

// The same, appended in place onto the end of a document.
inline void AppendColumnHtml(std::wstring& html, const CRowset& rowset, const wchar_t* column) {
  if (const wchar_t* text = rowset.TextOf(column)) AppendHtmlText(html, text);
}
