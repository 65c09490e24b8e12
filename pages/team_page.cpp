#include "pages/team_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <utility>
#include <vector>

#include "app/page_manager.h"
#include "data/database.h"
#include "league/lookups.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/label_rows.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"

namespace {

// One row per league, season and reason of the team's deductions, after the profile: "8, Premier
// League 2023/2024: Breach of the profit and sustainability rules". Nothing when it has none or
// the database keeps no deductions.
void AppendDeductionRows(std::wstring& html, int team) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT league, season, points, reason FROM deductions WHERE team=%d ORDER BY season, "
          L"league, id",
          team)))
    return;
  struct Deducted {
    int league = 0;
    int season = 0;
    std::wstring reason;
    int points = 0;
  };
  std::vector<Deducted> rows;
  rowset.ForEachRow([&] {
    Deducted row{ColumnInt(rowset, L"league"), ColumnInt(rowset, L"season"),
                 ColumnText(rowset, L"reason"), ColumnInt(rowset, L"points")};
    if (!rows.empty() && rows.back().league == row.league && rows.back().season == row.season &&
        rows.back().reason == row.reason) {
      rows.back().points += row.points;
    } else {
      rows.push_back(std::move(row));
    }
  });
  for (const Deducted& row : rows) {
    const std::wstring& reason = row.reason;
    AppendLabelRowStart(html, Palette::RowPlain, Translate(L"Points deducted"));
    html += fmt::sprintf(L"%d, %s %d/%d: %s", row.points,
                         HtmlText(LeagueName(ProcessDatabase(), row.league)), row.season - 1,
                         row.season, HtmlText(Translate(reason)));
    AppendLabelRowEnd(html);
  }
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
    AppendDeductionRows(html, team);
    html += L"</table>";
  }
  html += PageEnd();
  PushHtml(viewer_, html);
}
