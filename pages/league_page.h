// The page "league": one matchday of one league at a glance, below the league's banner: the
// games of the matchday with their results, the first five places of the standings after it,
// links to the full games list and the full table, and the line of links to every matchday of
// the season. It reads "league" (0 stays 0), "season" (0: CurrentSeason) and "day" (0: the
// league's current matchday by today's date) as leading integers. The banner picture is
// decoded again at every opening; its title is looked up only when the league differs from the
// one of the opening before. Every followed link is navigated to unchanged.
#pragma once

#include <string>

#include "app/page_address.h"
#include "pages/league_banner.h"
#include "platform/win_types.h"

class CLeaguePage {
 public:
  CLeaguePage() = default;
  CLeaguePage(const CLeaguePage&) = delete;
  CLeaguePage& operator=(const CLeaguePage&) = delete;

  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  const std::wstring& BannerText() const { return banner_.Text(); }
  const BannerImage& Banner() const { return banner_.Image(); }

 private:
  void Open(HWND mainWindow, const PageParams& params);
  void Show();

  HWND viewer_ = nullptr;
  CLeagueBanner banner_;
  int season_ = 0;
  int day_ = 0;
};
