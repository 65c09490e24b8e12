#include "pages/goal_getters_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "platform/window.h"

namespace {

constexpr int kDefaultLeague = 1;

// The player's name as markup; empty when it cannot be read.
std::wstring PlayerName(int player) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT name FROM players WHERE id=%d", player)) ||
      rowset.FirstRow() != S_OK) {
    return {};
  }
  return ColumnHtml(rowset, L"name");
}

// The league label and select, or nothing when the chosen leagues cannot be read.
std::wstring LeagueSelect(int league) {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT leagues.id, leagues.name FROM leagues, selectedleagues WHERE "
                      L"leagues.id=selectedleagues.league AND selectedleagues.selected=1 ORDER BY "
                      L"leagues.name ASC")) {
    return {};
  }
  std::wstring html = L"<td>" + HtmlText(Translate(L"League")) + L"</td>";
  html += L"<td><select name=\"league\" size=\"1\">";
  rowset.ForEachRow([&] {
    const int id = ColumnInt(rowset, L"id");
    html += fmt::sprintf(id == league ? L"<option selected value=\"%d\">%s</option>"
                                      : L"<option value=\"%d\">%s</option>",
                         id, ColumnHtml(rowset, L"name"));
  });
  return html + L"</select></td>";
}

std::wstring LeagueForm(int league) {
  std::wstring html = L"<form name=\"SelectLeague\" method=\"get\" action=\"goalgetters\">";
  html += L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">";
  html += LeagueSelect(league);
  html += L"<td><input type=\"submit\" value=\"Go\"/></td>";
  html += L"</tr></table>";
  return html + L"</form>";
}

// The scorers table, or nothing when the goals cannot be counted.
std::wstring ScorersTable(int league) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT COUNT(id) AS ngoals, player FROM goals WHERE "
                                   L"league=%d GROUP BY player ORDER BY ngoals DESC",
                                   league))) {
    return {};
  }
  std::wstring html = L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td><font color=\"%s\" size=\"%d\">%s</font></td> <td><font "
      L"color=\"%s\" size=\"%d\">%s</font></td></tr>",
      Palette::HeaderRow, Palette::HeaderText, FontSizeHeading, HtmlText(Translate(L"Player")),
      Palette::HeaderText, FontSizeHeading, HtmlText(Translate(L"Goals")));
  rowset.ForEachRow([&](int index) {
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td><font size=\"%d\">%s</font></td> <td><font size=\"%d\">%d"
        L"</font></td> </tr>",
        StripeColour(index), FontSizeNormal, PlayerName(ColumnInt(rowset, L"player")),
        FontSizeNormal, ColumnInt(rowset, L"ngoals"));
  });
  return html + L"</table>";
}

}  // namespace

LRESULT CGoalGettersPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      int league = ParamInt(OpenedParams(wParam), L"league");
      if (league == 0) league = kDefaultLeague;
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowScorers(league);
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CGoalGettersPage::ShowScorers(int league) {
  std::wstring html = PageStart(Palette::PageBackground);
  html += LeagueForm(league);
  html += ScorersTable(league);
  html += PageEnd();
  PushHtml(viewer_, html);
}
