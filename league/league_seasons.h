// The one list of a league's seasons, from its games, that every rule about a league's seasons
// goes by: which season is current, which one a page shows, and the links to each of them. A
// season is numbered by the year it ends in (2026 for 2025/26).
#pragma once

#include <vector>

class CDatabase;

struct ListedSeason {
  int season = 0;
  // It has a game dated no later than 60 days after today (any time of that 60th day): it has
  // begun, or begins soon enough to count as the league's present.
  bool begun = false;

  bool operator==(const ListedSeason&) const = default;
};

// Every season in which the league has a game in the database, in ascending order. Empty when
// it has none or the games cannot be read.
std::vector<ListedSeason> LeagueSeasons(CDatabase& database, int league);

// The current one of the seasons: the latest that has begun; when none has, the first; 0 when
// there are none.
int CurrentSeasonOf(const std::vector<ListedSeason>& seasons);
