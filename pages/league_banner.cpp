#include "pages/league_banner.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "data/database.h"
#include "league/lookups.h"
#include "pages/page_window.h"

std::wstring LeaguePicturePath(HWND mainWindow, int league) {
  const wchar_t* resolution = UsesHighResolutionPictures(mainWindow) ? L"hi" : L"lo";
  return ImagePath(fmt::sprintf(L"head_league_%d_%s.gif", league, resolution));
}

HWND CLeagueBanner::Open(HWND mainWindow, int league, bool reloadPicture) {
  // Decoding is the slow part of an opening; going back and forth within one league is frequent.
  if (reloadPicture || league != league_) image_.Load(LeaguePicturePath(mainWindow, league));
  if (league != league_) text_ = LeagueName(ProcessDatabase(), league);
  league_ = league;
  PaintBanner(mainWindow, image_, text_, false);
  return CreatePageViewer(mainWindow, image_.Height());
}
