// The page "league": one matchday of one league at a glance, below the league's banner: the
// games of the matchday with their results, the first five places of the standings after it,
// links to the full games list and the full table, the line of links to every matchday of the
// season and, for a league of more than one season, the line of links to each of its seasons
// ("2025/26", the shown one in bold). It reads "league" (0 stays 0), "season" (0: the league's
// current season, or the one before it while the current one has no standings yet; see
// StandingsSeason) and "day" (0: the league's current matchday by today's date) as leading
// integers.
// The banner picture is decoded again at every opening; its title is looked up only when the league
// differs from the one of the opening before. Every followed link is navigated to unchanged.
#pragma once

#include <string>

#include "pages/league_day_page.h"

class CLeaguePage : public CLeagueDayPage {
 public:
  CLeaguePage() : CLeagueDayPage(true) {}

 private:
  int DefaultSeasonOf(int league) const override;
  int DefaultDay(int league, int season) const override;
  std::wstring Document() const override;
};
