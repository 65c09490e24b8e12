// The page "stadiums": stadiums by name with their cities, each name a link to the stadium's
// page, below a form that offers the countries and reopens this page for the chosen one. The
// parameter "country" is read as a leading integer; 0 (or missing) lists every country's
// stadiums and preselects no country. A failed country query leaves the form with its button
// only; a failed list query leaves out the list table. Every followed link and submitted form is
// navigated to unchanged, so filtering adds a history entry.
#pragma once

#include "platform/win_types.h"

class CStadiumsPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowStadiums(int country);

  HWND viewer_ = nullptr;
};
