#include "sampledata/demo_league.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "league/standings.h"
#include "platform/text.h"
#include "sampledata/fixed_draws.h"
#include "sampledata/round_robin.h"
#include "sampledata/sample_schema.h"
#include "sampledata/update_document.h"

namespace {

constexpr int kSeason = 2007;
constexpr int kMatchdays = 18;
constexpr int kPlayersPerTeam = 16;
constexpr int kReferees = 8;
constexpr int kCountry = kDemoFirstId;
constexpr const char* kLeagueName = "Corvania Demo League";
constexpr const char* kCountryName = "Corvania";

struct Club {
  const char* name;
  const char* fullName;
  const char* nickName;
  int founded;  // the year
  const char* colours;
  int members;
  const char* stadium;
  const char* city;
  int capacity;
  int built;
  const char* slug;  // for the web and mail addresses
  int strength;      // how good the side is, 40 to 100
};

// Invented clubs, towns and grounds; the web addresses are in the domain reserved for
// examples. Texts are UTF-8 here and become ISO 8859-1 in the documents.
constexpr std::array<Club, 10> kClubs = {{
    {"Westhaven Rovers", "Westhaven Rovers Football Club", "The Gulls", 1889, "blue and white",
     14200, "Harbour Park", "Westhaven", 31500, 1921, "westhaven-rovers", 92},
    {"Ashcombe Town", "Ashcombe Town Athletic Club", "The Millers", 1902, "red and black", 9800,
     "Mill Lane", "Ashcombe", 18400, 1935, "ashcombe-town", 71},
    {"Brindlemoor United", "Brindlemoor United F.C.", "The Moorhens", 1897, "green and gold", 11050,
     "Moorside Stadium", "Brindlemoor", 24000, 1958, "brindlemoor-united", 84},
    {"Corriford Athletic", "Corriford Athletic Association", "The Ferrymen", 1911,
     "claret and sky blue", 7600, "Ferry Road", "Corriford", 15200, 1912, "corriford-athletic", 58},
    {"Dunmere City", "Dunmere City Football Club", "The Herons", 1894, "sky blue", 16800,
     "Lakeside Arena", "Dunmere", 38000, 1999, "dunmere-city", 88},
    {"Étoile Marlowe", "Association Sportive Étoile de Marlowe", "Les Étoiles", 1920,
     "yellow and navy", 6400, "Stade des Tilleuls", "Marlowe", 12500, 1948, "etoile-marlowe", 63},
    {"Kestrelbury Wanderers", "Kestrelbury Wanderers F.C.", "The Kestrels", 1885,
     "orange and black", 12900, "Kestrel Hill", "Kestrelbury", 27600, 1904, "kestrelbury-wanderers",
     76},
    {"SV Brakenhöhe 08", "Sportverein Brakenhöhe 1908", "Die Braken", 1908, "white and green",
     10300, "Stadion am Brakenhang", "Brakenhöhe", 22000, 1967, "sv-brakenhoehe", 69},
    {"Pellingford Albion", "Pellingford Albion F.C.", "The Larks", 1899, "white with blue hoops",
     8700, "The Meadow", "Pellingford", 16000, 1926, "pellingford-albion", 52},
    {"Deportivo Alcarena", "Club Deportivo Alcarena", "Los Halcones", 1915, "red and yellow", 9100,
     "Estadio de la Peña Alta", "Alcarena", 20500, 1972, "deportivo-alcarena", 66},
}};
constexpr int kTeams = static_cast<int>(kClubs.size());

constexpr std::array<const char*, 24> kFirstNames = {
    "Aldo",    "Bram",   "Cyril",   "Dorian", "Evander",  "Florin", "Gideon", "Hallam",
    "Isidor",  "Jasper", "Kilian",  "Lorcan", "Matthias", "Nevin",  "Osric",  "Piers",
    "Quillon", "Rufus",  "Severin", "Tobiah", "José",     "Björn",  "Søren",  "François"};
constexpr std::array<const char*, 28> kLastNames = {
    "Ashdown",   "Brackley", "Corwen",    "Dalgety",    "Eskdale",  "Fennimore", "Garside",
    "Hollister", "Inchbold", "Jessamy",   "Kettering",  "Lowther",  "Marchbank", "Nettleford",
    "Ormsby",    "Pargeter", "Quenby",    "Rendlesham", "Stainton", "Treharne",  "Underhill",
    "Vexley",    "Wharram",  "Yelverton", "Dupré",      "Grönholt", "Ibáñez",    "Lefèvre"};

using Draws = FixedDraws;

// A count drawn with the given mean, by counting unit steps: exact integer arithmetic, so no
// rounding of the platform's floating point can change it.
int DrawCount(Draws& draws, int meanTenths, int most) {
  int count = 0;
  for (int chance = 0; chance < 30; ++chance) {
    if (draws.Below(300) < meanTenths) ++count;
  }
  return std::min(count, most);
}

// A text of the tables above (UTF-8 in this file) as the documents hold it.
std::wstring W(std::string_view utf8) {
  return platform::FromUtf8(utf8);
}
std::wstring W(long long number) {
  return std::to_wstring(number);
}

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

std::string Two(unsigned value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string DateTime(year_month_day day, const char* time) {
  return std::to_string(static_cast<int>(day.year())) + "-" +
         Two(static_cast<unsigned>(day.month())) + "-" + Two(static_cast<unsigned>(day.day())) +
         " " + time;
}

// Matchdays fall on Saturdays a fortnight apart: the first half from August to December, the
// second after the winter break from February to May.
year_month_day Saturday(int matchday) {
  using namespace std::chrono;
  const int half = (kMatchdays / 2);
  if (matchday <= half) return sys_days(2006y / August / 19) + days(14 * (matchday - 1));
  return sys_days(2007y / February / 3) + days(14 * (matchday - half - 1));
}

int TeamId(int slot) {
  return kDemoFirstId + slot;
}
int StadiumId(int slot) {
  return kDemoFirstId + slot;
}
int PlayerId(int slot, int index) {
  return kDemoFirstId + slot * kPlayersPerTeam + index;
}

// Every player has a name of his own: the first names step through all 24 before the last
// names move on by four, which keeps the 160 pairs apart.
std::string PlayerName(int slot, int index) {
  const int n = slot * kPlayersPerTeam + index;
  const int round = n / 24;
  const int place = n % 24;
  return std::string(kFirstNames[static_cast<std::size_t>(place * 5 % 24)]) + " " +
         kLastNames[static_cast<std::size_t>((round * 4 + place * 3) % 28)];
}

std::string RefereeName(int index) {
  return std::string(kFirstNames[static_cast<std::size_t>((index * 5 + 3) % 24)]) + " " +
         kLastNames[static_cast<std::size_t>((index * 9 + 4) % 28)];
}

struct Goal {
  int minute = 0;
  bool home = false;
  int player = 0;
};

struct Game {
  int id = 0;
  int day = 0;
  int home = 0;  // slots
  int guest = 0;
  std::string date;
  bool played = false;
  bool halfTimeShown = false;
  std::vector<Goal> goals;  // by minute, no two in the same minute
  int spectators = 0;
  int referee = 0;

  int GoalsOf(bool side, int untilMinute = 90) const {
    return static_cast<int>(std::count_if(goals.begin(), goals.end(), [&](const Goal& goal) {
      return goal.home == side && goal.minute <= untilMinute;
    }));
  }
};

std::string Score(int home, int guest) {
  return std::to_string(home) + ":" + std::to_string(guest);
}

// Friday evening, three games on Saturday afternoon, one on Sunday.
std::string KickOff(int matchday, int slot) {
  const year_month_day saturday = Saturday(matchday);
  if (slot == 0) return DateTime(sys_days(saturday) - days(1), "20:00:00");
  if (slot == 4) return DateTime(sys_days(saturday) + days(1), "17:00:00");
  return DateTime(saturday, "15:30:00");
}

// The goals of one game: counts from the two sides' strengths, home advantage included; the
// minutes all differ, so the goals list sorted by minute reads as the game went.
std::vector<Goal> PlayGame(Draws& draws, const Pairing& teams) {
  const int home = kClubs[static_cast<std::size_t>(teams.home)].strength;
  const int guest = kClubs[static_cast<std::size_t>(teams.guest)].strength;
  const int homeMean = 4 + 22 * home / (home + guest);  // tenths of a goal per chance
  const int guestMean = 2 + 20 * guest / (home + guest);
  std::vector<Goal> goals;
  std::array<bool, 91> taken{};
  const auto add = [&](bool side, int slot) {
    int minute = 1 + draws.Below(90);
    while (taken[static_cast<std::size_t>(minute)])
      minute = 1 + draws.Below(90);
    taken[static_cast<std::size_t>(minute)] = true;
    // Most goals go to the forwards and midfielders (the higher numbers of the squad).
    const int index = draws.Below(5) == 0 ? draws.Below(kPlayersPerTeam) : 8 + draws.Below(8);
    goals.push_back({minute, side, PlayerId(slot, index)});
  };
  for (int k = DrawCount(draws, homeMean, 7); k > 0; --k)
    add(true, teams.home);
  for (int k = DrawCount(draws, guestMean, 6); k > 0; --k)
    add(false, teams.guest);
  std::sort(goals.begin(), goals.end(),
            [](const Goal& a, const Goal& b) { return a.minute < b.minute; });
  return goals;
}

std::vector<Game> PlaySeason() {
  Draws draws(20070526);
  const auto fixtures = DoubleRoundRobin(kTeams);
  std::vector<Game> games;
  int id = kDemoFirstId;
  for (int day = 1; day <= kMatchdays; ++day) {
    const auto& pairings = fixtures[static_cast<std::size_t>(day - 1)];
    for (int slot = 0; slot < static_cast<int>(pairings.size()); ++slot) {
      const Pairing pairing = pairings[static_cast<std::size_t>(slot)];
      Game game;
      game.id = id++;
      game.day = day;
      game.home = pairing.home;
      game.guest = pairing.guest;
      game.date = KickOff(day, slot);
      game.referee = kDemoFirstId + draws.Below(kReferees);
      // The last matchday is still to come, and one game of the one before was put off to a
      // Wednesday after it.
      const bool postponed = day == kMatchdays - 1 && slot == 4;
      if (postponed) game.date = DateTime(sys_days(Saturday(kMatchdays)) + days(4), "19:30:00");
      game.played = day < kMatchdays && !postponed;
      if (game.played) {
        game.goals = PlayGame(draws, pairing);
        const int capacity = kClubs[static_cast<std::size_t>(pairing.home)].capacity;
        game.spectators = capacity * (55 + draws.Below(46)) / 100;
        game.halfTimeShown = slot == 0 && day % 3 == 0;
      }
      games.push_back(std::move(game));
    }
  }
  return games;
}

UpdateDocument Leagues() {
  UpdateDocument doc = SampleDocument(SampleTable::kLeagues);
  doc.rows.push_back({W(kDemoLeague), W(kLeagueName)});
  return doc;
}

UpdateDocument Countries() {
  UpdateDocument doc = SampleDocument(SampleTable::kCountries);
  doc.rows.push_back({W(kCountry), W(kCountryName)});
  return doc;
}

UpdateDocument Stadiums() {
  UpdateDocument doc = SampleDocument(SampleTable::kStadiums);
  for (int slot = 0; slot < kTeams; ++slot) {
    const Club& club = kClubs[static_cast<std::size_t>(slot)];
    doc.rows.push_back({W(StadiumId(slot)), W(club.stadium), W(kCountry), W(club.city),
                        W(club.capacity), W(club.built),
                        W(std::string("http://stadium.") + club.slug + ".example")});
  }
  return doc;
}

UpdateDocument Teams() {
  UpdateDocument doc = SampleDocument(SampleTable::kTeams);
  for (int slot = 0; slot < kTeams; ++slot) {
    const Club& club = kClubs[static_cast<std::size_t>(slot)];
    // The country code 999 is not given to any country.
    const std::string area = "+999 " + std::to_string(21 + slot * 3) + " ";
    const int number = 400100 + slot * 7919 % 500000;
    doc.rows.push_back({W(TeamId(slot)), W(club.name), W(kCountry), W(club.fullName),
                        W(club.nickName), W(club.founded), W(club.colours), W(club.members),
                        W(StadiumId(slot)), W(area + std::to_string(number)),
                        W(area + std::to_string(number + 1)),
                        W(std::string("http://www.") + club.slug + ".example"),
                        W(std::string("info@") + club.slug + ".example")});
  }
  return doc;
}

UpdateDocument Players() {
  UpdateDocument doc = SampleDocument(SampleTable::kPlayers);
  for (int slot = 0; slot < kTeams; ++slot) {
    for (int index = 0; index < kPlayersPerTeam; ++index)
      doc.rows.push_back({W(PlayerId(slot, index)), W(PlayerName(slot, index))});
  }
  return doc;
}

UpdateDocument Referees() {
  UpdateDocument doc = SampleDocument(SampleTable::kReferees);
  for (int index = 0; index < kReferees; ++index)
    doc.rows.push_back({W(kDemoFirstId + index), W(RefereeName(index))});
  return doc;
}

UpdateDocument Games(const std::vector<Game>& games) {
  UpdateDocument doc = SampleDocument(SampleTable::kGames);
  for (const Game& game : games) {
    const std::string result = game.played ? Score(game.GoalsOf(true), game.GoalsOf(false)) : "";
    const std::string halfTime =
        game.halfTimeShown ? Score(game.GoalsOf(true, 45), game.GoalsOf(false, 45)) : "";
    doc.rows.push_back({W(game.id), W(kDemoLeague), W(kSeason), W(game.day), W(TeamId(game.home)),
                        W(TeamId(game.guest)), W(result), W(halfTime), W(game.date),
                        W(StadiumId(game.home)), W(game.spectators), W(game.referee)});
  }
  return doc;
}

UpdateDocument Goals(const std::vector<Game>& games) {
  UpdateDocument doc = SampleDocument(SampleTable::kGoals);
  int id = kDemoFirstId;
  for (const Game& game : games) {
    int home = 0;
    int guest = 0;
    for (const Goal& goal : game.goals) {
      ++(goal.home ? home : guest);
      doc.rows.push_back({W(id++), W(game.id), W(goal.player), W(goal.minute),
                          W(Score(home, guest)), W(kDemoLeague)});
    }
  }
  return doc;
}

UpdateDocument Days() {
  UpdateDocument doc = SampleDocument(SampleTable::kDays);
  for (int day = 1; day <= kMatchdays; ++day)
    doc.rows.push_back({W(kDemoFirstId + day - 1), W(kDemoLeague), W(kSeason), W(day)});
  return doc;
}

// The standings after every matchday of the fixture list. The games still to come count
// nothing but are handed over too, so that the last matchday, not yet begun, has its table
// (the one after the matchday before) like the real leagues' seasons in progress.
UpdateDocument Tables(const std::vector<Game>& games) {
  std::vector<StandingsTeam> teams;
  for (int slot = 0; slot < kTeams; ++slot)
    teams.push_back({TeamId(slot), W(kClubs[static_cast<std::size_t>(slot)].name)});
  std::vector<StandingsGame> fixtures;
  for (const Game& game : games) {
    fixtures.push_back({game.day, TeamId(game.home), TeamId(game.guest), game.GoalsOf(true),
                        game.GoalsOf(false), game.played});
  }
  UpdateDocument doc = SampleDocument(SampleTable::kTables);
  int id = kDemoFirstId;
  for (const Standings& table : ComputeStandings(teams, fixtures)) {
    for (const StandingsRow& row : table.rows)
      doc.rows.push_back(StandingsValues(id++, kDemoLeague, kSeason, table.day, row));
  }
  return doc;
}

}  // namespace

bool MakeDemoLeague(std::vector<DemoDocument>& documents, std::string& error) {
  const std::vector<Game> games = PlaySeason();
  const std::pair<const char*, UpdateDocument> tables[] = {
      {"demo-leagues.txt", Leagues()},   {"demo-countries.txt", Countries()},
      {"demo-stadiums.txt", Stadiums()}, {"demo-teams.txt", Teams()},
      {"demo-players.txt", Players()},   {"demo-referees.txt", Referees()},
      {"demo-games.txt", Games(games)},  {"demo-goals.txt", Goals(games)},
      {"demo-days.txt", Days()},         {"demo-tables.txt", Tables(games)},
  };
  documents.clear();
  for (const auto& [file, table] : tables) {
    DemoDocument document{file, {}};
    if (!WriteUpdateDocument(table, document.bytes, error)) {
      error = std::string(file) + ": " + error;
      return false;
    }
    documents.push_back(std::move(document));
  }
  return true;
}
