// The leagues the open football data offer, and where each season's result file of each lives.
//
// Every league of the catalogue has a code of the open data ("de.1"), the id that code has in
// every import (league_codes.h), a name as the files' headings write it, the repository that
// holds its files and the path of a season's file there; some have a detailed file beside it
// ("-full.txt"), which has grounds, attendances, referees and goals. Most leagues play from
// August to May, a season named by its two years ("2026-27"); the calendar-year ones by its
// year ("2025").
//
// The current season on a day: a calendar-year league's is that year; an August-to-May
// league's is the one that has begun by July, so from July on the season starting that year,
// before it the season that started the year before. Seasons are told as the year they end in,
// as the database keeps them (2026/27 is 2027).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct OpenDataLeague {
  std::string code;
  int id = 0;
  std::wstring name;
  std::string repository;
  // The path of a season's file: SEASON stands for "2026-27", or "2025" in a calendar-year
  // league.
  std::string path;
  // The detailed file's path in the same form; empty where the league has none.
  std::string detailedPath;
  bool calendarYear = false;
};

// Every league of the catalogue, by ascending id.
const std::vector<OpenDataLeague>& OpenDataLeagues();

// The league of that id, or nullptr.
const OpenDataLeague* OpenDataLeagueById(int id);

// The season (its end year) that is current on the day given.
int CurrentOpenDataSeason(const OpenDataLeague& league, int year, int month);

// The paths of the season's files, the detailed one first where the league has one.
std::vector<std::string> OpenDataSeasonPaths(const OpenDataLeague& league, int season);

// The address of path in repository under base: REPOSITORY in base replaced by the
// repository's name, a '/' put between base and path when base has none at its end.
std::string OpenDataAddress(std::string_view base, std::string_view repository,
                            std::string_view path);
