// The page "main", shown first after start-up: the current standings of one league below the
// general banner, titled with the league's name. It takes no parameters. The league is the
// favourite league at the first opening (while it is 0) and then whatever the user stepped to:
// lifting the stylus on the banner picture steps to the next league, and back to league 1 after
// the last (leagues are taken to be numbered from 1 without gaps). The league survives closing
// the page for the whole run; the league's current season, the matchday (the one with the current
// standings table) and the title are looked up again at every opening and every step. The general
// picture is decoded only while its holder has none. Every followed link is navigated to unchanged.
#pragma once

#include <string>

#include "app/banner_image.h"
#include "platform/win_types.h"

class COverviewPage {
 public:
  COverviewPage() = default;
  COverviewPage(const COverviewPage&) = delete;
  COverviewPage& operator=(const COverviewPage&) = delete;

  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  const std::wstring& BannerText() const { return bannerText_; }
  // The general holder, shared with the team graph.
  const BannerImage& Banner() const { return GeneralBanner(); }

 private:
  void Open(HWND mainWindow);
  void OnButtonUp(HWND mainWindow, LPARAM lParam);
  void StepLeague(HWND mainWindow);
  // The league's current season and the matchday of its current standings table.
  void FindTable();
  void Show();

  HWND viewer_ = nullptr;
  std::wstring bannerText_;
  int league_ = 0;
  int season_ = 0;
  int day_ = 0;
};
