#include "pages/goal_getters_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "data/settings.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "platform/window.h"

namespace {

constexpr int kDefaultLeague = 1;

std::wstring TextOf(const CRowset& rowset, const wchar_t* column) {
  const wchar_t* text = rowset.TextOf(column);
  return text == nullptr ? std::wstring() : std::wstring(text);
}

int IntOf(const CRowset& rowset, const wchar_t* column) {
  int value = 0;
  rowset.IntOf(column, value);
  return value;
}

std::wstring PlayerName(int player) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT name FROM players WHERE id=%d", player)) ||
      rowset.FirstRow() != S_OK) {
    return {};
  }
  return TextOf(rowset, L"name");
}

// The league label and select, or nothing when the chosen leagues cannot be read.
std::wstring LeagueSelect(int league) {
  CRowset rowset;
  if (!rowset.Execute(L"SELECT leagues.id, leagues.name FROM leagues, selectedleagues WHERE "
                      L"leagues.id=selectedleagues.league AND selectedleagues.selected=1 ORDER BY "
                      L"leagues.name ASC")) {
    return {};
  }
  std::wstring html = L"<td>" + Translate(L"League") + L"</td>";
  html += L"<td><select name=\"league\" size=\"1\">";
  for (HRESULT status = rowset.FirstRow(); status == S_OK; status = rowset.NextRow()) {
    const int id = IntOf(rowset, L"id");
    html += fmt::sprintf(id == league ? L"<option selected value=\"%d\">%s</option>"
                                      : L"<option value=\"%d\">%s</option>",
                         id, TextOf(rowset, L"name"));
  }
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
      Palette::HeaderRow, Palette::HeaderText, FontSizeHeading, Translate(L"Player"),
      Palette::HeaderText, FontSizeHeading, Translate(L"Goals"));
  int index = 0;
  for (HRESULT status = rowset.FirstRow(); status == S_OK; status = rowset.NextRow(), ++index) {
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td><font size=\"%d\">%s</font></td> <td><font size=\"%d\">%d"
        L"</font></td> </tr>",
        StripeColour(index), FontSizeNormal, PlayerName(IntOf(rowset, L"player")), FontSizeNormal,
        IntOf(rowset, L"ngoals"));
  }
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
    case WM_PAGECLOSE:
      DestroyPageViewer(viewer_);
      return 0;
    case WM_NOTIFY:
      if (const auto target = HotspotTarget(lParam)) PageManager().Navigate(*target);
      return 0;
    default:
      return DefWindowProcW(mainWindow, message, wParam, lParam);
  }
}

void CGoalGettersPage::ShowScorers(int league) {
  std::wstring html = PageStart(Palette::PageBackground);
  html += LeagueForm(league);
  html += ScorersTable(league);
  html += PageEnd();
  PushHtml(viewer_, html);
}
