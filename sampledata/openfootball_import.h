// Turning the open football data files into the update documents of the sample database.
//
// Each result file (text or JSON) is one season of one league. A file's league is the id given
// with it, or else the league of the same name read before, or else the next free id; a league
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
// Each season's tables follow its country's rules of the time (season_rules.h). Texts are written
// in ISO 8859-1, letters outside it as their nearest letters there.
//
// Kick-off times given with an offset from UTC are stored in the local time of the league's
// country. Goals: the player's name as people write it, the running score in the order of the
// minutes ("2:1", with " (p)" for a penalty and " (og)" for an own goal). An own goal is stored
// with league 0: the game shows it, no league's scorer list counts it for its scorer.
//
// Ids. The 2006/07 seasons (season 2007) were published with ids counted from 1 in file order,
// and the databases that hold them keep them; they stay so. Every later season S of league L
// takes ids derived from the data, from base (S - 2000) * 10^7 + L * 10^6: a game base + 10^4 *
// meeting + 100 * home slot + guest slot (a slot is the team's place among the season's teams by
// team id; the meeting counts the earlier games of the same home and guest teams, up to four
// games), a table row base + 100 * matchday + slot, a matchday base + matchday, a goal base +
// 100 * (100 * home slot + guest slot) + its place in the game by minute, where home and guest
// teams that meet again give each meeting its own 24 places. So a new result changes exactly
// the rows it touches. Teams count from 1 in the order of the files, so later files add teams
// without moving any. The stadiums of the clubs of the 2006/07 seasons count from 1 in the order of
// their teams; every other stadium, the players and the referees take ids from their names (a
// hash from 20000000 up, moved on to the next free id when two names meet), the same in every
// league and season.
//
// Documents: leagues.txt, countries.txt, teams.txt, stadiums.txt, players.txt and referees.txt
// when there are any, and per league L and season: games, days, tables and, when there are
// any, goals; named games-L.txt for the 2006/07 seasons and games-L-S.txt (games-1-2026.txt)
// for the later ones.
#pragma once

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
