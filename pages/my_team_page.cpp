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
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Today as the engine reads a date text: "Y-M-D" without leading zeros.
std::wstring Today() {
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

// Rank now, rank one matchday earlier with the climb since (signed), and the graph link, in the
// current season of the team's league.
std::wstring Summary(int team) {
  const int season = CurrentSeason(ProcessDatabase(), LeagueOfTeam(ProcessDatabase(), team));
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

std::wstring GameRow(const CRowset& rowset, int index) {
  const std::wstring result = ColumnText(rowset, L"result");
  std::wstring html = RowStart(StripeColour(index));
  html += TextCell(fmt::sprintf(L"%d.%d.", ColumnInt(rowset, L"month"), ColumnInt(rowset, L"day")),
                   AlignLeft, FontSizeNormal, Palette::CellText, 1);
  const int home = ColumnInt(rowset, L"teamh");
  html += TextCell(Link(TeamNameOf(home), fmt::sprintf(L"team?id=%d.", home)), AlignLeft,
                   FontSizeNormal, Palette::CellText, 1);
  html += TextCell(Link(result.empty() ? std::wstring(L"?") : HtmlText(result),
                        fmt::sprintf(L"game?id=%d.", ColumnInt(rowset, L"id"))),
                   AlignLeft, FontSizeNormal, Palette::CellText, 1);
  // The guest link has no full stop after the number, unlike the two before it.
  const int guest = ColumnInt(rowset, L"teamg");
  html += TextCell(Link(TeamNameOf(guest), fmt::sprintf(L"team?id=%d", guest)), AlignLeft,
                   FontSizeNormal, Palette::CellText, 1);
  return html + RowEnd();
}

// The team's games from a month back to a month ahead, or nothing when they cannot be read.
std::wstring GamesTable(int team) {
  const std::wstring today = Today();
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
          L"result, resultp FROM games WHERE date>=dateadd(month,-1,'%s') AND "
          L"date<=dateadd(month,1,'%s') AND (teamh=%d OR teamg=%d) ORDER BY date ASC",
          today, today, team, team))) {
    return {};
  }
  std::wstring html = TableStart(0, 2, L"100%");
  html += RowStart(Palette::HeaderRow);
  html +=
      TextCell(HtmlText(Translate(L"Games")), AlignCenter, FontSizeNormal, Palette::HeaderText, 4);
  html += RowEnd();
  rowset.ForEachRow([&](int index) { html += GameRow(rowset, index); });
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
  bannerText_ = TeamName(ProcessDatabase(), team_);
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
  html += Summary(team_);
  html += GamesTable(team_);
  html += PageEnd();
  PushHtml(viewer_, html);
}
