/*
 * Keeps a fixed table of leagues and works out from it which season is current and where that
 * season's files are. The table is turned on first use into one list sorted by id, which the
 * lookups share. A caller takes a league from that list, gets a season from CurrentOpenDataSeason,
 * passes both to OpenDataSeasonPaths and joins each path to a base with OpenDataAddress. The code
 * only builds text by filling placeholders and makes no request itself.
 */
#include "update/open_data_catalogue.h"

#include <algorithm>
#include <array>

#include "sampledata/league_codes.h"

namespace {

// A row of the table in types that only refer to string literals, so the array can be constexpr.
// The id is absent because MakeLeagues looks it up from the code.
struct CatalogueEntry {
  std::string_view code;
  const wchar_t* name;
  std::string_view repository;
  std::string_view path;
  std::string_view detailedPath;
  // Decides both how the season is written in the path and which season counts as current.
  bool calendarYear;
};

// The repositories by country keep a folder per season; the collection of the smaller
// countries a folder per country; football.json a folder per season, and Brazil's season,
// played within a year, in a folder of its year.
constexpr std::array<CatalogueEntry, 26> kEntries = {{
    {"de.1", L"Deutsche Bundesliga", "deutschland", "SEASON/1-bundesliga.txt",
     "SEASON/1-bundesliga-full.txt", false},
    {"de.2", L"Deutsche 2. Bundesliga", "deutschland", "SEASON/2-bundesliga2.txt", "", false},
    {"de.3", L"Deutsche 3. Liga", "deutschland", "SEASON/3-liga3.txt", "", false},
    {"eng.1", L"English Premier League", "england", "SEASON/1-premierleague.txt",
     "SEASON/1-premierleague-full.txt", false},
    {"eng.2", L"English Championship", "england", "SEASON/2-championship.txt", "", false},
    {"eng.3", L"English League One", "england", "SEASON/3-league1.txt", "", false},
    {"eng.4", L"English League Two", "england", "SEASON/4-league2.txt", "", false},
    {"eng.5", L"English National League", "england", "SEASON/5-nationalleague.txt", "", false},
    {"es.1", L"Spain Primera Divisi\u00f3n", "espana", "SEASON/1-liga.txt",
     "SEASON/1-liga-full.txt", false},
    {"es.2", L"Spain Segunda Divisi\u00f3n", "espana", "SEASON/2-liga2.txt", "", false},
    {"it.1", L"Italian Serie A", "italy", "SEASON/1-seriea.txt", "SEASON/1-seriea-full.txt", false},
    {"it.2", L"Italian Serie B", "italy", "SEASON/2-serieb.txt", "", false},
    {"fr.1", L"French Ligue 1", "europe", "france/SEASON_fr1.txt", "", false},
    {"fr.2", L"French Ligue 2", "europe", "france/SEASON_fr2.txt", "", false},
    {"nl.1", L"Netherlands Eredivisie", "europe", "netherlands/SEASON_nl1.txt", "", false},
    {"nl.2", L"Netherlands Eerste Divisie", "europe", "netherlands/SEASON_nl2.txt", "", false},
    {"pt.1", L"Portuguese Primeira Liga", "europe", "portugal/SEASON_pt1.txt", "", false},
    {"pt.2", L"Portuguese Liga Portugal 2", "europe", "portugal/SEASON_pt2.txt", "", false},
    {"sco.1", L"Scottish Premiership", "europe", "scotland/SEASON_sco1.txt", "", false},
    {"at.1", L"Austria | Bundesliga", "austria", "SEASON/1-bundesliga.txt",
     "SEASON/1-bundesliga-full.txt", false},
    {"at.2", L"Austria | 2. Liga", "austria", "SEASON/2-liga2.txt", "", false},
    {"tr.1", L"Turkish S\u00fcper Lig", "europe", "turkey/SEASON_tr1.txt", "", false},
    {"be.1", L"Belgian Pro League", "europe", "belgium/SEASON_be1.txt", "", false},
    {"gr.1", L"Greek Super League", "europe", "greece/SEASON_gr1.txt", "", false},
    {"no.1", L"Norwegian Eliteserien", "europe", "norway/SEASON_no1.txt", "", true},
    {"br.1", L"Brasileiro S\u00e9rie A", "football.json", "SEASON/br.1.json", "", true},
}};

std::vector<OpenDataLeague> MakeLeagues() {
  std::vector<OpenDataLeague> leagues;
  for (const CatalogueEntry& entry : kEntries) {
    OpenDataLeague league;
    league.code = entry.code;
    // 0 marks a code without an id, and such an entry is left out below; a new row therefore
    // appears in the list only once LeagueIdOfCode knows its code.
    league.id = LeagueIdOfCode(entry.code).value_or(0);
    league.name = entry.name;
    league.repository = entry.repository;
    league.path = entry.path;
    league.detailedPath = entry.detailedPath;
    league.calendarYear = entry.calendarYear;
    if (league.id != 0) leagues.push_back(std::move(league));
  }
  // Gives the promised ascending ids wherever in the table a row was added.
  std::ranges::sort(leagues, {}, &OpenDataLeague::id);
  return leagues;
}

// Keeps the leading zero: 2005 gives "05" and 2100 gives "00". The number must not be negative, as
// its remainder would then fall outside the digits.
std::string TwoDigits(int number) {
  const int digits = number % 100;
  return std::string(1, static_cast<char>('0' + digits / 10)) +
         static_cast<char>('0' + digits % 10);
}

// "2026-27" for 2027, or "2025" in a calendar-year league.
std::string SeasonName(const OpenDataLeague& league, int season) {
  if (league.calendarYear) return std::to_string(season);
  // The season is its end year, so the first year is one less: 2000 becomes "1999-00".
  return std::to_string(season - 1) + "-" + TwoDigits(season);
}

// Replaces the first SEASON only and returns a path without one unchanged. With "2025-26",
// "france/SEASON_fr1.txt" becomes "france/2025-26_fr1.txt".
std::string WithSeason(std::string_view path, const std::string& season) {
  std::string text(path);
  constexpr std::string_view kSeason = "SEASON";
  const std::size_t place = text.find(kSeason);
  if (place != std::string::npos) text.replace(place, kSeason.size(), season);
  return text;
}

}  // namespace

const std::vector<OpenDataLeague>& OpenDataLeagues() {
  // Initialized once, even if several threads make the first call together. The list is const from
  // then on, so references and pointers into it stay valid until the program ends.
  static const std::vector<OpenDataLeague> leagues = MakeLeagues();
  return leagues;
}

const OpenDataLeague* OpenDataLeagueById(int id) {
  const std::vector<OpenDataLeague>& leagues = OpenDataLeagues();
  const auto found = std::ranges::find(leagues, id, &OpenDataLeague::id);
  // Points into the shared list, so the caller must not delete it.
  return found == leagues.end() ? nullptr : &*found;
}

int CurrentOpenDataSeason(const OpenDataLeague& league, int year, int month) {
  if (league.calendarYear) return year;
  // July 2026 gives 2027, while June 2026 gives 2026, the season 2025-26. The month counts from 1;
  // counted from 0, the change would come a month late.
  return month >= 7 ? year + 1 : year;
}

std::vector<std::string> OpenDataSeasonPaths(const OpenDataLeague& league, int season) {
  const std::string name = SeasonName(league, season);
  std::vector<std::string> paths;
  // For "de.1" and 2027 the result is "2026-27/1-bundesliga-full.txt", then
  // "2026-27/1-bundesliga.txt". A league without a detailed file yields one path, so callers
  // cannot rely on two.
  if (!league.detailedPath.empty()) paths.push_back(WithSeason(league.detailedPath, name));
  paths.push_back(WithSeason(league.path, name));
  return paths;
}

std::string OpenDataAddress(std::string_view base, std::string_view repository,
                            std::string_view path) {
  std::string address(base);
  constexpr std::string_view kRepository = "REPOSITORY";
  const std::size_t place = address.find(kRepository);
  // Only the first REPOSITORY is filled in; a base without one is kept, and the repository then
  // has no effect on the address.
  if (place != std::string::npos) address.replace(place, kRepository.size(), repository);
  // "data/REPOSITORY" with "england" and "a.txt" gives "data/england/a.txt". An empty base gets no
  // slash, which would otherwise turn a relative path into one from the root.
  if (!address.empty() && !address.ends_with('/')) address += '/';
  return address + std::string(path);
}
