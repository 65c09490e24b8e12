// The page "teamgraph": the league position of one team after each matchday of the season its
// league's pages show (see SeasonOfTeam), drawn straight onto the main window below the general
// banner titled with the team's name; a team that does not play in that season is drawn in the
// last season it played, its years after the name ("FC Example 2025/26"). It has no viewer and no
// links. It reads the parameter "id" as a leading integer (missing: 0) and at each opening looks up
// the team's name, its league (the first standings row of the season), the league's number of teams
// on matchday 1, the team's number of standings rows and its position on each matchday it has one
// for. A count whose statement fails keeps the value of the previous opening; the positions are
// replaced at every opening.
//
// The drawing: the client area white, the banner picture at (0, 0) with the name in white at its
// top, then a dashed grid of one row per team and one column per matchday (each at least one)
// from x = width / 40 and the banner's lower edge, and a solid line through the middle of one
// cell per recorded position: the k-th lowest matchday held in column k, position p in row
// p - 1. It is drawn when the page opens (on a window device context) and redrawn from the kept
// data on every paint request.
#pragma once

#include <map>
#include <string>

#include "app/banner_image.h"
#include "platform/win_types.h"

class CTeamGraphPage {
 public:
  // The holder is the general one, shared with the overview, unless a test gives its own.
  explicit CTeamGraphPage(BannerImage& banner = GeneralBanner()) : banner_(banner) {}
  CTeamGraphPage(const CTeamGraphPage&) = delete;
  CTeamGraphPage& operator=(const CTeamGraphPage&) = delete;

  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  const std::wstring& BannerText() const { return teamName_; }
  const BannerImage& Banner() const { return banner_; }
  // The positions drawn since the last opening, by matchday.
  const std::map<int, int>& Positions() const { return positions_; }

 private:
  void Open(HWND mainWindow, WPARAM wParam);
  void LoadData();
  void Draw(HWND mainWindow, bool fromPaintRequest) const;

  BannerImage& banner_;
  int team_ = 0;
  std::wstring teamName_;
  int teams_ = 0;
  int days_ = 0;
  std::map<int, int> positions_;  // matchday -> position
};
