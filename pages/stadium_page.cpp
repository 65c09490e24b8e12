/*
 * Answers the opening of the page by reading the stadium's id from the address, creating the
 * viewer and pushing one finished HTML document into it. The document grows in a single string
 * from one joined query, its rows in a fixed order. Afterwards the page keeps only the viewer's
 * handle, and other messages go to the handling shared by viewer pages.
 */
#include "pages/stadium_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/label_rows.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"

namespace {

// Numbers as plain decimal digits, without separators.
void AppendNumberRow(std::wstring& html, int index, std::wstring_view label, int value) {
  AppendLabelRowStart(html, StripeColour(index), label);
  AppendNumber(html, value);
  AppendLabelRowEnd(html);
}

}  // namespace

LRESULT CStadiumPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const int stadium = ParamInt(OpenedParams(wParam), L"id");
      // The viewer has to exist before ShowStadium runs, because that method ends by pushing its
      // document into viewer_.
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
  // The join yields no row when the stadium's country id matches nothing in countries, so that
  // case looks the same as an unknown id. FirstRow is reached only once Execute has succeeded.
  CRowset rowset;
  // The first column is reported as "name"; the alias keeps the country's name apart.
  const bool found =
      rowset.Execute(fmt::sprintf(
          L"SELECT stadiums.name, countries.name AS countryname, city, capacity, build, website "
          L"FROM stadiums, countries WHERE countries.id=stadiums.country AND stadiums.id=%d",
          stadium)) &&
      rowset.FirstRow() == S_OK;
  if (found) {
    // Both start at 0 so that the number rows below never print an unset value.
    int capacity = 0;
    int build = 0;
    rowset.IntOf(L"capacity", capacity);
    rowset.IntOf(L"build", build);
    html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td colspan=\"2\"> <font color=\"%s\"><h2>%s</h2></font></td> "
        L"</tr>",
        Palette::HeaderRow, Palette::HeaderText, ColumnHtml(rowset, L"name"));
    // The stripe numbers 0 to 4 are written by hand; a row put in between means renumbering those
    // after it, or two neighbours share a stripe.
    AppendLabelRow(html, StripeColour(0), Translate(L"Country"), rowset, L"countryname");
    AppendLabelRow(html, StripeColour(1), Translate(L"City"), rowset, L"city");
    AppendNumberRow(html, 2, Translate(L"Capacity"), capacity);
    AppendNumberRow(html, 3, Translate(L"Built in"), build);
    AppendLabelRow(html, StripeColour(4), Translate(L"Homepage"), rowset, L"website");
    html += L"</table>";
  }
  html += PageEnd();
  PushHtml(viewer_, html);
}
