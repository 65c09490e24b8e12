/*
 * Builds one table row by appending to the caller's string, so start, value and end must be called
 * in that order, and a caller with a different kind of value writes it between the two outer
 * calls.
 */
#include "pages/label_rows.h"

#include "pages/html.h"
#include "pages/rowset_values.h"

void AppendLabelRowStart(std::wstring& html, std::wstring_view background,
                         std::wstring_view label) {
  html += L"<tr bgcolor=\"";
  html += background;
  html += L"\"> <td>";
  AppendHtmlText(html, label);
  html += L"</td> <td>";
}

void AppendLabelRowEnd(std::wstring& html) {
  html += L"</td> </tr>";
}

void AppendLabelRow(std::wstring& html, std::wstring_view background, std::wstring_view label,
                    const CRowset& rowset, const wchar_t* column) {
  AppendLabelRowStart(html, background, label);
  // A null column adds nothing, which leaves an empty value cell in a complete row.
  AppendColumnHtml(html, rowset, column);
  AppendLabelRowEnd(html);
}
