// The league files of the open data beyond the layouts of Germany and England: date lines above
// timed games, goals under regular games, stages of split seasons, play-off sections in every
// spelling, calendar-year seasons, old files without matchday headings, and the data no game can
// have, which are refused with their line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sampledata/openfootball_json.h"
#include "sampledata/openfootball_results.h"

namespace {

// "day[c|r] home h-g guest Y-M-D H:M [note] goals", "home - guest" for a game that counts
// nothing; c and r mark the championship and relegation rounds.
std::string Describe(const ResultGame& game) {
  // A game without a result shows "-" whatever its goal fields hold, so cancelled, annulled and
  // future games look alike but for their note.
  const std::string score =
      game.played ? std::to_string(game.homeGoals) + "-" + std::to_string(game.guestGoals) : "-";
  // The stage letter follows the number directly: matchday 23 of the championship round is "23c",
  // of the relegation round "23r".
  std::string text = std::to_string(game.day);
  if (game.stage == RoundStage::kChampionship) text += "c";
  if (game.stage == RoundStage::kRelegation) text += "r";
  // Numbers are not padded, so five o'clock reads "17:0", and a game without a kick-off time reads
  // "-1:-1". The expected strings must be written the same way.
  text += " " + platform::ToUtf8(game.home) + " " + score + " " + platform::ToUtf8(game.guest) +
          " " + std::to_string(game.year) + "-" + std::to_string(game.month) + "-" +
          std::to_string(game.dayOfMonth) + " " + std::to_string(game.hour) + ":" +
          std::to_string(game.minute);
  if (!game.note.empty()) text += " [" + platform::ToUtf8(game.note) + "]";
  if (!game.goals.empty()) text += " goals " + std::to_string(game.goals.size());
  return text;
}

// Everything one read gives, with the games also as lines of text, so that a failed comparison
// prints them readably.
struct Read {
  bool ok = false;
  SeasonResults results;
  ReadError error;
  std::vector<std::string> games;
};

// Runs the reader for the text or the JSON form. The games are described even after a failed read,
// from whatever the reader had stored by then.
Read ReadText(const std::string& text, bool json = false) {
  Read read;
  read.ok = json ? ReadJsonResults(text, read.results, read.error)
                 : ReadResults(text, read.results, read.error);
  for (const ResultGame& game : read.results.games)
    read.games.push_back(Describe(game));
  return read;
}

TEST(LeagueFiles, ReadEveryLayoutOfTheOtherLeagues) {
  struct Case {
    const char* what;
    // Some literals are split after an escape, as in "\xAD" "a": a hex escape takes every hex
    // digit that follows, so an a, b or c directly behind it would become part of the number.
    std::string text;
    // The expected games in file order. They hold UTF-8, as Describe converts the names to it, so
    // accented letters can stand here as they are.
    std::vector<std::string> games;
  };
  // Dates without a year take it from the season: in 2024/25, Aug 3 is in 2024 and Apr 12 in 2025.
  // Split rounds numbered from 1 count on from the regular season, so Championship Round 1 after
  // matchday 22 is 23, while rounds already numbered 34 keep that number. Without matchday
  // headings each new date is the next matchday and a date seen before returns to its own: Sep 8,
  // Sep 15, Sep 8 give 1, 2, 1.
  const std::vector<Case> cases = {
      {"a date line without a time above games that start with theirs",
       "= Spain Primera Divisi\xC3\xB3n 2023/24\n"
       "\xE2\x96\xAA Matchday 1\n"
       "Fri Aug 11\n"
       "  19:30 UD Almer\xC3\xAD"
       "a 0-2 (0-2) Rayo Vallecano de Madrid\n"
       "  21:30 Sevilla FC 1-2 (1-1) Valencia CF\n",
       {"1 UD Almería 0-2 Rayo Vallecano de Madrid 2023-8-11 19:30",
        "1 Sevilla FC 1-2 Valencia CF 2023-8-11 21:30"}},
      {"goals under the games of a regular file",
       "= Austria | Bundesliga 2025/26\n"
       "\xE2\x96\xAA Regular Season - 1\n"
       "Sat Aug 2\n"
       "  17:00   Wolfsberger AC  0-2 (0-0)  SCR Altach\n"
       "                  (Ousmane Diawara 72', Alexander Gorgon 84')\n"
       "  19:30   SV Ried  2-2 (1-1)  FC Salzburg\n"
       "                  (Kingstone MUTANDWA 31', Oliver Steurer 53';\n"
       "                   Sota Kitano 9', Yorbe Vertessen 90+6')\n",
       {"1 Wolfsberger AC 0-2 SCR Altach 2025-8-2 17:0 goals 2",
        "1 SV Ried 2-2 FC Salzburg 2025-8-2 19:30 goals 4"}},
      {"stages in front of the matchdays, the split rounds counting on",
       "= Austria | Bundesliga 2025/26\n"
       "\xE2\x96\xAA Regular Season - 22\n"
       "Sun Mar 8 2026\n"
       "  17:00   A  1-0  B\n"
       "\xE2\x96\xAA Championship Round - 1\n"
       "Fri Mar 13\n"
       "  19:30   A v C  0-0 (0-0)\n"
       "\xE2\x96\xAA Relegation Round - 1\n"
       "Sat Mar 14\n"
       "  17:00   B v D  3-1\n",
       {"22 A 1-0 B 2026-3-8 17:0", "23c A 0-0 C 2026-3-13 19:30", "23r B 3-1 D 2026-3-14 17:0"}},
      {"stages after a comma, numbered on",
       "= Scottish Premiership 2024/25\n"
       "\xC2\xBB League, Matchday 1\n"
       "  Sat Aug 3\n"
       "    A v B  2-0\n"
       "\xC2\xBB Regular, Matchday 33\n"
       "  Sat Apr 12\n"
       "    A v C  1-1\n"
       "\xE2\x96\xAA Championship, Matchday 34\n"
       "  Sat Apr 26\n"
       "    A v B  0-1\n"
       "\xE2\x96\xAA Relegation, Matchday 34\n"
       "  Sat Apr 26\n"
       "    C v D  2-2\n",
       {"1 A 2-0 B 2024-8-3 -1:-1", "33 A 1-1 C 2025-4-12 -1:-1", "34c A 0-1 B 2025-4-26 -1:-1",
        "34r C 2-2 D 2025-4-26 -1:-1"}},
      {"full month names, names with parentheses, notes",
       "= English Football League 1888/89\n"
       "Matchday 1\n"
       "  Thu June 11 1889\n"
       "    Accrington FC (1878-1896)  2-2  Everton FC\n"
       "    Derby County  v Stoke City  3-0 [awarded]\n"
       "    Bolton Wanderers  v Burnley FC  4-1 [annulled]\n"
       "    Notts County  v Aston Villa  [cancelled]\n",
       {"1 Accrington FC (1878-1896) 2-2 Everton FC 1889-6-11 -1:-1",
        "1 Derby County 3-0 Stoke City 1889-6-11 -1:-1 [awarded]",
        "1 Bolton Wanderers - Burnley FC 1889-6-11 -1:-1 [annulled]",
        "1 Notts County - Aston Villa 1889-6-11 -1:-1 [cancelled]"}},
      {"an old file without matchday headings: one matchday per date",
       "= English Football League 1888/89\n"
       "[Sat Sep/8]\n"
       "  Bolton Wanderers  3-6  Derby County\n"
       "  Everton FC  2-1  Accrington FC\n"
       "[Sat Sep/15]\n"
       "  Derby County  1-2  Blackburn Rovers\n"
       "[Sat Sep/8]\n"
       "  Stoke City  0-2  West Bromwich Albion\n",
       {"1 Bolton Wanderers 3-6 Derby County 1888-9-8 -1:-1",
        "1 Everton FC 2-1 Accrington FC 1888-9-8 -1:-1",
        "2 Derby County 1-2 Blackburn Rovers 1888-9-15 -1:-1",
        "1 Stoke City 0-2 West Bromwich Albion 1888-9-8 -1:-1"}},
      {"a calendar-year season",
       "= Brazil S\xC3\xA9rie A 2025\n"
       "\xE2\x96\xAA Matchday 1\n"
       "  Sat Mar 29\n"
       "    18:30  S\xC3\xA3o Paulo FC  v SC Recife  0-0\n"
       "\xE2\x96\xAA Matchday 38\n"
       "  Sun Dec 7\n"
       "    16:00  SC Recife  v Santos FC\n",
       {"1 São Paulo FC 0-0 SC Recife 2025-3-29 18:30", "38 SC Recife - Santos FC 2025-12-7 16:0"}},
      {"a calendar-year season that ends in the next year's first months",
       "= Brasileiro S\xC3\xA9rie A 2020\n"
       "\xC2\xBB Matchday 1\n"
       "  Sat Aug/8 2020\n"
       "    19.00  A  v B  0-2\n"
       "  Tue Jan/26 2021\n"
       "    20.00  C  v D  1-1\n"
       "\xC2\xBB Matchday 38\n"
       "  Thu Feb/25\n"
       "    21.30  A  v C  2-1\n"
       "\xC2\xBB Matchday 2\n"
       "  Sat Aug/15\n"
       "    17.00  B  v D  0-0\n",
       {"1 A 0-2 B 2020-8-8 19:0", "1 C 1-1 D 2021-1-26 20:0", "38 A 2-1 C 2021-2-25 21:30",
        "2 B 0-0 D 2020-8-15 17:0"}},
      {"nested stage headings over the matchdays after a split, then play-offs for places",
       "= \xC3\x96sterr. Bundesliga 2019/20\n"
       "\xE2\x96\xAA Matchday 22\n"
       "Sun Mar 8 2020\n"
       "  14:30  A  2-0 (0-0)  B\n"
       "\xE2\x96\xAA Relegation\n"
       "\xE2\x96\xAA\xE2\x96\xAA Matchday 23\n"
       "Tue Jun 2\n"
       "  18:30  B  0-5 (0-3)  D\n"
       "\xE2\x96\xAA Championship\n"
       "\xE2\x96\xAA\xE2\x96\xAA Matchday 23\n"
       "Wed Jun 3\n"
       "  20:30  A  1-1  C\n"
       "\xE2\x96\xAA\xE2\x96\xAA Matchday 24\n"
       "Sun Jun 7\n"
       "  17:00  C  3-0  A\n"
       "\xE2\x96\xAA Europa League Finals\n"
       "\xE2\x96\xAA\xE2\x96\xAA Semifinals\n"
       "Tue Jul 7\n"
       "  18:30  B  1-0  D\n"
       "\xE2\x96\xAA\xE2\x96\xAA Final\n"
       "Fri Jul 10\n"
       "  20:30  B  2-1  E\n",
       {"22 A 2-0 B 2020-3-8 14:30", "23r B 0-5 D 2020-6-2 18:30", "23c A 1-1 C 2020-6-3 20:30",
        "24c C 3-0 A 2020-6-7 17:0"}},
      {"a game without its result written with a dash, names with digits and slashes",
       "= Regionalliga Ost 2019/20\n"
       "\xE2\x96\xAA Matchday 1\n"
       "Fri Aug 2 2019\n"
       "  19:30  SC Neusiedl/See 1919  -  ASV Dra\xC3\x9F"
       "burg  [cancelled]\n"
       "  19:30  A  -  B  [postponed]\n",
       {"1 SC Neusiedl/See 1919 - ASV Draßburg 2019-8-2 19:30 [cancelled]",
        "1 A - B 2019-8-2 19:30 [postponed]"}},
      {"Brazilian matchdays and dates, without a year",
       "=  Brasileiro S\xC3\xA9rie A 2019\n"
       "Rodada 1\n"
       "[S\xC3\xA1"
       "b, 27/Abril]\n"
       "  S\xC3\xA3o Paulo FC  2-0  Botafogo RJ\n"
       "Rodada 38\n"
       "[Dom, 8/Dez]\n"
       "  Flamengo RJ  4-0  Avai FC\n",
       {"1 São Paulo FC 2-0 Botafogo RJ 2019-4-27 -1:-1",
        "38 Flamengo RJ 4-0 Avai FC 2019-12-8 -1:-1"}},
      {"Spanish matchdays and weekdays with accents in the German date form",
       "= Argentina Primera Division 2018/19\n"
       "Jornada 1\n"
       "[S\xC3\xA1"
       "b. 11.8.]\n"
       "  Patronato  0-0  Col\xC3\xB3n Santa Fe\n",
       {"1 Patronato 0-0 Colón Santa Fe 2018-8-11 -1:-1"}},
      {"converted files: dates without a weekday, games that lost their indentation",
       "= English Premier League 2023/24\n"
       "\xE2\x96\xAA Round 3\n"
       "Aug 25\n"
       "Chelsea       3-0 Luton\n"
       "Aug 26\n"
       "  Bournemouth   0-2 Tottenham\n",
       {"3 Chelsea 3-0 Luton 2023-8-25 -1:-1", "3 Bournemouth 0-2 Tottenham 2023-8-26 -1:-1"}},
      {"a final table in a comment over several lines",
       "= Bundesliga 1963/64\n"
       "<!-- Final Table:\n"
       " 1. 1. FC K\xC3\xB6ln   30 17 11  2  78- 40  45\n"
       "16. 1. FC Saarbr\xC3\xBC"
       "cken  30  6  5 19  44- 72  17  -->\n"
       "<!-- one line -->\n"
       "\xE2\x96\xAA Round 1\n"
       "Sat Aug 24 1963\n"
       "  Werder  3-2  Dortmund\n",
       {"1 Werder 3-2 Dortmund 1963-8-24 -1:-1"}},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.text);
    EXPECT_TRUE(read.ok) << c.what << ": " << read.error.line << ": " << read.error.message;
    // The whole lists are compared, so a game too many, such as one of the Europa League finals,
    // fails as surely as a missing one.
    EXPECT_EQ(read.games, c.games) << c.what;
  }
  // The case is found by its description, so rewording that text there means changing it here as
  // well; the check below stops the test before an end iterator is used.
  const auto calendar = std::find_if(cases.begin(), cases.end(), [](const Case& c) {
    return std::string(c.what) == "a calendar-year season";
  });
  ASSERT_NE(calendar, cases.end());
  const Read brazil = ReadText(calendar->text);
  // The year is cut off the heading and leaves the bare name of the league.
  EXPECT_EQ(brazil.results.name, L"Brazil S\u00E9rie A");
  EXPECT_EQ(brazil.results.seasonYear, 2025);
  EXPECT_TRUE(brazil.results.calendarYear);
}

TEST(LeagueFiles, GoalsUnderARegularGameAreKeptOnlyWhenTheyAddUp) {
  const Read read = ReadText(
      "= Liga 2025/26\n\xE2\x96\xAA Matchday 1\nSat Aug 2\n"
      "  17:00   A  2-0  B\n"
      "                  (X 12')\n"
      "  17:00   C  1-0  D\n"
      "                  (Y 45+4'(p))\n");
  ASSERT_TRUE(read.ok) << read.error.message;
  // The first game ended 2-0 but lists one goal, so it loses its list and keeps its score. The
  // second, 1-0 with one goal, keeps both.
  EXPECT_EQ(read.games, (std::vector<std::string>{"1 A 2-0 B 2025-8-2 17:0",
                                                  "1 C 1-0 D 2025-8-2 17:0 goals 1"}));
  EXPECT_EQ(
      read.results.leftOut,
      std::vector<std::string>{"4: the goals listed do not add up to the score and are left out"});
  // "45+4'(p)" is split into minute 45, 4 added minutes and the penalty mark. The goal is the home
  // team's because no ';' stands before it; the guests' goals follow one.
  const ResultGoal& goal = read.results.games[1].goals[0];
  EXPECT_EQ(goal.player, L"Y");
  EXPECT_EQ(goal.minute, 45);
  EXPECT_EQ(goal.addedMinute, 4);
  EXPECT_TRUE(goal.penalty);
  EXPECT_TRUE(goal.home);
  // A date line without a time is no detailed header: nothing below it is a line-up.
  EXPECT_TRUE(read.results.games[0].ground.empty());
}

// Each heading follows a league game and has a game of its own below it. That game must vanish
// without failing the read, and a note must say so.
TEST(LeagueFiles, PlayOffSectionsInEverySpellingAreLeftOut) {
  // What stands around a heading matters. "Championship" and "Relegation" with nested matchday
  // headings below them, or with a matchday after a comma, are stages of the league whose games
  // count; here they stand alone above a date.
  const std::vector<std::string> headings = {
      "== Playoffs",
      "== Play-offs ==",
      "\xC2\xBB Play-off",
      "\xC2\xBB Playoff Final",
      "\xE2\x96\xAA Conference League Play-offs - 1st Round",
      "\xE2\x96\xAA Conference League Play-offs - Final",
      "\xC2\xBB Relegation",
      "\xC2\xBB Relegation - 1",
      "\xC2\xBB Relegation Play-off",
      "\xC2\xBB Promotion Playoffs - Semi-finals",
      "Promotion/Relegation",
      "Play-offs",
      "Play Off",
      // After the league's games, knock-out rounds and other stages are play-offs for places.
      "\xE2\x96\xAA Final",
      "Semifinals",
      "\xE2\x96\xAA Europa League Finals",
      "\xE2\x96\xAA Europa League, Round 1",
      "\xE2\x96\xAA Conference League, Matchday 1",
      "\xE2\x96\xAA Championship",
      "\xE2\x96\xAA Group A",
  };
  for (const std::string& heading : headings) {
    const Read read = ReadText(
        "= English Premier League 2006/07\nMatchday 38\n[Sun May/13]\n"
        "  Arsenal FC  1-1  Aston Villa\n" +
        heading + "\n[Mon May/14]\n  Chelsea FC  1-0  Everton FC\n");
    EXPECT_TRUE(read.ok) << heading << ": " << read.error.message;
    // The one game left is Arsenal's, above the heading.
    EXPECT_EQ(read.games.size(), 1u) << heading;
    // One note covers the whole section, and this check stops the test before the note is read
    // below.
    ASSERT_EQ(read.results.leftOut.size(), 1u) << heading;
    EXPECT_EQ(read.results.leftOut[0].substr(0, 2), "5:") << heading;
  }
}

// Appends one line at a time to a start that reads well, so the refusal can only come from that
// line, and checks its number as well as its message.
TEST(LeagueFiles, RefusesWhatNoGameCanHaveWithItsLine) {
  struct Case {
    const char* what;
    std::string line;
    std::string says;
  };
  const std::string head = "= Deutsche Bundesliga 2006/07\nSpieltag 1\n[Fr 11.8.]\n";
  // 4294967297 is 2^32 + 1 and would wrap to a believable 1 in 32 bits, so the limit must hold
  // before the number is narrowed. The NUL case passes its length, 22, because a string made from
  // the bare literal would end at the NUL. "Bayern" against "bayern" shows that case does not make
  // two teams.
  const std::vector<Case> cases = {
      {"too many goals", "  Bayern 4294967297-1 Dortmund", "more than the 99 goals"},
      {"too many goals, versus", "  Bayern v Dortmund 1-4294967297", "more than the 99 goals"},
      {"a team playing itself", "  Bayern 2-0 Bayern", "a team playing itself"},
      {"a team playing itself, versus", "  Bayern  v  bayern  2-0", "a team playing itself"},
      {"a date of year 0", "[Fr 11.8.0000]", "lies outside the season, in 2006 or 2007"},
      {"a date of another season", "[Sat Aug/19 2009]", "lies outside the season"},
      {"a NUL in a name", std::string("  Bay\0ern 2-0 Dortmund", 22), "control character"},
      // Lines are looked at eight bytes at a time: a control character anywhere in them, beside
      // tabs and letters beyond ASCII, is found.
      {"a DEL in the line", "  Bayern 2-0 Borussia\x7F Dortmund", "(byte 127)"},
      {"a control character after a tab", "  Bayern\t2-0\x1B Borussia Dortmund", "(byte 27)"},
      {"a control character after letters beyond ASCII",
       "  M\xC3\xBCnchen 2-0 K\xC3\xB6ln\x1F am Rhein", "(byte 31)"},
      {"a name longer than its column", "  " + std::string(101, 'B') + " 2-0 Dortmund",
       "more than the 100"},
      {"a name with a ';'", "  Bay;ern 2-0 Dortmund", "';' or '$'"},
      {"a cup's group", "\xE2\x96\xAA Group A", "only league seasons are read"},
      {"a cup's round", "\xC2\xBB Round of 16", "only league seasons are read"},
      {"a final before any game", "\xE2\x96\xAA Final", "a cup's group or knock-out round"},
      {"a comment never closed", "<!-- Final Table:", "without its \"-->\""},
      {"a month and day with more after them", "Aug 24 Bayern", "fits no layout"},
      {"a season of two tournaments", "\xC2\xBB Apertura, Matchday 1", "two tournaments"},
      {"a season of two tournaments, other words", "\xE2\x96\xAA Closing, Matchday 1",
       "two tournaments"},
      {"a Brazilian date of no month", "[Dom, 8/Foo]", "fits no layout"},
      {"a Brazilian date without its month", "[Dom, 8/]", "fits no layout"},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(head + c.line + "\n");
    EXPECT_FALSE(read.ok) << c.what;
    // This holds for the comment without its end too: the error names the line that opens it, not
    // the end of the file.
    EXPECT_EQ(read.error.line, 4) << c.what;
    EXPECT_NE(read.error.message.find(c.says), std::string::npos)
        << c.what << ": " << read.error.message;
  }
  const std::string detailed = "= Liga 2025/26\n\xE2\x96\xAA Matchday 1\n";
  // The attendance of twenty nines is larger than 64 bits can hold, so it must be refused as too
  // large and not overflow into some smaller number.
  const std::vector<Case> headers = {
      {"an attendance past every ground",
       "Fri Aug 22 20:30 UTC+2 @ Arena, City, Att: 99999999999999999999", "more than the 250000"},
      {"a negative attendance", "Fri Aug 22 20:30 UTC+2 @ Arena, City, Att: -5",
       "whole number from 0"},
      {"an offset no clock has", "Fri Aug 22 20:30 UTC+99 @ Arena, City", "UTC-12 to UTC+14"},
      {"an offset without its sign", "Fri Aug 22 20:30 UTC2", "needs its sign"},
  };
  for (const Case& c : headers) {
    // The game below the header is sound, so the fault can only be the header's.
    const Read read = ReadText(detailed + c.line + "\n  A v B  1-0\n");
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_EQ(read.error.line, 3) << c.what;
    EXPECT_NE(read.error.message.find(c.says), std::string::npos)
        << c.what << ": " << read.error.message;
  }
}

// First a season that reads well, with a game not yet played, then one broken value at a time in
// the second match of a file.
TEST(LeagueFiles, JsonUnplayedGamesCalendarYearsAndBrokenValues) {
  const Read read = ReadText(
      R"({"name": "Brasileiro S\u00e9rie A 2025", "matches": [
    {"round": "Matchday 1", "date": "2025-03-29", "time": "18:30", "team1": "S\u00e3o Paulo FC",
     "team2": "SC Recife", "score": {"ft": [0, 0]}},
    {"round": "Matchday 2", "date": "2025-04-05", "time": "16:00 UTC-3", "team1": "SC Recife",
     "team2": "Santos FC", "score": {}}]})",
      true);
  ASSERT_TRUE(read.ok) << read.error.message;
  EXPECT_EQ(read.games, (std::vector<std::string>{"1 São Paulo FC 0-0 SC Recife 2025-3-29 18:30",
                                                  "2 SC Recife - Santos FC 2025-4-5 16:0"}));
  EXPECT_TRUE(read.results.calendarYear);
  // The offset is kept beside the local time and not applied to it: the game above still starts at
  // 16:00.
  EXPECT_EQ(read.results.games[1].utcOffsetHours, -3);

  struct Case {
    // The inside of one match object, without its braces; the loop below adds them.
    std::string match;
    std::string says;
  };
  // The fields each broken match shares, ending in a comma so that a case can go on directly with
  // its own.
  const std::string date = R"("round": "Matchday 1", "date": "2025-08-28", )";
  const std::vector<Case> cases = {
      {date + R"("team1": "A", "team2": "B", "score": [4294967297, 0])", "a pair of 0 to 99"},
      {date + R"("team1": "A", "team2": "B", "score": {"ft": [-5, 0]})", "0 to 99 goals"},
      {date + R"("team1": "A", "team2": "A")", "a team playing itself"},
      {date + R"("team1": "A\u0000B", "team2": "C")", "control character"},
      {date + R"("time": "20:30 UTC+99", "team1": "A", "team2": "B")", "UTC-12 to UTC+14"},
  };
  for (const Case& c : cases) {
    // The match at fault starts on line 3.
    const Read broken = ReadText(
        "{\"name\": \"Liga 2025/26\",\n \"matches\": [{\"round\": \"Matchday 1\", \"date\": "
        "\"2025-08-28\", \"team1\": \"[x]\", \"team2\": \"{y}\"},\n  {" +
            c.match + "}]}",
        true);
    EXPECT_EQ(broken.error.line, 3) << c.match;
    EXPECT_FALSE(broken.ok) << c.match;
    // The nine characters are "match 2: ", counted from 1.
    EXPECT_EQ(broken.error.message.substr(0, 9), "match 2: ") << broken.error.message;
    EXPECT_NE(broken.error.message.find(c.says), std::string::npos) << broken.error.message;
  }
}

// A file without its "= " heading says so at the first line it cannot read; a game line without
// its indentation is one only under a date.
TEST(LeagueFiles, LinesOutOfPlaceSayWhatIsMissing) {
  const Read headless = ReadText("Rodada 1\n[Sab 19/04]\n  A  3 - 0 B\n");
  EXPECT_FALSE(headless.ok);
  EXPECT_EQ(headless.error.line, 2);
  EXPECT_NE(headless.error.message.find("no \"= \" heading above it"), std::string::npos)
      << headless.error.message;
  // The same unindented form is read in the case of converted files, where a date stands above it.
  // Under a matchday heading alone it is no game.
  const Read undated = ReadText("= Liga 2025/26\n\xE2\x96\xAA Round 1\nChelsea  3-0 Luton\n");
  EXPECT_FALSE(undated.ok);
  EXPECT_EQ(undated.error.line, 3);
  EXPECT_NE(undated.error.message.find("fits no layout"), std::string::npos)
      << undated.error.message;
}

// A season of one calendar year may run into March of the next, no further, in both forms.
TEST(LeagueFiles, ACalendarYearSeasonEndsByMarchOfTheNextYear) {
  struct Case {
    std::string text;
    bool json;
    bool ok;
  };
  // The text cases begin with this season of 2020, which thus reaches to the end of March 2021.
  const std::string head = "= Brasileiro S\xC3\xA9rie A 2020\n\xC2\xBB Matchday 1\n";
  // Left open after "date": so that each JSON case adds its value and the closing brackets.
  const std::string json = R"({"name": "Brasileiro S\u00E9rie A 2020", "matches": [)"
                           R"({"round": "Matchday 1", "team1": "A", "team2": "B", "date": )";
  // Mar 31 2021 is the last day allowed and Apr 1 2021 the first refused. Apr 1 without a year is
  // accepted even after a game of January 2021, because it is taken as 2020, the one April the
  // season has. A date in 2019 lies before the season.
  const std::vector<Case> cases = {
      {head + "  Thu Mar/31 2021\n    A  v B  1-0\n", false, true},
      {head + "  Fri Apr/1 2021\n    A  v B  1-0\n", false, false},
      {head + "  Sat Aug/8 2020\n    A  v B  1-0\n  Fri Apr/1\n    B  v A  1-0\n", false, true},
      {head + "  Sat Jan/9 2021\n    A  v B  1-0\n  Fri Apr/1\n    B  v A  1-0\n", false, true},
      {head + "  Sat Jan/9 2019\n    A  v B  1-0\n", false, false},
      {json + R"("2021-02-25"}]})", true, true},
      {json + R"("2021-04-01"}]})", true, false},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.text, c.json);
    EXPECT_EQ(read.ok, c.ok) << c.text << ": " << read.error.message;
    // An accepted case has no message to look at.
    if (c.ok) continue;
    EXPECT_NE(read.error.message.find("outside the season"), std::string::npos)
        << read.error.message;
  }
  // A date without its year after one of the next year's January stays in that year's spring.
  const Read spring =
      ReadText(head + "  Sat Jan/9 2021\n    A  v B  1-0\n  Sun Feb/7\n    B  v A  1-0\n");
  ASSERT_TRUE(spring.ok) << spring.error.message;
  EXPECT_EQ(spring.results.games[1].year, 2021);
}

// Files that take the scanners to their limits: each is read, or refused, in one pass.
TEST(LeagueFiles, HostileFilesAreReadOrRefusedWithoutCrashing) {
  // The start of a sound season, so that the long lines below reach the reading of games and are
  // not refused earlier for want of a heading or date.
  const std::string head = "= Liga 2025/26\n\xC2\xBB Matchday 1\n  Fri Aug/22 2025\n";
  // Far above the 100 characters a name may have.
  const std::string longName(30'000, 'x');
  const Read longLine = ReadText(head + "    " + longName + " v " + longName + "\n");
  EXPECT_FALSE(longLine.ok);
  EXPECT_NE(longLine.error.message.find("more than the 100"), std::string::npos);
  // The stray x comes after the second run of blanks, so the line looks like a game almost to its
  // end. A scanner that went back and tried every blank again would take time growing with the
  // square of the run.
  const Read blanks = ReadText(head + "    A" + std::string(16'000, ' ') + "v B 1-0" +
                               std::string(16'000, ' ') + "x\n");
  EXPECT_FALSE(blanks.ok);
  // The date line with time and offset makes this a detailed file, where a line under a game may
  // open with a parenthesis; here thousands open and none closes.
  const Read parentheses =
      ReadText("= Liga 2025/26\n\xE2\x96\xAA Matchday 1\nFri Aug 22 20:30 UTC+2\n  A v B  1-0\n" +
                   std::string(30'000, '(') + "\n",
               false);
  EXPECT_FALSE(parentheses.ok);
  EXPECT_FALSE(
      ReadText(R"({"name": ")" + std::string(50'000, 'n') + R"( 2025/26", "matches": []})", true)
          .ok);
  // A parser that calls itself for each bracket without a limit on depth would use up the stack on
  // 20,000 of them.
  EXPECT_FALSE(ReadText(std::string(20'000, '[') + std::string(20'000, ']'), true).ok);
  // The raw literal hands the reader the escape, not the character, so the NUL appears only once
  // the name is decoded.
  const Read nul = ReadText(R"({"name": "Liga\u0000 2025/26", "matches": []})", true);
  EXPECT_FALSE(nul.ok);
  EXPECT_NE(nul.error.message.find("control character"), std::string::npos);
  // A file of bytes from a fixed generator: whatever it holds, the reader comes back.
  std::string noise;
  // The fixed start gives the same bytes in each run, so a failure can be repeated. The type is
  // unsigned and 32 bits wide because the product below is meant to wrap.
  std::uint32_t state = 12345;
  // Characters the layouts themselves use, so that the noise often comes close to a real line. The
  // last two are the bytes of one heading mark, drawn separately, so broken UTF-8 occurs too.
  const std::string alphabet = "= \n\t-:.()[]v0123456789AbUTC+@,;'#\xC2\xBB";
  for (int i = 0; i < 52'000; ++i) {
    state = state * 1103515245u + 12345u;
    // The upper 16 bits are taken because the low bits of such a generator repeat after short
    // periods; the lowest one merely alternates.
    noise += alphabet[(state >> 16) % alphabet.size()];
  }
  // The result is ignored, as noise may be read or refused: coming back at all is the test. Sound
  // first lines bring the noise to the reading of games, and below to that of matches.
  ReadText("= Liga 2025/26\n\xC2\xBB Matchday 1\n" + noise);
  ReadText("{\"name\": \"Liga 2025/26\", \"matches\": [" + noise, true);
}

}  // namespace
