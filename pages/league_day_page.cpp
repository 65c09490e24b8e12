#include "pages/league_day_page.h"

#include "app/page_manager.h"
#include "data/database.h"
#include "league/lookups.h"
#include "pages/html.h"
#include "pages/page_window.h"

LRESULT CLeagueDayPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow, OpenedParams(wParam));
      return 0;
    default:
      return BannerPageMessage(mainWindow, viewer_, banner_.Image(), banner_.Text(), message,
                               wParam, lParam);
  }
}

int CLeagueDayPage::DefaultSeasonOf(int league) const {
  return CurrentSeason(ProcessDatabase(), league);
}

void CLeagueDayPage::Open(HWND mainWindow, const PageParams& params) {
  const int league = ParamInt(params, L"league");
  season_ = ParamInt(params, L"season");
  if (season_ == 0) season_ = DefaultSeasonOf(league);
  day_ = ParamInt(params, L"day");
  if (day_ == 0) day_ = DefaultDay(league, season_);
  viewer_ = banner_.Open(mainWindow, league, reloadPicture_);
  PushHtml(viewer_, Document());
}
