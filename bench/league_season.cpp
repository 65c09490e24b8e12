/*
 * Draws three seasons of football for invented teams and turns them into the update documents. The
 * constructor drives it: PlayLeague draws the games of each league and season, AddStandings turns
 * them into table rows, and the games of the current season alone are kept, numbered and written
 * out with their goals. The other documents are computed from league, team and player numbers by
 * plain arithmetic. Every random draw comes from a generator with a fixed seed, so the order of
 * the draws is part of the result: one draw more, less or moved changes what follows it in that
 * generator.
 */
#include "bench/league_season.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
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

constexpr int kPlayersPerTeam = 25;
constexpr int kReferees = 30;
// Ascending, with the current season last. The ids in the standings and matchday documents are
// handed out in this order, so a change here renumbers them.
constexpr std::array<int, 3> kSeasons = {2005, 2006, LeagueSeason::kSeason};

// One league's fixed data; league n stands at index n - 1. The teams count must match the towns
// filled in: a league with fewer than 20 leaves the rest null, and Town must not reach those.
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

// PersonName takes its remainders by 30 and 40, the lengths of this list and the next, as
// literals. A name added or removed here needs the same change there.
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
  // Multiplies uniform draws until the product falls to exp(-lambda); the number of factors before
  // that is the count. With lambda 1.5 the limit is about 0.223: draws of 0.8, 0.5 and 0.4 give
  // products 0.8, 0.4 and 0.16, so the count is 2. A count of k uses k + 1 draws.
  const double limit = std::exp(-lambda);
  int count = 0;
  for (double product = draws.Unit(); product > limit; product *= draws.Unit())
    ++count;
  return count;
}

// A text of the tables above (ISO 8859-1 bytes) as a document holds it.
std::wstring W(std::string_view latin1) {
  return platform::FromLatin1(latin1);
}
std::wstring W(long long number) {
  return std::to_wstring(number);
}

// Leagues count from 1 and the array from 0. Nothing checks the range, so callers pass 1 to
// kLeagues.
int TeamsOf(int league) {
  return kLeagueFacts[static_cast<std::size_t>(league - 1)].teams;
}

const LeagueFacts& FactsOf(int league) {
  return kLeagueFacts[static_cast<std::size_t>(league - 1)];
}

// The team's number within its league, from 0.
int Slot(int team) {
  // Team ids run on through the leagues: 1 to 20, 21 to 40, 41 to 58. For team 25 the first pass
  // fails (25 < 21), first moves to 21, and 25 < 41 gives slot 4.
  int first = 1;
  for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
    if (team < first + TeamsOf(league)) return team - first;
    first += TeamsOf(league);
  }
  // Reached only by ids past the last team; LeagueOf puts those in the last league.
  return 0;
}

// Here first is moved on before the comparison, so it is the first team of the next league. Team
// 20 is below 21 and belongs to league 1; team 21 is not, and falls to league 2 with 21 < 41.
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

// Valid for teams 1 to AllTeams(): their slots stay below the league's team count and so clear of
// the null towns at the end of league 3.
std::string Town(int team) {
  return FactsOf(LeagueOf(team)).towns[static_cast<std::size_t>(Slot(team))];
}

// The letters of the town's name, for host names.
std::string Slug(int team) {
  // Blanks and accented letters are dropped, not replaced: "Kestrel Vale" becomes "kestrelvale"
  // and "B\xE4renfels" becomes "brenfels". The explicit ASCII ranges keep the result independent
  // of the locale.
  std::string slug;
  for (const char c : Town(team)) {
    if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') slug += c;
  }
  return slug;
}

// Month and day carry no leading zero, as in 2006-8-12.
std::string Date(std::chrono::year_month_day day) {
  return std::to_string(static_cast<int>(day.year())) + "-" +
         std::to_string(static_cast<unsigned>(day.month())) + "-" +
         std::to_string(static_cast<unsigned>(day.day()));
}

// Goes through sys_days, a plain count of days, so that steps across the end of a month or year
// come out right.
std::chrono::year_month_day AddDays(std::chrono::year_month_day day, int days) {
  return std::chrono::year_month_day(std::chrono::sys_days(day) + std::chrono::days(days));
}

// The index counts from 0 within the team: team 1 has players 1 to 25, team 2 has 26 to 50.
// Players and GoalsDocument both number through here, which keeps each scorer a player that
// exists.
int PlayerId(int team, int index) {
  return (team - 1) * kPlayersPerTeam + index + 1;
}

// The steps share no factor with 30 and 40, so each list is gone through in full before a name
// returns. Without number / 40 the pairs would repeat after 120 numbers. Player 1, with steps 7
// and 11, gets indexes 7 and 11, "Henrik Lindqvist"; player 121 gets 7 again but (1331 + 3) % 40 =
// 14, "Henrik Olsen".
std::string PersonName(int number, int firstStep, int lastStep) {
  return std::string(kFirstNames[static_cast<std::size_t>(number * firstStep % 30)]) + " " +
         kLastNames[static_cast<std::size_t>((number * lastStep + number / 40) % 40)];
}

// Every team against every other, at home and away. The order of the teams changes with the
// season, so each season has its own fixtures.
std::vector<std::vector<Pairing>> Fixtures(int league, int season) {
  // DoubleRoundRobin pairs the numbers 0 to n - 1, and order maps these to team ids. In season
  // 2007 league 1 is rotated by 2007 % 20 = 7, so number 0 stands for team 8 and number 13 for
  // team 1.
  const int n = TeamsOf(league);
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), LeagueSeason::FirstTeam(league));
  std::rotate(order.begin(), order.begin() + season % n, order.end());
  std::vector<std::vector<Pairing>> days = DoubleRoundRobin(n);
  for (std::vector<Pairing>& games : days) {
    for (Pairing& game : games)
      game = {order[static_cast<std::size_t>(game.home)],
              order[static_cast<std::size_t>(game.guest)]};
  }
  return days;
}

// How good a team is in a season, from 40 to 105.
int Strength(int team, int season) {
  // The first generator is seeded by the team alone, so this larger part stays the same in every
  // season; the second also takes the season in. Both are local, so asking for a strength uses up
  // no draw of the league's own sequence, and the answer is the same however often it is asked.
  Draws base(static_cast<std::uint64_t>(team) * 7919);
  Draws form(static_cast<std::uint64_t>(team) * 104729 + static_cast<std::uint64_t>(season));
  return 40 + base.Below(50) + form.Below(16);
}

// The flag tells which side scored. Scorer and score are not kept here; GoalsDocument works them
// out.
struct Goal {
  int minute;
  bool home;
};

// Teams are league-wide ids, not slots, and day counts from 1. The id stays 0 until the
// constructor numbers the games of the current season; earlier seasons never get one.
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

// Minutes run from 1 to 90, so the default counts the whole game; GamesDocument passes 45 for the
// half-time score.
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
  // Held as double so that the divisions below keep their fractions. Two teams of strength 70 give
  // 2.5 * 70 / 140 + 0.25 = 1.5 expected goals at home and 1.25 - 0.1 = 1.15 away.
  const double home = Strength(teams.home, season);
  const double guest = Strength(teams.guest, season);
  const double homeGoals = 2.5 * home / (home + guest) + 0.25;
  const double guestGoals = std::max(0.3, 2.5 * guest / (home + guest) - 0.1);
  std::vector<Goal> goals;
  for (int k = DrawPoisson(draws, homeGoals); k > 0; --k)
    goals.push_back({1 + draws.Below(90), true});
  for (int k = DrawPoisson(draws, guestGoals); k > 0; --k)
    goals.push_back({1 + draws.Below(90), false});
  // Goals were added side by side, not in time, and GoalsDocument counts the score up in this
  // order. The stable sort leaves a home goal ahead of a guest goal of the same minute, which also
  // settles the order of ties and keeps the bytes the same on every run.
  std::stable_sort(goals.begin(), goals.end(),
                   [](const Goal& a, const Goal& b) { return a.minute < b.minute; });
  return goals;
}

// Friday evening, most games on Saturday afternoon, two on Sunday.
std::string KickOff(std::chrono::year_month_day saturday, int slot, int games) {
  // With ten games, slot 0 is on Friday, slots 1 to 7 on Saturday, and slots 8 and 9 on Sunday.
  if (slot == 0) return Date(AddDays(saturday, -1)) + " 20:30";
  if (slot == games - 2) return Date(AddDays(saturday, 1)) + " 15:00";
  if (slot == games - 1) return Date(AddDays(saturday, 1)) + " 17:30";
  return Date(saturday) + " 15:30";
}

int Capacity(int team) {
  // The remainder is taken before the sum, so the result lies between 8,000 and 49,999. Team 6 has
  // 46218 % 42000 = 4218, hence 12,218 places.
  return 8000 + team * 7703 % 42000;
}

// Every game of a league's season, matchday by matchday; earlier seasons start a year, two
// years, before the current one. Game ids are left to the caller.
std::vector<Game> PlayLeague(int league, int season) {
  std::vector<Game> games;
  const auto fixtures = Fixtures(league, season);
  // Each league and season has a generator of its own, so its results don't depend on which others
  // are played, or in what order.
  Draws draws(static_cast<std::uint64_t>(league) * 1000003 + static_cast<std::uint64_t>(season));
  // Steps back 364 days, 52 whole weeks, and not a calendar year, so that the start stays a
  // Saturday: 2006-8-12 leads to 2005-8-13. KickOff counts its Friday and Sunday from that day.
  const auto start = AddDays(FactsOf(league).start, -364 * (LeagueSeason::kSeason - season));
  for (std::size_t d = 0; d < fixtures.size(); ++d) {
    const auto saturday = AddDays(start, static_cast<int>(d) * 7);
    const int count = static_cast<int>(fixtures[d].size());
    for (int slot = 0; slot < count; ++slot) {
      Game game;
      game.league = league;
      game.day = static_cast<int>(d) + 1;
      game.teams = fixtures[d][static_cast<std::size_t>(slot)];
      // The draws of a game come in a fixed order: goals, then spectators, then the referee.
      // Swapping these lines changes this game and all later ones of the league's season.
      game.goals = PlayGame(draws, game.teams, season);
      game.kickOff = KickOff(saturday, slot, count);
      // Between 55 and 100 percent of the home ground's capacity, so a game never has more
      // spectators than places. The multiplication comes first because integer division would
      // otherwise lose the percentage.
      game.spectators = Capacity(game.teams.home) * (55 + draws.Below(46)) / 100;
      game.referee = 1 + draws.Below(kReferees);
      games.push_back(std::move(game));
    }
  }
  return games;
}

UpdateDocument Leagues() {
  UpdateDocument doc = SampleDocument(SampleTable::kLeagues);
  for (int league = 1; league <= LeagueSeason::kLeagues; ++league)
    doc.rows.push_back({W(league), W(FactsOf(league).name)});
  return doc;
}

// Countries take the league's number as id, which is why Teams can write LeagueOf(team) as a
// team's country.
UpdateDocument Countries() {
  UpdateDocument doc = SampleDocument(SampleTable::kCountries);
  for (int league = 1; league <= LeagueSeason::kLeagues; ++league)
    doc.rows.push_back({W(league), W(FactsOf(league).country)});
  return doc;
}

// Each team has its own stadium, with the team's id.
UpdateDocument Stadiums() {
  UpdateDocument doc = SampleDocument(SampleTable::kStadiums);
  for (int team = 1; team <= AllTeams(); ++team) {
    doc.rows.push_back({W(team),
                        W(Town(team) + " " + kGroundWords[static_cast<std::size_t>(team % 5)]),
                        W(LeagueOf(team)), W(Town(team)), W(Capacity(team)),
                        W(1895 + team * 13 % 100), W("http://stadium." + Slug(team) + ".example")});
  }
  return doc;
}

UpdateDocument Teams() {
  UpdateDocument doc = SampleDocument(SampleTable::kTeams);
  for (int team = 1; team <= AllTeams(); ++team) {
    // The step 7919 times the 58 teams stays below 900000, so no two teams share a number. Team 1
    // gets "0121 107919", and its fax adds a 9 at the end.
    const std::string phone =
        "0" + std::to_string(120 + team) + " " + std::to_string(100000 + team * 7919 % 900000);
    doc.rows.push_back(
        {W(team), W(Town(team)), W(LeagueOf(team)),
         W(Town(team) + " " + kClubWords[static_cast<std::size_t>(team % 6)] + " F.C."),
         W(std::string("The ") + kNicknames[static_cast<std::size_t>(team % 10)]),
         W(1870 + team * 7 % 50), W(kColours[static_cast<std::size_t>(team % 8)]),
         W(800 + team * 937 % 12000), W(team), W(phone), W(phone + "9"),
         W("http://www." + Slug(team) + "-fc.example"), W("info@" + Slug(team) + "-fc.example")});
  }
  return doc;
}

UpdateDocument Players() {
  UpdateDocument doc = SampleDocument(SampleTable::kPlayers);
  for (int team = 1; team <= AllTeams(); ++team) {
    for (int index = 0; index < kPlayersPerTeam; ++index) {
      const int id = PlayerId(team, index);
      doc.rows.push_back({W(id), W(PersonName(id, 7, 11))});
    }
  }
  return doc;
}

// Ids 1 to kReferees are the ones PlayLeague draws from. Other steps than the players' keep the
// two lists of names from running alike.
UpdateDocument Referees() {
  UpdateDocument doc = SampleDocument(SampleTable::kReferees);
  for (int referee = 1; referee <= kReferees; ++referee)
    doc.rows.push_back({W(referee), W(PersonName(referee, 13, 17))});
  return doc;
}

// Writes the current season into every row, so only games of that season may be passed, and their
// ids must be set already. The home team's id is written a second time as the stadium, which has
// the same id.
UpdateDocument GamesDocument(const std::vector<Game>& games) {
  UpdateDocument doc = SampleDocument(SampleTable::kGames);
  for (const Game& game : games) {
    doc.rows.push_back({W(game.id), W(game.league), W(LeagueSeason::kSeason), W(game.day),
                        W(game.teams.home), W(game.teams.guest),
                        W(Score(GoalsOf(game, true), GoalsOf(game, false))),
                        W(Score(GoalsOf(game, true, 45), GoalsOf(game, false, 45))),
                        W(game.kickOff), W(game.teams.home), W(game.spectators), W(game.referee)});
  }
  return doc;
}

// Each goal with the score it made; most goals go to a team's first eleven, and most of
// those to its forwards.
UpdateDocument GoalsDocument(const std::vector<Game>& games) {
  UpdateDocument doc = SampleDocument(SampleTable::kGoals);
  Draws draws(424242);
  for (const Game& game : games) {
    int home = 0;
    int guest = 0;
    for (const Goal& goal : game.goals) {
      // Counted before the row is written, so the row holds the score after this goal: the first
      // goal of a game reads 1:0 or 0:1.
      ++(goal.home ? home : guest);
      const int team = goal.home ? game.teams.home : game.teams.guest;
      // One goal in ten may go to any of the 25 players. Otherwise the lower of two draws from 0
      // to 10 counts, which favours low indexes: draws of 7 and 3 give player index 3. Which of
      // the two is drawn first doesn't matter to the minimum.
      const int index = draws.Below(10) == 0 ? draws.Below(kPlayersPerTeam)
                                             : std::min(draws.Below(11), draws.Below(11));
      // The size is read before the row is added, so ids run from 1 without gaps.
      doc.rows.push_back({W(static_cast<long long>(doc.rows.size()) + 1), W(game.id),
                          W(PlayerId(team, index)), W(goal.minute), W(Score(home, guest)),
                          W(game.league)});
    }
  }
  return doc;
}

// The standings after every matchday of the league's season, from its games.
void AddStandings(UpdateDocument& tables, int league, int season, const std::vector<Game>& games) {
  // Only this league's teams go in, with their names, and games must hold one league and one
  // season; the standings are worked out from nothing else.
  std::vector<StandingsTeam> teams;
  for (int team = LeagueSeason::FirstTeam(league);
       team < LeagueSeason::FirstTeam(league) + TeamsOf(league); ++team) {
    teams.push_back({team, W(Town(team))});
  }
  std::vector<StandingsGame> played;
  for (const Game& game : games) {
    played.push_back(
        {game.day, game.teams.home, game.teams.guest, GoalsOf(game, true), GoalsOf(game, false)});
  }
  for (const Standings& table : ComputeStandings(teams, played)) {
    for (const StandingsRow& row : table.rows) {
      // The document is shared by all leagues and seasons, so ids go on from the rows earlier
      // calls have added.
      const int id = static_cast<int>(tables.rows.size()) + 1;
      tables.rows.push_back(StandingsValues(id, league, season, table.day, row));
    }
  }
}

// Gives (38 + 38 + 34) * 3 = 330 rows, with the season 2007 in the last 110. The earlier seasons
// are listed too, since their standings refer to these matchdays.
UpdateDocument Days() {
  UpdateDocument doc = SampleDocument(SampleTable::kDays);
  for (const int season : kSeasons) {
    for (int league = 1; league <= LeagueSeason::kLeagues; ++league) {
      for (int day = 1; day <= LeagueSeason::Matchdays(league); ++day) {
        doc.rows.push_back(
            {W(static_cast<long long>(doc.rows.size()) + 1), W(league), W(season), W(day)});
      }
    }
  }
  return doc;
}

UpdateDocument Languages() {
  return {L"languages",
          {{L"id", L"integer", 0}, {L"keyword", L"string", 20}, {L"name", L"string", 40}},
          {{L"1", L"english", L"English"}, {L"2", L"german", L"Deutsch"}}};
}

// The columns are spelled out here, as for the languages, instead of coming from SampleDocument.
// The words pass through W because the German ones hold Latin-1 bytes.
UpdateDocument Translations() {
  UpdateDocument doc{
      L"translations",
      {{L"id", L"integer", 0}, {L"english", L"string", 100}, {L"german", L"string", 100}},
      {}};
  for (const Translation& t : kTranslations)
    doc.rows.push_back({W(static_cast<long long>(doc.rows.size()) + 1), W(t.english), W(t.german)});
  return doc;
}

}  // namespace

LeagueSeason::LeagueSeason() {
  std::vector<Game> current;
  UpdateDocument tables = SampleDocument(SampleTable::kTables);
  for (const int season : kSeasons) {
    for (int league = 1; league <= kLeagues; ++league) {
      std::vector<Game> games = PlayLeague(league, season);
      AddStandings(tables, league, season, games);
      // Earlier seasons are played only for their standings; their games are dropped at the end of
      // this pass.
      if (season == kSeason) current.insert(current.end(), games.begin(), games.end());
    }
  }
  std::size_t most = 0;
  for (std::size_t i = 0; i < current.size(); ++i) {
    // A reference, so that the id is stored in the vector. This loop has to run before
    // GoalsDocument and GamesDocument, which both write the id.
    Game& game = current[i];
    game.id = static_cast<int>(i) + 1;
    if (game.league != 1 || game.day != Matchdays(1)) continue;
    // The check for 0 takes the first game of the matchday even when it has no goals; without it a
    // matchday of goalless games would leave no featured game. The strict comparison keeps the
    // earlier game among equals.
    if (featuredGame_ == 0 || game.goals.size() > most) {
      featuredGame_ = game.id;
      most = game.goals.size();
    }
  }
  const UpdateDocument goals = GoalsDocument(current);
  games_ = static_cast<int>(current.size());
  goals_ = static_cast<int>(goals.rows.size());
  standingsRows_ = static_cast<int>(tables.rows.size());
  // This order is the one Documents() hands out, and so the one an update applies.
  const UpdateDocument documents[] = {Leagues(),
                                      Countries(),
                                      Stadiums(),
                                      Teams(),
                                      Players(),
                                      Referees(),
                                      GamesDocument(current),
                                      goals,
                                      tables,
                                      Days(),
                                      Languages(),
                                      Translations()};
  for (const UpdateDocument& document : documents) {
    std::string bytes;
    if (!WriteUpdateDocument(document, bytes, error_)) {
      // Puts the document's name in front of the writer's message, then drops the documents
      // already written, so that a caller gets the full set or none.
      error_ = platform::ToUtf8(document.name) + ": " + error_;
      documents_.clear();
      return;
    }
    documents_.push_back(std::move(bytes));
  }
}

int LeagueSeason::Matchdays(int league) {
  // A team meets each of the others twice, one game per matchday: 20 teams need 2 * 19 = 38, 18
  // teams need 34. This holds for even team counts, where nobody sits out.
  return 2 * (TeamsOf(league) - 1);
}

// Adds up the leagues before this one: 1, 21 and 41 for leagues 1, 2 and 3.
int LeagueSeason::FirstTeam(int league) {
  int first = 1;
  for (int earlier = 1; earlier < league; ++earlier)
    first += TeamsOf(earlier);
  return first;
}
