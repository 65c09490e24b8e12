#include "pages/goal_getters_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <vector>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/league_seasons.h"
#include "league/settings.h"
#include "pages/choice_list.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "pages/season_line.h"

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

// One scorer, the player's name and the number of goals:
// <tr bgcolor="C"> <td><font size="1">PLAYER</font></td> <td><font size="1">GOALS</font></td> </tr>
void AppendScorerRow(std::wstring& html, const CRowset& rowset, int index) {
  html += L"<tr bgcolor=\"";
  html += StripeColour(index);
  html += L"\"> ";
  AppendFontCellStart(html, FontSizeNormal);
  html += PlayerName(ColumnInt(rowset, L"player"));
  AppendFontCellEnd(html);
  html += L" ";
  AppendFontCellStart(html, FontSizeNormal);
  AppendNumber(html, ColumnInt(rowset, L"ngoals"));
  AppendFontCellEnd(html);
  html += L" </tr>";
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
  html += L"<td>";
  AppendChoiceList(html, L"league", rowset, league);
  return html + L"</td>";
}

std::wstring LeagueForm(int league) {
  std::wstring html = L"<form name=\"SelectLeague\" method=\"get\" action=\"goalgetters\">";
  html += L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">";
  html += LeagueSelect(league);
  html += L"<td><input type=\"submit\" value=\"Go\"/></td>";
  html += L"</tr></table>";
  return html + L"</form>";
}

// The count of the scorers' goals: of the season's games when the league has several seasons,
// otherwise of every goal of the league, as a league of one season has always been counted
// (goals whose game is unknown included).
std::wstring ScorersStatement(int league, int season, bool severalSeasons) {
  if (!severalSeasons) {
    return fmt::sprintf(
        L"SELECT COUNT(id) AS ngoals, player FROM goals WHERE league=%d GROUP BY "
        L"player ORDER BY ngoals DESC",
        league);
  }
  return fmt::sprintf(
      L"SELECT COUNT(id) AS ngoals, player FROM goals WHERE league=%d AND game IN "
      L"(SELECT id FROM games WHERE league=%d AND season=%d) GROUP BY player "
      L"ORDER BY ngoals DESC",
      league, league, season);
}

// The scorers table, or nothing when the goals cannot be counted.
std::wstring ScorersTable(const std::wstring& statement) {
  CRowset rowset;
  if (!rowset.Execute(statement)) return {};
  std::wstring html = L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td><font color=\"%s\" size=\"%d\">%s</font></td> <td><font "
      L"color=\"%s\" size=\"%d\">%s</font></td></tr>",
      Palette::HeaderRow, Palette::HeaderText, FontSizeHeading, HtmlText(Translate(L"Player")),
      Palette::HeaderText, FontSizeHeading, HtmlText(Translate(L"Goals")));
  // Each scorer's row is some 120 characters.
  html.reserve(html.size() + 128 * (rowset.RowCount() + 1));
  rowset.ForEachRow([&](int index) { AppendScorerRow(html, rowset, index); });
  return html + L"</table>";
}

}  // namespace

LRESULT CGoalGettersPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN: {
      const PageParams& params = OpenedParams(wParam);
      int league = ParamInt(params, L"league");
      if (league == 0) league = kDefaultLeague;
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowScorers(league, ParamInt(params, L"season"));
      return 0;
    }
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CGoalGettersPage::ShowScorers(int league, int season) {
  const std::vector<ListedSeason> seasons = LeagueSeasons(ProcessDatabase(), league);
  if (season == 0) season = CurrentSeasonOf(seasons);
  const bool severalSeasons = seasons.size() > 1;
  std::wstring html = PageStart(Palette::PageBackground);
  html += LeagueForm(league);
  html += ScorersTable(ScorersStatement(league, season, severalSeasons));
  if (severalSeasons) html += SeasonLine(L"goalgetters", league, season, seasons);
  html += PageEnd();
  PushHtml(viewer_, html);
}
