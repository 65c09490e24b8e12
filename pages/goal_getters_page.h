// The page "goalgetters": the players who scored in one league, most goals first, under a form
// that picks another of the leagues chosen for updates (selectedleagues.selected = 1, listed by
// name). It reads the parameters "league" and "season" as leading integers; a missing or 0
// league means league 1. The league need not be among the chosen ones: its scorers are listed,
// and no option is marked. A league of several seasons (LeagueSeasons) shows the goals of one:
// the season named, else its current one (the form's choice of a league opens that), with the
// line of links to each season at the foot; a league of one season shows all its goals.
// The viewer covers the whole client area; every target, the form's "goalgetters?league=L"
// included, is navigated to unchanged.
#pragma once

#include "platform/win_types.h"

class CGoalGettersPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowScorers(int league, int season);

  HWND viewer_ = nullptr;
};
