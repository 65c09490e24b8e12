// Turning the open football data files into the update documents of the sample database.
//
// The result files give the leagues (ids from 1 in the order given), their games and matchdays;
// the club, stadium and props lists add what they know of the teams that play in them. A team
// name of a result file is matched to a club by the club's name or one of its alternative
// names, ignoring case and accents ("Koln" finds "Köln"), a club's own name before another
// club's alternative name; a team without a club still gets its row with its name from the
// result file and the country most of its league's clubs have. A team's stadium is the one its
// club line names after '@', else the stadium whose list entry names the club as its home.
//
// Ids of every table count from 1 across all leagues. The documents: leagues.txt,
// countries.txt, teams.txt, stadiums.txt and, per league N, games-N.txt, days-N.txt and
// tables-N.txt (the standings after every matchday).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One input file: its name as the user gave it (for messages) and its UTF-8 text.
struct ImportFile {
  std::string path;
  std::string text;
};

struct ImportSources {
  std::vector<ImportFile> results;  // in league order
  std::vector<ImportFile> clubs;
  std::vector<ImportFile> stadiums;
  std::vector<ImportFile> homepages;  // the props files
};

struct ImportedDocument {
  std::string fileName;
  std::string bytes;  // ISO 8859-1
};

// All documents, or false with error naming the file and line at fault ("PATH:LINE: why").
bool ImportOpenFootball(const ImportSources& sources, std::vector<ImportedDocument>& documents,
                        std::string& error);

// The key under which names are compared: lower case, accents dropped ("ß" as "ss"), blanks
// collapsed to one.
std::wstring NameKey(std::wstring_view name);
