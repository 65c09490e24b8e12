// The page "goalgetters": the players who scored in one league, most goals first, under a form
// that picks another of the leagues chosen for updates (selectedleagues.selected = 1, listed by
// name). It reads the parameter "league" as a leading integer; missing or 0 means league 1. The
// league need not be among the chosen ones: its scorers are listed, and no option is marked.
// The viewer covers the whole client area; every target, the form's "goalgetters?league=L"
// included, is navigated to unchanged.
#pragma once

#include "platform/win_types.h"

class CGoalGettersPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowScorers(int league);

  HWND viewer_ = nullptr;
};
