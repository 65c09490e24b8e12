#include "pages/my_team_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/favourites.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/lookups.h"
#include "league/settings.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "pages/season_line.h"
#include "platform/clock.h"

namespace {

// Today as the engine reads a date text: "Y-M-D" without leading zeros.
std::wstring Today() {
  // On 5 March 2024 this gives "2024-3-5"; the date is the device's local one, not UTC.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return fmt::sprintf(L"%hu-%hu-%hu", now.wYear, now.wMonth, now.wDay);
}

// The team's name as markup; empty when it cannot be read.
std::wstring TeamNameOf(int team) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT name FROM teams WHERE id=%d", team)) ||
      rowset.FirstRow() != S_OK) {
    return {};
  }
  return ColumnHtml(rowset, L"name");
}

// The day the games list is centred on: today, or for a season that is not its league's present
// the team's last game of that season, so that the list shows how that season ended for it.
std::wstring GamesDay(int team, const TeamSeason& shown) {
  if (!shown.marked) return Today();
  CRowset rowset;
  DBTIMESTAMP last{};
  if (!rowset.Execute(fmt::sprintf(L"SELECT date FROM games WHERE league=%d AND season=%d AND "
                                   L"(teamh=%d OR teamg=%d) ORDER BY date DESC",
                                   shown.league, shown.season, team, team)) ||
      rowset.FirstRow() != S_OK || !rowset.TimestampOf(L"date", last)) {
    return Today();
  }
  return fmt::sprintf(L"%hd-%hu-%hu", last.year, last.month, last.day);
}

// Rank now, rank one matchday earlier with the climb since (signed), and the graph link, in the
// season shown for the team.
std::wstring Summary(int team, int season) {
  const int league = HomeLeagueOfTeam(ProcessDatabase(), team, season);
  const int matchday = CurrentTableDay(ProcessDatabase(), league, season);
  const int position = TablePosition(ProcessDatabase(), team, matchday, season);
  const int previous = TablePosition(ProcessDatabase(), team, matchday - 1, season);
  std::wstring html = fmt::sprintf(L"<p><font size=\"%d\"><b>%s: %d</b><br />", FontSizeNormal,
                                   HtmlText(Translate(L"Rank")), position);
  html += fmt::sprintf(L"%s: %d (%s: %+d)", HtmlText(Translate(L"Before")), previous,
                       HtmlText(Translate(L"Development")), previous - position);
  html += fmt::sprintf(L" <a href=\"teamgraph?id=%d\">%s</a><br />", team,
                       HtmlText(Translate(L"Graph")));
  return html + L"</font></p>";
}

// One game of the team, as data cells: its date "M.D.", the home team, the result ("?" before
// it is known) and the guest team, each linked.
void AppendGameRow(std::wstring& html, const CRowset& rowset, int index) {
  const std::wstring result = ColumnText(rowset, L"result");
  AppendRowStart(html, StripeColour(index));
  AppendDottedCell(html, ColumnInt(rowset, L"month"), ColumnInt(rowset, L"day"));
  const int home = ColumnInt(rowset, L"teamh");
  AppendDataCellStart(html);
  AppendLink(html, TeamNameOf(home), L"team?id=" + NumberText(home) + L".");
  AppendDataCellEnd(html);
  AppendDataCellStart(html);
  AppendLink(html, result.empty() ? std::wstring(L"?") : HtmlText(result),
             L"game?id=" + NumberText(ColumnInt(rowset, L"id")) + L".");
  AppendDataCellEnd(html);
  // The guest link has no full stop after the number, unlike the two before it.
  const int guest = ColumnInt(rowset, L"teamg");
  AppendDataCellStart(html);
  AppendLink(html, TeamNameOf(guest), L"team?id=" + NumberText(guest));
  AppendDataCellEnd(html);
  html += RowEnd();
}

// The team's games from a month before to a month after the day, or nothing when they cannot
// be read.
std::wstring GamesTable(int team, const std::wstring& day) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
          L"result, resultp FROM games WHERE date>=dateadd(month,-1,'%s') AND "
          L"date<=dateadd(month,1,'%s') AND (teamh=%d OR teamg=%d) ORDER BY date ASC",
          day, day, team, team))) {
    return {};
  }
  std::wstring html = TableStart(0, 2, L"100%");
  html += RowStart(Palette::HeaderRow);
  html +=
      TextCell(HtmlText(Translate(L"Games")), AlignCenter, FontSizeNormal, Palette::HeaderText, 4);
  html += RowEnd();
  // Each game's row is some 400 characters.
  html.reserve(html.size() + 512 * (rowset.RowCount() + 1));
  rowset.ForEachRow([&](int index) { AppendGameRow(html, rowset, index); });
  return html + TableEnd();
}

}  // namespace

LRESULT CMyTeamPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow);
      return 0;
    default:
      return BannerPageMessage(mainWindow, viewer_, banner_, bannerText_, message, wParam, lParam);
  }
}

void CMyTeamPage::Open(HWND mainWindow) {
  if (FavouriteTeam() == 0) {
    PageManager().Navigate(L"settings");
    return;
  }
  team_ = FavouriteTeam();
  season_ = SeasonOfTeam(ProcessDatabase(), team_);
  bannerText_ = TeamName(ProcessDatabase(), team_);
  if (season_.marked) bannerText_ += L" " + SeasonLabel(season_.season);
  if (!banner_.HasBitmap()) {
    banner_.Load(
        ImagePath(UsesHighResolutionPictures(mainWindow) ? L"head_hi.gif" : L"head_lo.gif"));
  }
  PaintBanner(mainWindow, banner_, bannerText_, false);
  viewer_ = CreatePageViewer(mainWindow, banner_.Height());
  ShowTeam();
}

void CMyTeamPage::ShowTeam() {
  std::wstring html = PageStart(Palette::PageBackground);
  html += Summary(team_, season_.season);
  html += GamesTable(team_, GamesDay(team_, season_));
  html += PageEnd();
  PushHtml(viewer_, html);
}
