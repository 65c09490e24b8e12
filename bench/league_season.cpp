#include "bench/league_season.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sampledata/fixed_draws.h"

namespace {

constexpr int kPlayersPerTeam = 25;
constexpr int kReferees = 30;
constexpr std::array<int, 3> kSeasons = {2005, 2006, LeagueSeason::kSeason};

struct LeagueFacts {
  const char* name;
  const char* country;
  int teams;
  // The first matchday of season 2007; earlier seasons start a year, two years, before.
  std::chrono::year_month_day start;
  // The town each team is named after, in team order.
  std::array<const char*, 20> towns;
};

using std::chrono::August;
using std::chrono::September;
using std::chrono::year;

// Texts are ISO 8859-1 bytes, as the update documents carry them. A hex escape is cut off
// with a string break where the next letter is a hex digit.
const std::array<LeagueFacts, LeagueSeason::kLeagues> kLeagueFacts = {{
    {"Northern Premier",
     "Northland",
     20,
     year(2006) / August / 12,
     {"Ashford", "Brookmere", "Carrowby",     "Dunmore",   "Elmsworth", "Fenwick",   "Glenhaven",
      "Hollin",  "Irondale",  "Kestrel Vale", "Larkham",   "Millbeck",  "Northwold", "Oakhurst",
      "Pennock", "Redcliffe", "Stonebury",    "Thornwick", "Westerhay", "Yarrow"}},
    {"S\xFC"
     "dliga",
     "S\xFC"
     "dmark",
     20,
     year(2006) / August / 12,
     {"Altbach",
      "B\xE4renfels",
      "Dornheim",
      "Eichwald",
      "Falkenau",
      "Gr\xFCnberg",
      "Hohenried",
      "Kesselfurt",
      "Lindenhain",
      "M\xFChlingen",
      "Neudorf",
      "Oberwies",
      "Rabenstein",
      "Sch\xF6nau",
      "Talbr\xFC"
      "ck",
      "Ulmenfeld",
      "Waldkirch",
      "Wei\xDF"
      "enbach",
      "Zellhof",
      "F\xFCrstenmoor"}},
    {"Eastern League",
     "Eastmark",
     18,
     year(2006) / September / 9,
     {"Amberlea", "Birchmoor",   "Coldwater",  "Deepdale",  "Eastcombe", "Foxley",    "Greystone",
      "Highmere", "Juniper Bay", "Kingsreach", "Lowmarsh",  "Moorcroft", "Nettlebed", "Orchardton",
      "Pinewood", "Quarrybank",  "Rookhaven",  "Saltmarsh", nullptr,     nullptr}},
}};

constexpr std::array<const char*, 30> kFirstNames = {
    "Adam",  "Ben",    "Carl",     "Dario",    "Emil",    "Felix",  "Georg", "Henrik",
    "Ivo",   "Jonas",  "Karl",     "Lukas",    "Marco",   "Niels",  "Oscar", "Paul",
    "Quinn", "Rafael", "Sven",     "Tomas",    "Ulrich",  "Viktor", "Will",  "Xaver",
    "Yann",  "Zeno",   "Andr\xE9", "Bj\xF6rn", "Jos\xE9", "Ren\xE9"};
constexpr std::array<const char*, 40> kLastNames = {"Abbott",
                                                    "Berger",
                                                    "Carver",
                                                    "Dahl",
                                                    "Eckert",
                                                    "Falk",
                                                    "Gruber",
                                                    "Hale",
                                                    "Ingram",
                                                    "Jansen",
                                                    "Keller",
                                                    "Lindqvist",
                                                    "Moreau",
                                                    "Novak",
                                                    "Olsen",
                                                    "Petit",
                                                    "Quist",
                                                    "Rossi",
                                                    "Sauer",
                                                    "Thorne",
                                                    "Ulm",
                                                    "Varga",
                                                    "Walsh",
                                                    "Young",
                                                    "Zimmer",
                                                    "Brandt",
                                                    "Costa",
                                                    "Dorn",
                                                    "Engel",
                                                    "Frey",
                                                    "Gallo",
                                                    "Holm",
                                                    "M\xFCller",
                                                    "J\xE4ger",
                                                    "K\xF6nig",
                                                    "Sch\xE4"
                                                    "fer",
                                                    "Fischer",
                                                    "Lange",
                                                    "Weber",
                                                    "Brook"};
constexpr std::array<const char*, 6> kClubWords = {"Athletic", "Town",   "United",
                                                   "City",     "Rovers", "Wanderers"};
constexpr std::array<const char*, 10> kNicknames = {"Blues",    "Reds", "Mariners", "Millers",
                                                    "Pilgrims", "Owls", "Lions",    "Stags",
                                                    "Hornets",  "Kites"};
constexpr std::array<const char*, 8> kColours = {"red and white",   "blue",   "green and black",
                                                 "yellow and blue", "claret", "white",
                                                 "black and white", "orange"};
constexpr std::array<const char*, 5> kGroundWords = {"Park", "Ground", "Arena", "Stadium", "Road"};

struct Translation {
  const char* english;
  const char* german;
};
// Every word the pages translate.
constexpr std::array<Translation, 40> kTranslations = {{
    {"Games", "Spiele"},
    {"Table", "Tabelle"},
    {"Show Table", "Tabelle zeigen"},
    {"Days", "Spieltage"},
    {"Day", "Spieltag"},
    {"Rank", "Platz"},
    {"Before", "Vorher"},
    {"Development", "Entwicklung"},
    {"Graph", "Verlauf"},
    {"Player", "Spieler"},
    {"Goals", "Tore"},
    {"League", "Liga"},
    {"Name", "Name"},
    {"Stadium", "Stadion"},
    {"City", "Stadt"},
    {"Country", "Land"},
    {"Capacity", "Kapazit\xE4t"},
    {"Built in", "Erbaut"},
    {"Homepage", "Homepage"},
    {"Full Name", "Voller Name"},
    {"Nick Name", "Spitzname"},
    {"Colors", "Farben"},
    {"Phone", "Telefon"},
    {"Fax", "Fax"},
    {"Mail", "E-Mail"},
    {"Information", "Informationen"},
    {"Date", "Datum"},
    {"Spectators", "Zuschauer"},
    {"Referee", "Schiedsrichter"},
    {"Settings", "Einstellungen"},
    {"General", "Allgemein"},
    {"Language", "Sprache"},
    {"Select Leagues", "Ligen w\xE4hlen"},
    {"Favorite League", "Lieblingsliga"},
    {"Favorite Team", "Lieblingsverein"},
    {"Select Language", "Sprache w\xE4hlen"},
    {"Select the Language", "W\xE4hlen Sie die Sprache"},
    {"Select the leagues which should be updated", "W\xE4hlen Sie die zu aktualisierenden Ligen"},
    {"Update", "Aktualisieren"},
    {"Teams", "Mannschaften"},
}};

using Draws = FixedDraws;

// A Poisson-distributed count with mean lambda.
int DrawPoisson(Draws& draws, double lambda) {
  const double limit = std::exp(-lambda);
  int count = 0;
  for (double product = draws.Unit(); product > limit; product *= draws.Unit())
    ++count;
  return count;
}

// One update document: the head with its column definitions, then rows. Every row ends with
// the withdrawal flag 0, as the server writes it. Texts must hold neither ';' nor '$', which end
// a value even inside quotes.
class DocumentWriter {
 public:
  struct Column {
    const char* name;
    const char* type;
    int size;
  };

  DocumentWriter(const char* table, std::initializer_list<Column> columns) {
    bytes_ = std::string("$") + table + ";";
    for (const Column& column : columns) {
      bytes_ +=
          std::string(column.name) + "," + column.type + "," + std::to_string(column.size) + ";";
    }
    bytes_ += "_inactive,bool,0;$";
  }

  DocumentWriter& Number(long long value) {
    bytes_ += std::to_string(value) + ",";
    return *this;
  }
  DocumentWriter& Text(std::string_view text) {
    bytes_ += '"';
    for (const char c : text) {
      if (c == '"') bytes_ += '\\';
      bytes_ += c;
    }
    bytes_ += "\",";
    return *this;
  }
  void EndRow() { bytes_ += "0;"; }
  std::string Finish() { return bytes_ + "$"; }

 private:
  std::string bytes_;
};

int TeamsOf(int league) {
  return kLeagueFacts[static_cast<std::size_t>(league - 1)].teams;
}

const LeagueFacts& FactsOf(int league) {
  return kLeagueFacts[static_cast<std::size_t>(league - 1)];
}

// The team's number within its league, from 0.
int Slot(int team) {
  int first = 1;
  for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
    if (team < first + TeamsOf(league)) return team - first;
    first += TeamsOf(league);
  }
  return 0;
}

int LeagueOf(int team) {
  int first = 1;
  for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
    first += TeamsOf(league);
    if (team < first) return league;
  }
  return LeagueSeason::kLeagues;
}

int AllTeams() {
  int teams = 0;
  for (const LeagueFacts& facts : kLeagueFacts)
    teams += facts.teams;
  return teams;
}

std::string Town(int team) {
  return FactsOf(LeagueOf(team)).towns[static_cast<std::size_t>(Slot(team))];
}

// The letters of the town's name, for host names.
std::string Slug(int team) {
  std::string slug;
  for (const char c : Town(team)) {
    if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') slug += c;
  }
  return slug;
}

std::string Date(std::chrono::year_month_day day) {
  return std::to_string(static_cast<int>(day.year())) + "-" +
         std::to_string(static_cast<unsigned>(day.month())) + "-" +
         std::to_string(static_cast<unsigned>(day.day()));
}

std::chrono::year_month_day AddDays(std::chrono::year_month_day day, int days) {
  return std::chrono::year_month_day(std::chrono::sys_days(day) + std::chrono::days(days));
}

int PlayerId(int team, int index) {
  return (team - 1) * kPlayersPerTeam + index + 1;
}

std::string PersonName(int number, int firstStep, int lastStep) {
  return std::string(kFirstNames[static_cast<std::size_t>(number * firstStep % 30)]) + " " +
         kLastNames[static_cast<std::size_t>((number * lastStep + number / 40) % 40)];
}

struct Pairing {
  int home;
  int guest;
};

// Every team against every other, at home and away: the circle method, one team fixed and
// the others turning round it, the second half the first with home and guest changed over.
// The order of the teams changes with the season, so each season has its own fixtures.
std::vector<std::vector<Pairing>> Fixtures(int league, int season) {
  const int n = TeamsOf(league);
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), LeagueSeason::FirstTeam(league));
  std::rotate(order.begin(), order.begin() + season % n, order.end());
  std::vector<std::vector<Pairing>> days;
  for (int round = 0; round < n - 1; ++round) {
    std::vector<Pairing> games;
    for (int i = 0; i < n / 2; ++i) {
      const int a = i == 0 ? n - 1 : (round + i) % (n - 1);
      const int b = (round + n - 1 - i) % (n - 1);
      const bool swap = i == 0 ? round % 2 == 1 : i % 2 == 1;
      const int home = order[static_cast<std::size_t>(swap ? b : a)];
      const int guest = order[static_cast<std::size_t>(swap ? a : b)];
      games.push_back({home, guest});
    }
    days.push_back(std::move(games));
  }
  for (int round = 0; round < n - 1; ++round) {
    std::vector<Pairing> games;
    for (const Pairing& game : days[static_cast<std::size_t>(round)])
      games.push_back({game.guest, game.home});
    days.push_back(std::move(games));
  }
  return days;
}

// How good a team is in a season, from 40 to 105.
int Strength(int team, int season) {
  Draws base(static_cast<std::uint64_t>(team) * 7919);
  Draws form(static_cast<std::uint64_t>(team) * 104729 + static_cast<std::uint64_t>(season));
  return 40 + base.Below(50) + form.Below(16);
}

struct Goal {
  int minute;
  bool home;
};

struct Game {
  int id = 0;
  int league = 0;
  int day = 0;
  Pairing teams;
  std::vector<Goal> goals;  // by minute
  std::string kickOff;
  int spectators = 0;
  int referee = 0;
};

int GoalsOf(const Game& game, bool home, int untilMinute = 90) {
  return static_cast<int>(std::count_if(game.goals.begin(), game.goals.end(), [&](const Goal& g) {
    return g.home == home && g.minute <= untilMinute;
  }));
}

std::string Score(int home, int guest) {
  return std::to_string(home) + ":" + std::to_string(guest);
}

// The goals of one game, drawn from the two teams' strengths, home advantage included.
std::vector<Goal> PlayGame(Draws& draws, const Pairing& teams, int season) {
  const double home = Strength(teams.home, season);
  const double guest = Strength(teams.guest, season);
  const double homeGoals = 2.5 * home / (home + guest) + 0.25;
  const double guestGoals = std::max(0.3, 2.5 * guest / (home + guest) - 0.1);
  std::vector<Goal> goals;
  for (int k = DrawPoisson(draws, homeGoals); k > 0; --k)
    goals.push_back({1 + draws.Below(90), true});
  for (int k = DrawPoisson(draws, guestGoals); k > 0; --k)
    goals.push_back({1 + draws.Below(90), false});
  std::stable_sort(goals.begin(), goals.end(),
                   [](const Goal& a, const Goal& b) { return a.minute < b.minute; });
  return goals;
}

// Friday evening, most games on Saturday afternoon, two on Sunday.
std::string KickOff(std::chrono::year_month_day saturday, int slot, int games) {
  if (slot == 0) return Date(AddDays(saturday, -1)) + " 20:30";
  if (slot == games - 2) return Date(AddDays(saturday, 1)) + " 15:00";
  if (slot == games - 1) return Date(AddDays(saturday, 1)) + " 17:30";
  return Date(saturday) + " 15:30";
}

struct Record {
  int team = 0;
  int games = 0;
  int wins = 0;
  int draws = 0;
  int looses = 0;
  int scored = 0;
  int conceded = 0;
  int points() const { return wins * 3 + draws; }
  int diff() const { return scored - conceded; }
};

void Count(Record& record, int scored, int conceded) {
  ++record.games;
  record.scored += scored;
  record.conceded += conceded;
  if (scored > conceded) ++record.wins;
  if (scored == conceded) ++record.draws;
  if (scored < conceded) ++record.looses;
}

class Builder {
 public:
  Builder() {
    PlayCurrentSeason();
    WriteDocuments();
  }

  std::vector<std::string> documents;
  int games = 0;
  int standingsRows = 0;
  int goals = 0;
  int featuredGame = 0;

 private:
  void PlayCurrentSeason() {
    int id = 0;
    for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
      const auto fixtures = Fixtures(league, LeagueSeason::kSeason);
      Draws draws(static_cast<std::uint64_t>(league) * 1000003 + LeagueSeason::kSeason);
      for (std::size_t d = 0; d < fixtures.size(); ++d) {
        const auto saturday = AddDays(FactsOf(league).start, static_cast<int>(d) * 7);
        const int count = static_cast<int>(fixtures[d].size());
        for (int slot = 0; slot < count; ++slot) {
          Game game;
          game.id = ++id;
          game.league = league;
          game.day = static_cast<int>(d) + 1;
          game.teams = fixtures[d][static_cast<std::size_t>(slot)];
          game.goals = PlayGame(draws, game.teams, LeagueSeason::kSeason);
          game.kickOff = KickOff(saturday, slot, count);
          game.spectators = Capacity(game.teams.home) * (55 + draws.Below(46)) / 100;
          game.referee = 1 + draws.Below(kReferees);
          games_.push_back(std::move(game));
        }
      }
    }
    const int lastDay = LeagueSeason::Matchdays(1);
    std::size_t most = 0;
    for (const Game& game : games_) {
      if (game.league != 1 || game.day != lastDay) continue;
      if (featuredGame == 0 || game.goals.size() > most) {
        featuredGame = game.id;
        most = game.goals.size();
      }
    }
    games = static_cast<int>(games_.size());
  }

  static int Capacity(int team) { return 8000 + team * 7703 % 42000; }

  void WriteDocuments() {
    documents.push_back(Leagues());
    documents.push_back(Countries());
    documents.push_back(Stadiums());
    documents.push_back(Teams());
    documents.push_back(Players());
    documents.push_back(Referees());
    documents.push_back(Games());
    documents.push_back(Goals());
    documents.push_back(Standings());
    documents.push_back(Days());
    documents.push_back(Languages());
    documents.push_back(Translations());
  }

  static std::string Leagues() {
    DocumentWriter doc("leagues", {{"id", "integer", 0}, {"name", "string", 50}});
    for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
      doc.Number(league).Text(FactsOf(league).name).EndRow();
    }
    return doc.Finish();
  }

  static std::string Countries() {
    DocumentWriter doc("countries", {{"id", "integer", 0}, {"name", "string", 50}});
    for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
      doc.Number(league).Text(FactsOf(league).country).EndRow();
    }
    return doc.Finish();
  }

  static std::string Stadiums() {
    DocumentWriter doc("stadiums", {{"id", "integer", 0},
                                    {"name", "string", 60},
                                    {"country", "integer", 0},
                                    {"city", "string", 50},
                                    {"capacity", "integer", 0},
                                    {"build", "integer", 0},
                                    {"website", "string", 100}});
    for (int team = 1; team <= AllTeams(); ++team) {
      doc.Number(team)
          .Text(Town(team) + " " + kGroundWords[static_cast<std::size_t>(team % 5)])
          .Number(LeagueOf(team))
          .Text(Town(team))
          .Number(Capacity(team))
          .Number(1895 + team * 13 % 100)
          .Text("http://stadium." + Slug(team) + ".example")
          .EndRow();
    }
    return doc.Finish();
  }

  static std::string Teams() {
    DocumentWriter doc("teams", {{"id", "integer", 0},
                                 {"name", "string", 50},
                                 {"country", "integer", 0},
                                 {"fname", "string", 100},
                                 {"nname", "string", 50},
                                 {"founded", "date", 0},
                                 {"colors", "string", 50},
                                 {"members", "integer", 0},
                                 {"stadium", "integer", 0},
                                 {"phone", "string", 30},
                                 {"fax", "string", 30},
                                 {"homepage", "string", 100},
                                 {"mail", "string", 100}});
    for (int team = 1; team <= AllTeams(); ++team) {
      std::string phone = "0";
      phone += std::to_string(120 + team);
      phone += ' ';
      phone += std::to_string(100000 + team * 7919 % 900000);
      doc.Number(team)
          .Text(Town(team))
          .Number(LeagueOf(team))
          .Text(Town(team) + " " + kClubWords[static_cast<std::size_t>(team % 6)] + " F.C.")
          .Text(std::string("The ") + kNicknames[static_cast<std::size_t>(team % 10)])
          .Text(std::to_string(1870 + team * 7 % 50) + "-" + std::to_string(1 + team % 12) + "-" +
                std::to_string(1 + team % 28))
          .Text(kColours[static_cast<std::size_t>(team % 8)])
          .Number(800 + team * 937 % 12000)
          .Number(team)
          .Text(phone)
          .Text(phone + "9")
          .Text("http://www." + Slug(team) + "-fc.example")
          .Text("info@" + Slug(team) + "-fc.example")
          .EndRow();
    }
    return doc.Finish();
  }

  static std::string Players() {
    DocumentWriter doc("players", {{"id", "integer", 0}, {"name", "string", 60}});
    for (int team = 1; team <= AllTeams(); ++team) {
      for (int index = 0; index < kPlayersPerTeam; ++index) {
        const int id = PlayerId(team, index);
        doc.Number(id).Text(PersonName(id, 7, 11)).EndRow();
      }
    }
    return doc.Finish();
  }

  static std::string Referees() {
    DocumentWriter doc("referees", {{"id", "integer", 0}, {"name", "string", 60}});
    for (int referee = 1; referee <= kReferees; ++referee)
      doc.Number(referee).Text(PersonName(referee, 13, 17)).EndRow();
    return doc.Finish();
  }

  std::string Games() const {
    DocumentWriter doc("games", {{"id", "integer", 0},
                                 {"league", "integer", 0},
                                 {"season", "integer", 0},
                                 {"day", "integer", 0},
                                 {"teamh", "integer", 0},
                                 {"teamg", "integer", 0},
                                 {"result", "string", 10},
                                 {"resultp", "string", 10},
                                 {"date", "timestamp", 0},
                                 {"stadium", "integer", 0},
                                 {"spectators", "integer", 0},
                                 {"referee", "integer", 0}});
    for (const Game& game : games_) {
      doc.Number(game.id)
          .Number(game.league)
          .Number(LeagueSeason::kSeason)
          .Number(game.day)
          .Number(game.teams.home)
          .Number(game.teams.guest)
          .Text(Score(GoalsOf(game, true), GoalsOf(game, false)))
          .Text(Score(GoalsOf(game, true, 45), GoalsOf(game, false, 45)))
          .Text(game.kickOff)
          .Number(game.teams.home)
          .Number(game.spectators)
          .Number(game.referee)
          .EndRow();
    }
    return doc.Finish();
  }

  // Each goal with the score it made; most goals go to a team's first eleven, and most of
  // those to its forwards.
  std::string Goals() {
    DocumentWriter doc("goals", {{"id", "integer", 0},
                                 {"game", "integer", 0},
                                 {"player", "integer", 0},
                                 {"minute", "integer", 0},
                                 {"goal", "string", 10},
                                 {"league", "integer", 0}});
    Draws draws(424242);
    for (const Game& game : games_) {
      int home = 0;
      int guest = 0;
      for (const Goal& goal : game.goals) {
        (goal.home ? home : guest) += 1;
        const int team = goal.home ? game.teams.home : game.teams.guest;
        const int index = draws.Below(10) == 0 ? draws.Below(kPlayersPerTeam)
                                               : std::min(draws.Below(11), draws.Below(11));
        doc.Number(++goals)
            .Number(game.id)
            .Number(PlayerId(team, index))
            .Number(goal.minute)
            .Text(Score(home, guest))
            .Number(game.league)
            .EndRow();
      }
    }
    return doc.Finish();
  }

  // The standings after every matchday of every season: by points, then goal difference, then
  // goals scored. dev is the climb since the matchday before.
  std::string Standings() {
    DocumentWriter doc("tables", {{"id", "integer", 0},
                                  {"league", "integer", 0},
                                  {"season", "integer", 0},
                                  {"day", "integer", 0},
                                  {"team", "integer", 0},
                                  {"position", "integer", 0},
                                  {"dev", "integer", 0},
                                  {"games", "integer", 0},
                                  {"wins", "integer", 0},
                                  {"draws", "integer", 0},
                                  {"looses", "integer", 0},
                                  {"goals", "string", 10},
                                  {"diff", "integer", 0},
                                  {"points", "integer", 0}});
    for (const int season : kSeasons) {
      for (int league = 1; league <= LeagueSeason::kLeagues; ++league)
        WriteStandings(doc, league, season);
    }
    return doc.Finish();
  }

  void WriteStandings(DocumentWriter& doc, int league, int season) {
    const int first = LeagueSeason::FirstTeam(league);
    std::vector<Record> records(static_cast<std::size_t>(TeamsOf(league)));
    for (std::size_t t = 0; t < records.size(); ++t)
      records[t].team = first + static_cast<int>(t);
    std::vector<int> previous(records.size(), 0);
    const auto fixtures = Fixtures(league, season);
    Draws draws(static_cast<std::uint64_t>(league) * 1000003 + static_cast<std::uint64_t>(season));
    for (std::size_t d = 0; d < fixtures.size(); ++d) {
      const int day = static_cast<int>(d) + 1;
      for (const Pairing& pairing : fixtures[d]) {
        const auto [home, guest] = ResultOf(draws, league, season, day, pairing);
        Count(records[static_cast<std::size_t>(pairing.home - first)], home, guest);
        Count(records[static_cast<std::size_t>(pairing.guest - first)], guest, home);
      }
      std::vector<Record> ranked = records;
      std::stable_sort(ranked.begin(), ranked.end(), [](const Record& a, const Record& b) {
        if (a.points() != b.points()) return a.points() > b.points();
        if (a.diff() != b.diff()) return a.diff() > b.diff();
        return a.scored > b.scored;
      });
      for (std::size_t p = 0; p < ranked.size(); ++p) {
        const Record& r = ranked[p];
        const int position = static_cast<int>(p) + 1;
        int& before = previous[static_cast<std::size_t>(r.team - first)];
        doc.Number(++standingsRows)
            .Number(league)
            .Number(season)
            .Number(day)
            .Number(r.team)
            .Number(position)
            .Number(before == 0 ? 0 : before - position)
            .Number(r.games)
            .Number(r.wins)
            .Number(r.draws)
            .Number(r.looses)
            .Text(Score(r.scored, r.conceded))
            .Number(r.diff())
            .Number(r.points())
            .EndRow();
        before = position;
      }
    }
  }

  // The current season's results are its games'; earlier seasons are played out here, with
  // the same draws as the current one would have had.
  struct Result {
    int home;
    int guest;
  };
  Result ResultOf(Draws& draws, int league, int season, int day, const Pairing& pairing) const {
    if (season == LeagueSeason::kSeason) {
      for (const Game& game : games_) {
        if (game.league == league && game.day == day && game.teams.home == pairing.home)
          return {GoalsOf(game, true), GoalsOf(game, false)};
      }
    }
    Game game;
    game.teams = pairing;
    game.goals = PlayGame(draws, pairing, season);
    draws.Below(46);  // the spectators' draw
    draws.Below(kReferees);
    return {GoalsOf(game, true), GoalsOf(game, false)};
  }

  static std::string Days() {
    DocumentWriter doc("days", {{"id", "integer", 0},
                                {"league", "integer", 0},
                                {"year", "integer", 0},
                                {"day", "integer", 0}});
    int id = 0;
    for (const int season : kSeasons) {
      for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
        for (int day = 1; day <= LeagueSeason::Matchdays(league); ++day)
          doc.Number(++id).Number(league).Number(season).Number(day).EndRow();
      }
    }
    return doc.Finish();
  }

  static std::string Languages() {
    DocumentWriter doc("languages",
                       {{"id", "integer", 0}, {"keyword", "string", 20}, {"name", "string", 40}});
    doc.Number(1).Text("english").Text("English").EndRow();
    doc.Number(2).Text("german").Text("Deutsch").EndRow();
    return doc.Finish();
  }

  static std::string Translations() {
    DocumentWriter doc(
        "translations",
        {{"id", "integer", 0}, {"english", "string", 100}, {"german", "string", 100}});
    int id = 0;
    for (const Translation& t : kTranslations)
      doc.Number(++id).Text(t.english).Text(t.german).EndRow();
    return doc.Finish();
  }

  std::vector<Game> games_;
};

}  // namespace

LeagueSeason::LeagueSeason() {
  Builder builder;
  documents_ = std::move(builder.documents);
  games_ = builder.games;
  standingsRows_ = builder.standingsRows;
  goals_ = builder.goals;
  featuredGame_ = builder.featuredGame;
}

int LeagueSeason::Matchdays(int league) {
  return 2 * (TeamsOf(league) - 1);
}

int LeagueSeason::FirstTeam(int league) {
  int first = 1;
  for (int earlier = 1; earlier < league; ++earlier)
    first += TeamsOf(earlier);
  return first;
}
