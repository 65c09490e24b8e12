/*
 * Builds a select element by appending to the caller's string, one option for each row.
 */
#include "pages/choice_list.h"

#include <string_view>

#include "league/column_values.h"
#include "pages/html.h"
#include "pages/rowset_values.h"

using namespace std::string_view_literals;

// name is written as it stands, so it must already be valid inside a quoted attribute.
void AppendChoiceList(std::wstring& html, std::wstring_view name, CRowset& rowset,
                      std::optional<int> chosen) {
  // Each option's markup is some 50 characters.
  html.reserve(html.size() + 64 * (rowset.RowCount() + 1));
  html += L"<select name=\""sv;
  html += name;
  html += L"\" size=\"1\">"sv;
  rowset.ForEachRow([&] {
    const int id = ColumnInt(rowset, L"id");
    // An empty chosen compares unequal to every id, so no option is marked.
    html += id == chosen ? L"<option selected value=\""sv : L"<option value=\""sv;
    AppendNumber(html, id);
    html += L"\">"sv;
    AppendColumnHtml(html, rowset, L"name");
    html += L"</option>"sv;
  });
  html += L"</select>"sv;
}
