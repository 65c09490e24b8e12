#include "pages/choice_list.h"

#include "league/column_values.h"
#include "pages/html.h"
#include "pages/rowset_values.h"

void AppendChoiceList(std::wstring& html, std::wstring_view name, CRowset& rowset,
                      std::optional<int> chosen) {
  // Each option's markup is some 50 characters.
  html.reserve(html.size() + 64 * (rowset.RowCount() + 1));
  html += L"<select name=\"";
  html += name;
  html += L"\" size=\"1\">";
  rowset.ForEachRow([&] {
    const int id = ColumnInt(rowset, L"id");
    html += id == chosen ? L"<option selected value=\"" : L"<option value=\"";
    AppendNumber(html, id);
    html += L"\">";
    AppendColumnHtml(html, rowset, L"name");
    html += L"</option>";
  });
  html += L"</select>";
}
