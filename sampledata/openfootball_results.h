// Reading a season's result file of the open football data, in each layout the files have used.
//
// A "= " heading names the league and season ("= Deutsche Bundesliga 2006/07", "= Germany |
// Bundesliga 2025/26", or one year for a season within a calendar year: "= Brazil Série A
// 2025"). Matchday headings are "Spieltag N", "Matchday N", "Round N", "N. Round" or "Regular
// Season - N", with or without a leading "»" or "▪", and may name a stage in front ("League,
// Matchday 1", "Championship, Matchday 34", "Championship Round - 1", "Relegation Round - 1"):
// after a split the championship and relegation rounds go on from the regular season's last
// matchday (a round numbered from 1 again counts on from it). A heading that names a play-off,
// relegation or promotion section ("Playoffs", "Play-offs", "== Relegation", "Conference League
// Play-offs - Final") starts a section that is left out (noted in leftOut), under a "==" heading
// with the rounds below it ("== Aufstieg" over "▪ Round 1"). A "▪" heading naming a stage ("▪
// Relegation", "▪ Championship") over nested "▪▪ Matchday 23" headings gives those matchdays its
// stage; without them it is a section left out. After the league's games, a knock-out round
// ("Semifinals", "▪ Final") or a round of another stage ("Europa League, Round 1") is a play-off
// for places and is left out too; before them, the headings of a cup's groups and knock-out
// rounds are refused, and so is any other "»"/"▪" heading; so are the
// rounds of the two tournaments of a season that has two tables ("Apertura", "Clausura"). Old
// English files without any matchday heading make each date a matchday of its own.
//
// Dates: "[Fr 11.8.]", "[Sat Aug/19]" on a line of their own, indented "Fri Aug/22 2025" or "Sat
// Aug 29", a line "Fri Aug 11" (months by three letters or whole: "Thu June 11"), or the
// detailed layout's game header "Fri Aug 22 20:30 UTC+2 @ Ground, City, Att: N" (kick-off time
// with its offset from UTC, the ground, its city and the attendance); a date line without a time
// or a ground is no game header. A year left out is the one that keeps the date inside the season
// (June of its first year to August of its second) nearest to the date above it; a year given
// must lie in the season (a season of one calendar year may end in the next one's first three
// months, and a date without its year there takes the year of the date above it).
//
// Games, one per indented line, with an optional kick-off time "15.00" or "15:30" (a game without
// one takes the time of the game above it on the same date): the older "Home 2-1 (1-0) Guest" or
// "Home v Guest 2-1 (1-0)", where the score may be missing (a game not played yet; with a note,
// also "Home - Guest [cancelled]") and a note in brackets may follow ("[awarded]", "[postponed]";
// "[annulled]", "[cancelled]" take the game out of the table). Team names may hold parentheses
// ("Accrington FC (1878-1896)"). A penalty shoot-out or extra time is refused: the standings cannot
// carry it. Goals in parentheses may follow a game (home goals before ';', "27'", "45+4'", "(p)" a
// penalty, "(og)" an own goal, which is listed with the side it counted for); in the detailed
// layout they must add up to the score, under a regular game they are kept when they do and left
// out with a note when not. The detailed layout adds the line-ups ("Team: ...") and "Refs: first,
// ...".
//
// Blank lines, lines from a '#' on and comments "<!-- ... -->" (over any number of lines, from a
// line's start) are ignored. Anything else is refused with its line, so
// that nothing is read as a team or a result by mistake, and so are data no game can have: a
// control character, a team playing itself, more than 99 goals a side, a date outside the
// season, an attendance above 250,000 or below 0, an offset from UTC outside -12 to +14, a team
// name longer than the 100 characters of its column. Every line is read by hand-written
// scanning in time proportional to its length.
#pragma once

#include <string_view>

#include "sampledata/results_model.h"

// Team and league names are stored in columns of this many characters.
inline constexpr std::size_t kLongestTeamName = 100;
// A season of one calendar year may run into the next up to this month, as Brazil's of 2020
// did into February 2021.
inline constexpr int kLastOverrunMonth = 3;

// Reads the UTF-8 text; false at the first line that fits no layout, with error saying why.
bool ReadResults(std::string_view text, SeasonResults& results, ReadError& error);

// What a round's name means for the standings: its matchday, a play-off section, a cup's group or
// knock-out round (a final among them), a round of one of a season's two tournaments that have a
// table each ("Apertura, Matchday 1", "Closing, Matchday 1"), a round of a stage of no known kind
// ("Europa League, Round 1", "Apertura, Matchday 1"), or nothing known. Shared with the JSON form's
// "round" values.
struct RoundName {
  enum Kind { kMatchday, kPlayOff, kCupRound, kHalfSeason, kOtherStage, kUnknown } kind = kUnknown;
  int day = 0;
  RoundStage stage = RoundStage::kRegular;
};
RoundName ReadRoundName(std::string_view text);
// Why a round of kHalfSeason is refused, after "the round ... names ".
inline constexpr std::string_view kHalfSeasonWhy =
    "one of a season's two tournaments, each with a table of its own: only seasons of one table "
    "are read";

// "Name 2025/26" or "Name 2025": the name and the season's first year; false (name the whole
// text) when it ends in no season.
bool ReadSeasonHeading(std::string_view heading, std::string_view& name, int& seasonYear,
                       bool& calendarYear);

// The year of a date given without one: inside the season (June of its first year to August of
// the second), nearest to the previous date (year 0 when there is none).
int YearOfDate(int seasonYear, int month, int dayOfMonth, int previousYear, int previousMonth,
               int previousDay);

// True when year, month and day name a real date.
bool IsDate(int year, int month, int dayOfMonth);
