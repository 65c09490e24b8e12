// The page "stadium": one stadium with its name as title, then country, city, capacity, the
// year it was built and its homepage (as text). It reads the parameter "id" as a leading
// integer, so "stadium?id=3 " and "stadium?id=3." show stadium 3; a stadium that is not found,
// or whose country row is missing, gives an empty document. The viewer covers the whole client
// area; every followed link is navigated to unchanged.
#pragma once

#include "platform/win_types.h"

class CStadiumPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void ShowStadium(int stadium);

  HWND viewer_ = nullptr;
};
