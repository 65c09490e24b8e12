#include "pages/team_page.h"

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

// One label row of the profile: the translated label and the column's value as markup,
// appended in place.
void AppendLabelRow(std::wstring& html, const wchar_t* background, const wchar_t* label,
                    const CRowset& rowset, const wchar_t* column) {
  html += L"<tr bgcolor=\"";
  html += background;
  html += L"\"> <td>";
  AppendHtmlText(html, Translate(label));
  html += L"</td> <td>";
  if (const wchar_t* text = rowset.TextOf(column)) AppendHtmlText(html, text);
  html += L"</td> </tr>";
}

}  // namespace

LRESULT CTeamPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const int team = ParamInt(OpenedParams(wParam), L"id");
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowTeam(team);
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CTeamPage::ShowTeam(int team) {
  std::wstring html = PageStart(Palette::PageBackground);
  // The whole profile is some 2,000 characters.
  html.reserve(4096);
  CRowset rowset;
  const bool found =
      rowset.Execute(fmt::sprintf(
          L"SELECT teams.name, countries.name AS countryname, fname, nname, founded, colors, "
          L"members, teams.stadium AS stadiumid, stadiums.name AS stadiumname, phone, fax, "
          L"homepage, mail FROM teams, countries, stadiums WHERE countries.id=teams.country AND "
          L"stadiums.id=teams.stadium AND teams.id=%d",
          team)) &&
      rowset.FirstRow() == S_OK;
  if (found) {
    int stadiumId = 0;
    rowset.IntOf(L"stadiumid", stadiumId);
    html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td colspan=\"2\"> <font color=\"%s\"><h2>%s</h2></font> </td> "
        L"</tr>",
        Palette::HeaderRow, Palette::HeaderText, ColumnHtml(rowset, L"name"));
    AppendLabelRow(html, Palette::RowPlain, L"Country", rowset, L"countryname");
    AppendLabelRow(html, Palette::RowShaded, L"Full Name", rowset, L"fname");
    AppendLabelRow(html, Palette::RowPlain, L"Nick Name", rowset, L"nname");
    AppendLabelRow(html, Palette::RowShaded, L"Colors", rowset, L"colors");
    // The blank after the number is part of the target; the stadium page reads the number as
    // a leading integer.
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td>%s</td> <td><a href=\"stadium?id=%d \">%s</a></td> </tr>",
        Palette::RowPlain, HtmlText(Translate(L"Stadium")), stadiumId,
        ColumnHtml(rowset, L"stadiumname"));
    AppendLabelRow(html, Palette::RowShaded, L"Phone", rowset, L"phone");
    AppendLabelRow(html, Palette::RowPlain, L"Fax", rowset, L"fax");
    AppendLabelRow(html, Palette::RowShaded, L"Homepage", rowset, L"homepage");
    AppendLabelRow(html, Palette::RowPlain, L"Mail", rowset, L"mail");
    // The graph is linked with the identifier the page was opened with.
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td></td> <td align=\"right\"><a href=\"teamgraph?id=%d\">%s</a>"
        L"</td> </tr>",
        Palette::RowShaded, team, HtmlText(Translate(L"Graph")));
    html += L"</table>";
  }
  html += PageEnd();
  PushHtml(viewer_, html);
}
