// The page "teams": teams by name with their home stadiums, each a link to its team and stadium
// page, under a form that picks a league (all leagues by name, none marked, so the list always
// starts at the first). It reads the parameter "league" as a leading integer: 0 (also missing
// or not a number) lists every team; another league lists the teams with a matchday-1 standings
// row of that league in its current season. A team whose stadium row is missing is not listed.
// The viewer covers the whole client area; every target, the form's "teams?league=L" included,
// is navigated to unchanged.
#pragma once

#include "platform/win_types.h"

class CTeamsPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowTeams(int league);

  HWND viewer_ = nullptr;
};
