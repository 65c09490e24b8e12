#include "pages/stadiums_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>

#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/choice_list.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"

using namespace std::string_view_literals;

namespace {

// The label and select element of the country form; empty when the countries cannot be read.
std::wstring CountryChoice(int country) {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT id, name FROM countries ORDER BY name ASC")) return {};
  std::wstring html = L"<td>" + HtmlText(Translate(L"Country")) + L"</td>";
  html += L"<td>"sv;
  AppendChoiceList(html, L"country", rowset, country);
  html += L"</td>"sv;
  return html;
}

// The heading and one striped row per stadium; nothing when the list cannot be read.
void AppendStadiumList(std::wstring& html, int country) {
  CRowset rowset;
  const std::wstring sql =
      country != 0
          ? fmt::sprintf(L"SELECT id, name, city FROM stadiums WHERE country=%d ORDER BY name ASC",
                         country)
          : std::wstring(L"SELECT id, name, city FROM stadiums ORDER BY name ASC");
  if (!rowset.Execute(sql)) return;
  // Each row's markup is some 120 characters.
  html.reserve(html.size() + 256 * (rowset.RowCount() + 1));
  html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"sv;
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td><font color=\"%s\">%s</font></td> <td><font "
      L"color=\"%s\">%s</font></td></tr>",
      Palette::HeaderRow, Palette::HeaderText, HtmlText(Translate(L"Name")), Palette::HeaderText,
      HtmlText(Translate(L"City")));
  rowset.ForEachRow([&](int index) {
    int id = 0;
    rowset.IntOf(L"id", id);
    html += L"<tr bgcolor=\""sv;
    html += StripeColour(index);
    html += L"\"> <td><a href=\"stadium?id="sv;
    AppendNumber(html, id);
    html += L"\">"sv;
    AppendColumnHtml(html, rowset, L"name");
    html += L"</a></td> <td>"sv;
    AppendColumnHtml(html, rowset, L"city");
    html += L"</td> </tr>"sv;
  });
  html += L"</table>"sv;
}

}  // namespace

LRESULT CStadiumsPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const int country = ParamInt(OpenedParams(wParam), L"country");
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowStadiums(country);
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CStadiumsPage::ShowStadiums(int country) {
  std::wstring html = PageStart(Palette::PageBackground);
  html += L"<form name=\"SelectLeagues\" method=\"get\" action=\"stadiums\">"sv;
  html += L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">"sv;
  html += CountryChoice(country);
  html += L"<td><input type=\"submit\" value=\"Go\"/></td>"sv;
  html += L"</tr></table>"sv;
  html += L"</form>"sv;
  AppendStadiumList(html, country);
  html += PageEnd();
  PushHtml(viewer_, html);
}
