#include "pages/teams_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/column_values.h"
#include "league/lookups.h"
#include "league/settings.h"
#include "pages/choice_list.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"

using namespace std::string_view_literals;

namespace {

// A team belongs to a league here when it has a standings row on this matchday.
constexpr int kMembershipDay = 1;

// The league label and select, or nothing when the leagues cannot be read.
std::wstring LeagueSelect() {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT leagues.id, leagues.name FROM leagues ORDER BY leagues.name ASC")) {
    return {};
  }
  std::wstring html = L"<td>" + HtmlText(Translate(L"League")) + L"</td>";
  html += L"<td>"sv;
  AppendChoiceList(html, L"league", rowset, std::nullopt);
  return html + L"</td>";
}

std::wstring LeagueForm() {
  std::wstring html = L"<form name=\"SelectLeagues\" method=\"get\" action=\"teams\">";
  html += L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">"sv;
  html += LeagueSelect();
  html += L"<td><input type=\"submit\" value=\"Go\"/></td>"sv;
  html += L"</tr></table>"sv;
  return html + L"</form>";
}

std::wstring TeamStatement(int league) {
  if (league == 0) {
    return L"SELECT teams.id, teams.name, teams.stadium, stadiums.name AS stadiumname FROM teams, "
           L"stadiums WHERE stadiums.id=teams.stadium ORDER BY teams.name ASC";
  }
  return fmt::sprintf(
      L"SELECT teams.id, teams.name, teams.stadium, stadiums.name AS stadiumname FROM teams, "
      L"stadiums, tables WHERE teams.id=tables.team AND tables.league=%d AND tables.season=%d AND "
      L"tables.day=%d AND stadiums.id=teams.stadium ORDER BY teams.name ASC",
      league, CurrentSeason(ProcessDatabase(), league), kMembershipDay);
}

// The teams table, or nothing when the teams cannot be read.
void AppendTeamsTable(std::wstring& html, int league) {
  CRowset rowset;
  if (!rowset.Execute(TeamStatement(league))) return;
  // Each row's markup is some 150 characters.
  html.reserve(html.size() + 256 * (rowset.RowCount() + 1));
  html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"sv;
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td><font color=\"%s\">%s</font></td> <td><font color=\"%s\">%s"
      L"</font></td></tr>",
      Palette::HeaderRow, Palette::HeaderText, HtmlText(Translate(L"Name")), Palette::HeaderText,
      HtmlText(Translate(L"Stadium")));
  rowset.ForEachRow([&](int index) {
    html += L"<tr bgcolor=\""sv;
    html += StripeColour(index);
    html += L"\"> <td><a href=\"team?id="sv;
    AppendNumber(html, ColumnInt(rowset, L"id"));
    html += L"\">"sv;
    AppendColumnHtml(html, rowset, L"name");
    html += L"</a></td> <td><a href=\"stadium?id="sv;
    AppendNumber(html, ColumnInt(rowset, L"stadium"));
    html += L"\">"sv;
    AppendColumnHtml(html, rowset, L"stadiumname");
    html += L"</a></td> </tr>"sv;
  });
  html += L"</table>"sv;
}

}  // namespace

LRESULT CTeamsPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const int league = ParamInt(OpenedParams(wParam), L"league");
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowTeams(league);
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CTeamsPage::ShowTeams(int league) {
  std::wstring html = PageStart(Palette::PageBackground);
  html += LeagueForm();
  AppendTeamsTable(html, league);
  html += PageEnd();
  PushHtml(viewer_, html);
}
