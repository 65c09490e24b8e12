/*
 * Shows one league's standings and lets a tap on the banner move to the next league. Opening and
 * stepping share one path: league_ is set first, FindTable derives the season and matchday from
 * it, the banner is painted, and Show writes the document from those three members. A step reuses
 * the viewer made by Open and only pushes a new document into it.
 */
#include "pages/overview_page.h"

#include <cstdint>
#include <string>

#include "app/favourites.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/lookups.h"
#include "league/shown_season.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/season_notes.h"
#include "pages/table_page.h"
#include "platform/html_view.h"
#include "platform/window.h"

LRESULT COverviewPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(mainWindow, lParam);
      return 0;
    default:
      return BannerPageMessage(mainWindow, viewer_, GeneralBanner(), bannerText_, message, wParam,
                               lParam);
  }
}

void COverviewPage::Open(HWND mainWindow) {
  // Only a league of 0 is replaced, so a league the user stepped to is kept when the page opens
  // again.
  if (league_ == 0) league_ = FavouriteLeague();
  FindTable();
  bannerText_ = LeagueName(ProcessDatabase(), league_);
  BannerImage& banner = GeneralBanner();
  if (!banner.HasBitmap()) {
    banner.Load(
        ImagePath(UsesHighResolutionPictures(mainWindow) ? L"head_hi.gif" : L"head_lo.gif"));
  }
  PaintBanner(mainWindow, banner, bannerText_, false);
  viewer_ = CreatePageViewer(mainWindow, banner.Height());
  // Turns on the HTML control's shrinking of content to its width. The message is posted, so it is
  // handled later, from the message loop.
  PostMessageW(viewer_, DTM_ENABLESHRINK, 0, 1);
  Show();
}

void COverviewPage::OnButtonUp(HWND mainWindow, LPARAM lParam) {
  // The coordinate is signed: a stylus dragged off the top of the window is still above the
  // banner's lower edge.
  const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  // A high word of 65531 reads as -5 and counts as a hit; with a picture 60 pixels high, 59 still
  // steps and 60 does not.
  if (y < GeneralBanner().Height()) StepLeague(mainWindow);
}

// An empty name is the only sign that the last league has been passed: with five leagues, 5 asks
// for 6, gets no name and goes to 1.
void COverviewPage::StepLeague(HWND mainWindow) {
  std::wstring name = LeagueName(ProcessDatabase(), league_ + 1);
  if (name.empty()) {
    league_ = 1;
    name = LeagueName(ProcessDatabase(), league_);
  } else {
    ++league_;
  }
  bannerText_ = name;
  // Has to follow the change of league_, or Show would combine the new league with the old season
  // and matchday.
  FindTable();
  PaintBanner(mainWindow, GeneralBanner(), bannerText_, false);
  Show();
}

void COverviewPage::FindTable() {
  season_ = StandingsSeason(ProcessDatabase(), league_);
  day_ = CurrentTableDay(ProcessDatabase(), league_, season_);
}

void COverviewPage::Show() {
  // Unlike the data pages the overview sets no background colour.
  std::wstring html = L"<html><head></head> <body link=\"005000\" alink=\"#FF0000\">";
  AppendStandingsTable(html, league_, season_, day_);
  AppendFreshnessNote(html, league_, season_);
  html += PageEnd();
  PushHtml(viewer_, html);
}
