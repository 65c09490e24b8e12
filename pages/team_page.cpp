#include "pages/team_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_manager.h"
#include "data/database.h"
#include "data/settings.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "platform/window.h"

namespace {

// One label row of the profile: the translated label and the value as stored.
std::wstring LabelRow(const wchar_t* background, const wchar_t* label, const std::wstring& value) {
  return fmt::sprintf(L"<tr bgcolor=\"%s\"> <td>%s</td> <td>%s</td> </tr>", background,
                      HtmlText(Translate(label)), value);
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
    html += LabelRow(Palette::RowPlain, L"Country", ColumnHtml(rowset, L"countryname"));
    html += LabelRow(Palette::RowShaded, L"Full Name", ColumnHtml(rowset, L"fname"));
    html += LabelRow(Palette::RowPlain, L"Nick Name", ColumnHtml(rowset, L"nname"));
    html += LabelRow(Palette::RowShaded, L"Colors", ColumnHtml(rowset, L"colors"));
    // The blank after the number is part of the target; the stadium page reads the number as
    // a leading integer.
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td>%s</td> <td><a href=\"stadium?id=%d \">%s</a></td> </tr>",
        Palette::RowPlain, HtmlText(Translate(L"Stadium")), stadiumId,
        ColumnHtml(rowset, L"stadiumname"));
    html += LabelRow(Palette::RowShaded, L"Phone", ColumnHtml(rowset, L"phone"));
    html += LabelRow(Palette::RowPlain, L"Fax", ColumnHtml(rowset, L"fax"));
    html += LabelRow(Palette::RowShaded, L"Homepage", ColumnHtml(rowset, L"homepage"));
    html += LabelRow(Palette::RowPlain, L"Mail", ColumnHtml(rowset, L"mail"));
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
