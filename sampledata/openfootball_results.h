// Reading a season's result file of the open football data: a "= " heading with the league's
// name and season ("= Deutsche Bundesliga 2006/07"), then matchdays ("Spieltag 1" or
// "Matchday 1"), dates ("[Fr 11.8.]", "[Fr 11.08.]" or "[Sat Aug/19]", a year optional) and
// one game per indented line: an optional kick-off time ("15.00"), the home team, the result
// "h-g", an optional half-time result in parentheses, the guest team. A game without a time
// takes the time of the game above it on the same date, as the files write a time once for the
// games that follow it. A game listed under a later date than its matchday's other games (moved)
// keeps the matchday it is listed under. Dates without a year fall into the season: July to
// December into its first year, January to June into the second. Blank lines and lines from a
// '#' on are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ResultGame {
  int line = 0;  // in the file, from 1
  int day = 0;   // matchday
  std::wstring home;
  std::wstring guest;
  int homeGoals = 0;
  int guestGoals = 0;
  int year = 0;
  int month = 0;
  int dayOfMonth = 0;
  int hour = -1;  // -1: no kick-off time known
  int minute = -1;
};

struct ResultsFile {
  std::wstring name;              // the heading without the season
  int seasonYear = 0;             // the season's first year: 2006 for 2006/07
  std::vector<ResultGame> games;  // in file order
};

// Where and why a file could not be read.
struct ReadError {
  int line = 0;  // from 1; 0 when the file as a whole is at fault
  std::string message;
};

// Reads the UTF-8 text; false at the first line that fits no layout, with error saying why.
bool ReadResults(std::string_view text, ResultsFile& results, ReadError& error);
