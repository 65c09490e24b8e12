#include "pages/stadium_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "platform/window.h"

namespace {

// A label row's start and its translated label, appended in place.
void AppendRowLabel(std::wstring& html, int index, const wchar_t* label) {
  html += L"<tr bgcolor=\"";
  html += StripeColour(index);
  html += L"\"> <td>";
  AppendHtmlText(html, Translate(label));
  html += L"</td> <td>";
}

void AppendTextRow(std::wstring& html, int index, const wchar_t* label, const CRowset& rowset,
                   const wchar_t* column) {
  AppendRowLabel(html, index, label);
  if (const wchar_t* text = rowset.TextOf(column)) AppendHtmlText(html, text);
  html += L"</td> </tr>";
}

// Numbers as plain decimal digits, without separators.
void AppendNumberRow(std::wstring& html, int index, const wchar_t* label, int value) {
  AppendRowLabel(html, index, label);
  AppendNumber(html, value);
  html += L"</td> </tr>";
}

}  // namespace

LRESULT CStadiumPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const int stadium = ParamInt(OpenedParams(wParam), L"id");
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowStadium(stadium);
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CStadiumPage::ShowStadium(int stadium) {
  std::wstring html = PageStart(Palette::PageBackground);
  CRowset rowset;
  // The first column is reported as "name"; the alias keeps the country's name apart.
  const bool found =
      rowset.Execute(fmt::sprintf(
          L"SELECT stadiums.name, countries.name AS countryname, city, capacity, build, website "
          L"FROM stadiums, countries WHERE countries.id=stadiums.country AND stadiums.id=%d",
          stadium)) &&
      rowset.FirstRow() == S_OK;
  if (found) {
    int capacity = 0;
    int build = 0;
    rowset.IntOf(L"capacity", capacity);
    rowset.IntOf(L"build", build);
    html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td colspan=\"2\"> <font color=\"%s\"><h2>%s</h2></font></td> "
        L"</tr>",
        Palette::HeaderRow, Palette::HeaderText, ColumnHtml(rowset, L"name"));
    AppendTextRow(html, 0, L"Country", rowset, L"countryname");
    AppendTextRow(html, 1, L"City", rowset, L"city");
    AppendNumberRow(html, 2, L"Capacity", capacity);
    AppendNumberRow(html, 3, L"Built in", build);
    AppendTextRow(html, 4, L"Homepage", rowset, L"website");
    html += L"</table>";
  }
  html += PageEnd();
  PushHtml(viewer_, html);
}
