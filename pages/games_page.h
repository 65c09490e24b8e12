// The page "games": every game of one matchday of one league with its date, the two teams and
// the result, each result linking to its game page, then the line of links to the other
// matchdays, below the league's banner. A game without a result shows "?", so that its game
// page, where a result can be entered, stays reachable. It reads "league" (0 stays 0),
// "season" (0: the league's current season) and "day" (0: matchday 1) as leading integers. The
// banner picture and title are replaced only when the page opens for another league than the time
// before; both survive closing. Every followed link is navigated to unchanged.
#pragma once

#include <string>

#include "pages/league_day_page.h"

class CGamesPage : public CLeagueDayPage {
 public:
  CGamesPage() : CLeagueDayPage(false) {}

 private:
  int DefaultDay(int league, int season) const override;
  std::wstring Document() const override;
};
