// Turning the open football data files into the update documents of the sample database.
//
// Each result file (text or JSON) is one season of one league. A file's league is the id given
// with it, or else the league of the same name read before, or else the league of the open
// data's table (league_codes.h) that its name's words give; a name of none is refused. A league
// is named by its first file. The club, stadium and props lists add what they know of the teams;
// the home grounds list gives a stadium to teams the club lists lack. A team name is matched to
// a club by the club's name or one of its alternative names, ignoring case and accents ("Koln"
// finds "Köln"), a club's own name before another club's alternative name; a team without a
// club gets its row with its name from the result file and the country most of its league's
// clubs have. A club is one team in every season and league.
//
// Stadiums: a team's listed stadium is the one its club line names after '@', else the stadium
// whose list entry names the club as its home, else its home ground from the home grounds list.
// A game of the detailed layout is played at its ground (a stadium found by its name in the
// lists or a row of its own, with its city); other games at the home team's listed stadium,
// or else at its stadium. A team's stadium is the ground of most of its home games, else its
// listed stadium.
//
// Each season's tables follow its competition's rules of the time, from the built-in rules table
// (season_rules.h), with its points deductions; a deduction of a club that does not play in the
// season is refused. Texts are written
// in ISO 8859-1, letters outside it as their nearest letters there.
//
// Kick-off times given with an offset from UTC are stored in the local time of the league's
// country. Goals: the player's name as people write it, the running score in the order of the
// minutes ("2:1", with " (p)" for a penalty and " (og)" for an own goal). An own goal is stored
// with league 0: the game shows it, no league's scorer list counts it for its scorer.
//
// Ids: the same thing gets the same id in every import, whatever else is read and in whatever
// order, so that documents of any files add to any database and overwrite no row of another
// thing. A league by its code's id; a team by its canonical name (the club list's name, or else
// the name as written), a stadium, a country, a player and a referee by their names: the names
// the sample database was published with keep their ids (published_ids.h), every other takes
// the id its name's hash gives (FNV-1a of the name's key, from 20000000 up, above every published
// id and the demo league's). Two names of one id are refused naming both, never merged. The
// rows of a season: season_ids.h (the 2006/07 seasons of the sample from their published first
// ids, every other season from league, season, teams and matchday).
//
// Documents: leagues.txt, countries.txt, teams.txt, stadiums.txt, players.txt and referees.txt
// when there are any; rules.txt (each season's points and tie-breaks), freshness.txt (each
// season's newest result, NULL before its first) and, when there are any, deductions.txt, their
// rows keyed by league and season (id league * 10000 + season; a deduction's times 1000 plus its
// place in the season); and per league L and season: games, days, tables and, when there are
// any, goals; named games-L.txt for the published 2006/07 seasons and games-L-S.txt
// (games-1-2026.txt, games-1-1964.txt) for every other.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// One input file: its name as the user gave it (for messages), its UTF-8 text and, for result
// files, its league (0: by its name).
struct ImportFile {
  std::string path;
  std::string text;
  int league = 0;
};

struct ImportSources {
  std::vector<ImportFile> results;
  std::vector<ImportFile> clubs;
  std::vector<ImportFile> stadiums;
  std::vector<ImportFile> homepages;    // the props files
  std::vector<ImportFile> homeGrounds;  // our own list for teams the club lists lack
  // The names leagues go by, by id, where the caller knows them: such a league is not named by
  // its first file's heading. Headings change their form over the years ("Deutsche Bundesliga",
  // "Germany | Bundesliga"), and a database's league keeps its name whichever season brings it.
  std::map<int, std::wstring> leagueNames;
};

struct ImportedDocument {
  std::string fileName;
  std::string bytes;  // ISO 8859-1
};

// All documents, or false with error naming the file and line at fault ("PATH:LINE: why").
// notes gets one line ("PATH:LINE: what") for each section of a file that was left out.
bool ImportOpenFootball(const ImportSources& sources, std::vector<ImportedDocument>& documents,
                        std::vector<std::string>& notes, std::string& error);

// The key under which names are compared: lower case, accents dropped ("ß" as "ss"), blanks
// collapsed to one.
std::wstring NameKey(std::wstring_view name);
