// The page "myteam": the favourite team's current standings position, the position one
// matchday earlier with the change between them, a link to its position graph, and its games
// from one month before to one month after today, oldest first. The season is the one its
// league's pages show (see SeasonOfTeam); a team that does not play in it is shown in the last
// season it played, its years after the name in the banner ("FC Example 2025/26"), and its games
// around its last game of that season.
//
// With no favourite team the page hands over to "settings", where one is chosen, and shows
// nothing itself: no banner, no viewer. Otherwise it shows a banner with the general head
// picture (its own copy, decoded at the first opening that finds none loaded) titled with the
// team's name, renewed at every opening, and the viewer below the picture. Every followed link
// is navigated to unchanged.
#pragma once

#include <string>

#include "app/banner_image.h"
#include "league/shown_season.h"
#include "platform/win_types.h"

class CMyTeamPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  const std::wstring& BannerText() const { return bannerText_; }
  const BannerImage& Banner() const { return banner_; }

 private:
  void Open(HWND mainWindow);
  void ShowTeam();

  HWND viewer_ = nullptr;
  int team_ = 0;
  TeamSeason season_;
  BannerImage banner_;
  std::wstring bannerText_;
};
