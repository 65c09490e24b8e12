// What the three pages of one league's matchday share ("league", "games" and "table"): the
// league's banner with a viewer below it, opened with the parameters "league" (0 stays 0),
// "season" and "day" read as leading integers, and a document written for that league, season
// and matchday. A page says which season (by default the league's current one) and which
// matchday a 0 means, whether its banner picture is decoded again at every opening, and what
// its document holds; everything else, the page protocol included, is the same for all three.
#pragma once

#include <string>

#include "app/page_address.h"
#include "pages/league_banner.h"
#include "platform/win_types.h"

class CLeagueDayPage {
 public:
  CLeagueDayPage(const CLeagueDayPage&) = delete;
  CLeagueDayPage& operator=(const CLeagueDayPage&) = delete;
  virtual ~CLeagueDayPage() = default;

  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  const std::wstring& BannerText() const { return banner_.Text(); }
  const BannerImage& Banner() const { return banner_.Image(); }

 protected:
  // reloadPicture: the banner picture is decoded at every opening, not only when the league
  // differs from the one shown before.
  explicit CLeagueDayPage(bool reloadPicture) : reloadPicture_(reloadPicture) {}

  int League() const { return banner_.League(); }
  int Season() const { return season_; }
  int Day() const { return day_; }

 private:
  // The season shown when the "season" parameter is 0 or missing: the league's current season
  // unless the page says otherwise.
  virtual int DefaultSeasonOf(int league) const;
  // The matchday shown when the "day" parameter is 0 or missing.
  virtual int DefaultDay(int league, int season) const = 0;
  // The whole document for League(), Season() and Day().
  virtual std::wstring Document() const = 0;

  void Open(HWND mainWindow, const PageParams& params);

  const bool reloadPicture_;
  HWND viewer_ = nullptr;
  CLeagueBanner banner_;
  int season_ = 0;
  int day_ = 0;
};
