// The demo league: a fictional league of ten clubs in a fictional country, with everything the
// pages can show that the real result lists lack: full club and stadium profiles, players and
// their goals, referees, spectators, half-time scores and games still to be played.
//
// The season is 2006/07 (season 2007), a double round robin of 18 matchdays from August 2006 to
// May 2007. Every game up to the 17th matchday has its result except one that was put off to a
// later date; the 18th matchday is still to come. Unplayed games hold the empty result. A few
// games carry their half-time score as the second result. Goals agree with the results (each
// goal text is the score it made), and the standings after every matchday, the 18th still to
// come too, are computed from the results. League id 4; every other row takes its id from 10001 on,
// clear of the real data.
//
// The generator draws from a fixed seed with a sequence of its own, so its documents are the
// same bytes on every machine and every run. Documents are in the update format, ISO 8859-1.
#pragma once

#include <string>
#include <vector>

inline constexpr int kDemoLeague = 4;
inline constexpr int kDemoFirstId = 10001;

struct DemoDocument {
  std::string file;   // its file name, such as "demo-games.txt"
  std::string bytes;  // the document
};

// One document per table: leagues, countries, stadiums, teams, players, referees, games,
// goals, days and tables. False, with the reason in error, when a document cannot be written
// (a text the format cannot carry).
bool MakeDemoLeague(std::vector<DemoDocument>& documents, std::string& error);
