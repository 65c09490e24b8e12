// How fresh a season's results are, where its data say so: the open data arrive late, so a
// game dated before today without a result is a result still missing, not a game to come. A
// season's data say so with its `freshness` row (league, season, newest: the date of the
// newest result the data had, NULL when they had none); a season without one, or a database
// without the table, has nothing to say, and its pages stay as they were.
//
// A game has no result when its `result` is empty, NULL or "-:-"; it is past when it is dated
// before today's midnight ("today" is the local date of the platform clock).
#pragma once

#include <optional>
#include <set>

class CDatabase;

struct SeasonFreshness {
  bool newestKnown = false;  // false: the data had no result of the season yet
  int year = 0;
  int month = 0;
  int day = 0;
  int missing = 0;  // games dated before today without a result
};

// Nothing when the season's data do not say how fresh they are.
std::optional<SeasonFreshness> ReadSeasonFreshness(CDatabase& database, int league, int season);

// The games of the matchday that are past without a result; none when the season's data do not
// say how fresh they are.
std::set<int> MissingResultsOfMatchday(CDatabase& database, int league, int season, int day);

// Whether the game is past without a result in a season whose data say how fresh they are.
bool MissingResult(CDatabase& database, int game);
