// Reading a season's result file of the open football data, in each layout the files have used.
//
// A "= " heading names the league and season ("= Deutsche Bundesliga 2006/07", "= Germany |
// Bundesliga 2025/26"). Matchday headings are "Spieltag N", "Matchday N", "N. Round" or "Regular
// Season - N", with or without a leading "»" or "▪". A heading that names a play-off,
// relegation or promotion round starts a section that is left out (noted in leftOut); any other
// heading with such a mark is refused.
//
// Dates: "[Fr 11.8.]", "[Sat Aug/19]" on a line of their own, indented "Fri Aug/22 2025" or "Sat
// Aug 29", or the detailed layout's game header "Fri Aug 22 20:30 UTC+2 @ Ground, City, Att: N"
// (kick-off time with its offset from UTC, the ground, its city and the attendance). A year left
// out is the one that keeps the date inside the season (June of its first year to August of its
// second) nearest to the date above it, so December is followed by January of the next year and
// a July date after June stays in the second year.
//
// Games, one per indented line, with an optional kick-off time "15.00" or "15:30" (a game without
// one takes the time of the game above it on the same date): the older "Home 2-1 (1-0) Guest" or
// "Home v Guest 2-1 (1-0)", where the score may be missing (a game not played yet) and a note in
// brackets may follow ("[awarded]", "[postponed]"). A penalty shoot-out or extra time is refused:
// the standings cannot carry it. In the detailed layout the game line is followed by its goals in
// parentheses (home goals before ';', "27'", "45+4'", "(p)" a penalty, "(og)" an own goal, which
// is listed with the side it counted for), the line-ups ("Team: ...") and "Refs: first, ...".
//
// Blank lines and lines from a '#' on are ignored. Anything else is refused with its line, so
// that nothing is read as a team or a result by mistake.
#pragma once

#include <string_view>

#include "sampledata/results_model.h"

// Reads the UTF-8 text; false at the first line that fits no layout, with error saying why.
bool ReadResults(std::string_view text, SeasonResults& results, ReadError& error);

// What a round's name means for the standings: its matchday, a play-off section, or nothing
// known. Shared with the JSON form's "round" values.
struct RoundName {
  enum Kind { kMatchday, kPlayOff, kUnknown } kind = kUnknown;
  int day = 0;
};
RoundName ReadRoundName(std::string_view text);

// The year of a date given without one: inside the season (June of its first year to August of
// the second), nearest to the previous date (year 0 when there is none).
int YearOfDate(int seasonYear, int month, int dayOfMonth, int previousYear, int previousMonth,
               int previousDay);

// True when year, month and day name a real date.
bool IsDate(int year, int month, int dayOfMonth);
