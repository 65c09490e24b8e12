#include "pages/team_page.h"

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
    AppendLabelRow(html, Palette::RowPlain, Translate(L"Country"), rowset, L"countryname");
    AppendLabelRow(html, Palette::RowShaded, Translate(L"Full Name"), rowset, L"fname");
    AppendLabelRow(html, Palette::RowPlain, Translate(L"Nick Name"), rowset, L"nname");
    AppendLabelRow(html, Palette::RowShaded, Translate(L"Colors"), rowset, L"colors");
    // The blank after the number is part of the target; the stadium page reads the number as
    // a leading integer.
    AppendLabelRowStart(html, Palette::RowPlain, Translate(L"Stadium"));
    AppendLink(html, ColumnHtml(rowset, L"stadiumname"),
               L"stadium?id=" + NumberText(stadiumId) + L" ");
    AppendLabelRowEnd(html);
    AppendLabelRow(html, Palette::RowShaded, Translate(L"Phone"), rowset, L"phone");
    AppendLabelRow(html, Palette::RowPlain, Translate(L"Fax"), rowset, L"fax");
    AppendLabelRow(html, Palette::RowShaded, Translate(L"Homepage"), rowset, L"homepage");
    AppendLabelRow(html, Palette::RowPlain, Translate(L"Mail"), rowset, L"mail");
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
