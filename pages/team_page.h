// The page "team": the profile of one team (name as title; country, full name, nick name,
// colours, home stadium as a link to its page, phone, fax, homepage, mail) and a link to the
// team's position graph. It reads the parameter "id" as a leading integer (missing: 0); a team
// that is not found, or whose country or stadium row is missing, gives an empty document.
// The viewer covers the whole client area; every followed link is navigated to unchanged.
#pragma once

#include "platform/win_types.h"

class CTeamPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowTeam(int team);

  HWND viewer_ = nullptr;
};
