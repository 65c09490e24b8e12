// The label rows of the profile pages (a team's, a stadium's), appended in place:
//   <tr bgcolor="BACKGROUND"> <td>LABEL</td> <td>VALUE</td> </tr>
// with the label, which the caller has translated, as markup. A row is its start, the value, and
// its end; AppendLabelRow writes a whole row whose value is a text column of the rowset's
// current row.
#pragma once

#include <string>
#include <string_view>

#include "data/database.h"

// The row up to its value: the background, the label's cell and the value's cell opened.
void AppendLabelRowStart(std::wstring& html, std::wstring_view background, std::wstring_view label);
// The value's cell and the row closed.
void AppendLabelRowEnd(std::wstring& html);
void AppendLabelRow(std::wstring& html, std::wstring_view background, std::wstring_view label,
                    const CRowset& rowset, const wchar_t* column);
