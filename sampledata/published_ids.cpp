/*
 * Holds the published ids as constant tables and hands out read-only views of them. Teams,
 * stadiums and countries are lists of id and name that a caller searches itself, while a season is
 * looked up here by league and ending year. SeasonIds::Make asks for that season: a row makes it
 * count games, matchdays and table rows up from the listed first ids, and null leaves it with ids
 * derived from the data. The ids in each list run from 1 without a gap. Databases already hold
 * them, so a number must stay with its name and new names belong at the end.
 */
#include "sampledata/published_ids.h"

#include <array>

namespace {

// The teams of the sample database: those of 2006/07 in the order of their files, then the
// clubs of 2025/26 and 2026/27 in the order they first came.
constexpr std::array<PublishedName, 74> kTeams = {{
    {1, L"Bayern M\u00FCnchen"},
    {2, L"Borussia Dortmund"},
    {3, L"Hamburger SV"},
    {4, L"Arminia Bielefeld"},
    {5, L"Bayer 04 Leverkusen"},
    {6, L"Alemannia Aachen"},
    {7, L"1. FSV Mainz 05"},
    {8, L"VfL Bochum"},
    {9, L"Bor. M\u00F6nchengladbach"},
    {10, L"Energie Cottbus"},
    {11, L"FC Schalke 04"},
    {12, L"Eintracht Frankfurt"},
    {13, L"VfB Stuttgart"},
    {14, L"1. FC N\u00FCrnberg"},
    {15, L"Hannover 96"},
    {16, L"Werder Bremen"},
    {17, L"VfL Wolfsburg"},
    {18, L"Hertha BSC"},
    {19, L"Wacker Burghausen"},
    {20, L"Karlsruher SC"},
    {21, L"1. FC Kaiserslautern"},
    {22, L"Rot-Weiss Essen"},
    {23, L"Kickers Offenbach"},
    {24, L"FC Carl Zeiss Jena"},
    {25, L"Eintracht Braunschweig"},
    {26, L"SC Paderborn 07"},
    {27, L"MSV Duisburg"},
    {28, L"TuS Koblenz"},
    {29, L"FC Erzgebirge Aue"},
    {30, L"SpVgg Unterhaching"},
    {31, L"SC Freiburg"},
    {32, L"Hansa Rostock"},
    {33, L"SpVgg Greuther F\u00FCrth"},
    {34, L"TSV 1860 M\u00FCnchen"},
    {35, L"FC Augsburg"},
    {36, L"1. FC K\u00F6ln"},
    {37, L"Arsenal FC"},
    {38, L"Aston Villa FC"},
    {39, L"Everton FC"},
    {40, L"Watford FC"},
    {41, L"Newcastle United FC"},
    {42, L"Wigan Athletic FC"},
    {43, L"Portsmouth FC"},
    {44, L"Blackburn Rovers FC"},
    {45, L"Reading FC"},
    {46, L"Middlesbrough FC"},
    {47, L"West Ham United FC"},
    {48, L"Charlton Athletic FC"},
    {49, L"Bolton Wanderers FC"},
    {50, L"Tottenham Hotspur FC"},
    {51, L"Sheffield United FC"},
    {52, L"Liverpool FC"},
    {53, L"Manchester United FC"},
    {54, L"Fulham FC"},
    {55, L"Chelsea FC"},
    {56, L"Manchester City FC"},
    {57, L"RB Leipzig"},
    {58, L"1. FC Heidenheim"},
    {59, L"1. FC Union Berlin"},
    {60, L"TSG 1899 Hoffenheim"},
    {61, L"FC St. Pauli"},
    {62, L"SV Elversberg"},
    {63, L"AFC Bournemouth"},
    {64, L"Sunderland AFC"},
    {65, L"Brighton & Hove Albion FC"},
    {66, L"Burnley FC"},
    {67, L"Wolverhampton Wanderers FC"},
    {68, L"Crystal Palace FC"},
    {69, L"Nottingham Forest FC"},
    {70, L"Brentford FC"},
    {71, L"Leeds United FC"},
    {72, L"Coventry City FC"},
    {73, L"Hull City AFC"},
    {74, L"Ipswich Town FC"},
}};

// The stadiums of the 2006/07 clubs, in the order of their teams.
constexpr std::array<PublishedName, 46> kStadiums = {{
    {1, L"Allianz Arena"},
    {2, L"Westfalenstadion"},
    {3, L"Volksparkstadion"},
    {4, L"Bielefelder Alm"},
    {5, L"Ulrich-Haberland-Stadion"},
    {6, L"Mewa Arena"},
    {7, L"Ruhrstadion"},
    {8, L"Stadion im Borussia-Park"},
    {9, L"Stadion der Freundschaft"},
    {10, L"Arena Auf Schalke"},
    {11, L"Waldstadion"},
    {12, L"Neckarstadion"},
    {13, L"Max-Morlock-Stadion"},
    {14, L"Niedersachsenstadion"},
    {15, L"Weserstadion"},
    {16, L"Volkswagen Arena"},
    {17, L"Olympiastadion"},
    {18, L"Wildparkstadion"},
    {19, L"Fritz-Walter-Stadion"},
    {20, L"Eintracht-Stadion"},
    {21, L"Paderborner Stadion"},
    {22, L"Erzgebirgsstadion"},
    {23, L"Europa-Park Stadion"},
    {24, L"Ronhof"},
    {25, L"Augsburg Arena"},
    {26, L"M\u00FCngersdorfer Stadion"},
    {27, L"Ashburton Grove"},
    {28, L"Villa Park"},
    {29, L"Goodison Park"},
    {30, L"Vicarage Road"},
    {31, L"St. James' Park"},
    {32, L"DW Stadium"},
    {33, L"Fratton Park"},
    {34, L"Ewood Park"},
    {35, L"Madejski Stadium"},
    {36, L"Riverside Stadium"},
    {37, L"Boleyn Ground"},
    {38, L"The Valley"},
    {39, L"Macron Stadium"},
    {40, L"White Hart Lane"},
    {41, L"Bramall Lane"},
    {42, L"Anfield"},
    {43, L"Old Trafford"},
    {44, L"Craven Cottage"},
    {45, L"Stamford Bridge"},
    {46, L"Etihad Stadium"},
}};

// The array size is part of the type, so another country needs a larger number here too: too small
// a size does not compile, and too large a one adds entries with id 0 and an empty name.
constexpr std::array<PublishedName, 2> kCountries = {{{1, L"Germany"}, {2, L"England"}}};

// Bundesliga, 2. Bundesliga and Premier League of 2006/07, numbered in that order.
constexpr std::array<PublishedSeason, 3> kSeasons = {{
    {1, 2007, 1, 306, 1, 34, 1, 612},
    {2, 2007, 307, 306, 35, 34, 613, 612},
    {3, 2007, 613, 380, 69, 38, 1225, 760},
}};

}  // namespace

// The span refers to a constant that lives as long as the program, so the caller owns nothing and
// may keep it.
std::span<const PublishedName> PublishedTeams() {
  return kTeams;
}

// Stadium ids count apart from team ids, because not every club of 2006/07 has a stadium listed:
// Villa Park is stadium 28, while Aston Villa is team 38.
std::span<const PublishedName> PublishedStadiums() {
  return kStadiums;
}

std::span<const PublishedName> PublishedCountries() {
  return kCountries;
}

// The id ranges of the seasons adjoin without overlapping: league 1 has games 1 to 306, league 2
// has 307 to 612 and league 3 has 613 to 992. SeasonIds::Make refuses a season with more rows than
// listed, since a 307th game of league 1 would take the first id of league 2.
const PublishedSeason* FindPublishedSeason(int league, int season) {
  // The loop variable must be a reference, because its address is returned; the address of a copy
  // would dangle.
  for (const PublishedSeason& published : kSeasons) {
    if (published.league == league && published.season == season) return &published;
  }
  return nullptr;
}
