// The ids the sample database was first published with. Databases made from it hold rows under
// these ids, so every later import gives the same teams, stadiums, countries and 2006/07 seasons
// the same ids, whatever else it reads and in whatever order: a club found under one of these
// names takes its id, and a season listed here numbers its rows from its first ids on.
#pragma once

#include <span>
#include <string_view>

struct PublishedName {
  int id = 0;
  std::wstring_view name;  // as written in the documents
};

// A season whose rows were numbered in file order: its first id and how many of each kind.
struct PublishedSeason {
  int league = 0;
  int season = 0;  // the year it ends
  int firstGame = 0;
  int games = 0;
  int firstDay = 0;
  int days = 0;
  int firstTable = 0;
  int tables = 0;
};

std::span<const PublishedName> PublishedTeams();
std::span<const PublishedName> PublishedStadiums();
std::span<const PublishedName> PublishedCountries();

// The published season of this league and year, or null.
const PublishedSeason* FindPublishedSeason(int league, int season);
