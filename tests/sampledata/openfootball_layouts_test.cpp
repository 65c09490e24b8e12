// The layouts the open football result files have used since 2024, their JSON form, and what
// the readers refuse or leave out.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text.h"
#include "sampledata/openfootball_json.h"
#include "sampledata/openfootball_results.h"
#include "testing/file_bytes.h"

namespace {

// "day home h-g guest Y-M-D H:M [note]", "home - guest" for a game not played.
std::string Describe(const ResultGame& game) {
  // A game without a score prints a lone dash whatever its goal fields hold, which keeps a fixture
  // apart from a played 0-0.
  const std::string score =
      game.played ? std::to_string(game.homeGoals) + "-" + std::to_string(game.guestGoals) : "-";
  // Numbers print without padding, so the expected strings say "20:0" for 20:00 and "2026-1-10"
  // for 10 January. A kick-off the file does not give shows as "-1:-1".
  std::string text = std::to_string(game.day) + " " + platform::ToUtf8(game.home) + " " + score +
                     " " + platform::ToUtf8(game.guest) + " " + std::to_string(game.year) + "-" +
                     std::to_string(game.month) + "-" + std::to_string(game.dayOfMonth) + " " +
                     std::to_string(game.hour) + ":" + std::to_string(game.minute);
  // The brackets come from here; the note itself holds the bare word, such as "postponed".
  if (!game.note.empty()) text += " [" + platform::ToUtf8(game.note) + "]";
  return text;
}

// Keeps the order in which the reader stored the games, so comparing two lists also checks order
// and count.
std::vector<std::string> Describe(const SeasonResults& results) {
  std::vector<std::string> games;
  for (const ResultGame& game : results.games)
    games.push_back(Describe(game));
  return games;
}

// Reads text that is expected to be valid and returns its games in the form of Describe, so a
// whole file can be compared with one list of strings.
std::vector<std::string> Games(const std::string& text, bool json = false) {
  SeasonResults results;
  ReadError error;
  const bool read =
      json ? ReadJsonResults(text, results, error) : ReadResults(text, results, error);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failed read the caller's comparison still runs on whatever the reader stored.
  EXPECT_TRUE(read) << error.line << ": " << error.message << "\n" << text;
  return Describe(results);
}

// Each case is a small file of one layout, compared game by game. The layout name is printed on
// failure, as the cases share one assertion.
TEST(ReadResults, EveryLayoutOfTheTextFiles) {
  struct Case {
    const char* layout;
    std::string text;
    std::vector<std::string> games;
  };
  // The first case also covers CRLF line ends, comment lines and inheritance: the games without a
  // time take 15:30 from the game above them, and Aug/23 without a year becomes 2025.
  // "[postponed]" without a score leaves a fixture, while "[awarded]" with 3-0 counts as played.
  // The expected names hold their umlauts directly, so narrow literals must be compiled as UTF-8
  // to equal the escaped bytes of the input.
  const std::vector<Case> cases = {
      {"» Matchday with slashed dates, fixtures and notes",
       "= Deutsche Bundesliga 2025/26\r\n"
       "# Teams      18\r\n"
       "\xC2\xBB Matchday 1\r\n"
       "  Fri Aug/22 2025\r\n"
       "    20.30  FC Bayern M\xC3\xBCnchen       v RB Leipzig               6-0 (3-0)\r\n"
       "  Sat Aug/23\r\n"
       "    15.30  Hamburger SV            v FC St. Pauli 1910        0-2\r\n"
       "           Hannover 96             v 1. FC K\xC3\xB6ln\r\n"
       "           AFC Bournemouth         v Manchester City FC       [postponed]\r\n"
       "           SV Werder Bremen        v VfL Bochum               3-0 [awarded]\r\n",
       {"1 FC Bayern München 6-0 RB Leipzig 2025-8-22 20:30",
        "1 Hamburger SV 0-2 FC St. Pauli 1910 2025-8-23 15:30",
        "1 Hannover 96 - 1. FC Köln 2025-8-23 15:30",
        "1 AFC Bournemouth - Manchester City FC 2025-8-23 15:30 [postponed]",
        "1 SV Werder Bremen 3-0 VfL Bochum 2025-8-23 15:30 [awarded]"}},
      {"» N. Round",
       "= Deutsche 2. Bundesliga 2025/26\n"
       "\xC2\xBB 1. Round\n"
       "  Fri Aug/1 2025\n"
       "    19.30  FC Schalke 04           v Hertha BSC               2-1 (2-0)\n"
       "\xC2\xBB 2. Round\n"
       "  Sat Aug/9\n"
       "    13.00  Hertha BSC              v SV 07 Elversberg\n",
       {"1 FC Schalke 04 2-1 Hertha BSC 2025-8-1 19:30",
        "2 Hertha BSC - SV 07 Elversberg 2025-8-9 13:0"}},
      {"▪ Matchday with times by colon and dates without the slash",
       "= English Premier League 2026/27\n"
       "\xE2\x96\xAA Matchday 1\n"
       "  Fri Aug 21 2026\n"
       "    20:00  Arsenal FC              v Chelsea FC               1-1 (0-1)\n"
       "  Sat Aug 22\n"
       "    12:30  Everton FC              v Fulham FC\n",
       {"1 Arsenal FC 1-1 Chelsea FC 2026-8-21 20:0", "1 Everton FC - Fulham FC 2026-8-22 12:30"}},
      {"the older layout with a moved game",
       "= Deutsche Bundesliga 2006/07\n"
       "Spieltag 1\n"
       "[Fr 11.8.]\n"
       "  Bayern M\xC3\xBCnchen  2-0  Borussia Dortmund\n"
       "Spieltag 2\n"
       "[Sat Aug/19]\n"
       "  15.00  Arsenal FC  1-1 (0-0)  Aston Villa\n",
       {"1 Bayern München 2-0 Borussia Dortmund 2006-8-11 -1:-1",
        "2 Arsenal FC 1-1 Aston Villa 2006-8-19 15:0"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Games(c.text), c.games) << c.layout;
}

// The goals in the order of the file: "player minute+added home/guest p/og".
std::vector<std::string> Goals(const ResultGame& game) {
  // Works on the goals alone and does not compare them with the score; the reader does that, as
  // the refusal test for goals that "do not add up" shows.
  std::vector<std::string> goals;
  for (const ResultGoal& goal : game.goals) {
    // The regular and the added minute stay separate: 45+4' gives "45+4" and 27' gives "27+0". The
    // side is the one the goal counts for, so an own goal stands under the opponent of the
    // player's team.
    goals.push_back(platform::ToUtf8(goal.player) + " " + std::to_string(goal.minute) + "+" +
                    std::to_string(goal.addedMinute) + (goal.home ? " home" : " guest") +
                    (goal.penalty ? " p" : "") + (goal.ownGoal ? " og" : ""));
  }
  return goals;
}

TEST(ReadResults, TheDetailedLayoutGivesGroundAttendanceGoalsAndReferee) {
  // The literal is split inside the first referee's name because a hex escape takes in all hex
  // digits that follow it, and the "b" after \xBC would become part of the escape. The line-up of
  // RB Leipzig holds "2-1 v x" on purpose: it resembles a game but must not be read as one.
  const std::string text =
      "= Germany | Bundesliga 2025/26\n"
      "\n"
      "\xE2\x96\xAA Regular Season - 1\n"
      "Fri Aug 22 20:30 UTC+2 @ Allianz Arena, Munich, Att: 75000\n"
      "  FC Bayern M\xC3\xBCnchen v RB Leipzig  2-1 (1-0)\n"
      "     (Michael OLISE 27', Harry KANE 45+4'(p);\n"
      "      Dayot UPAMECANO 80'(og))\n"
      "\n"
      "FC Bayern M\xC3\xBCnchen: Manuel NEUER [c] - Dayot UPAMECANO, Jonathan TAH [Y 49'],\n"
      "      Harry KANE (86' Jonah Kusi-Asare)\n"
      "RB Leipzig: Peter GULACSI - Willi ORBAN [Y 34'] (45' Xavi SIMONS 2-1 v x)\n"
      "\n"
      "Refs: Florian Badst\xC3\xBC"
      "bner (GER), Markus Sch\xC3\xBCller (GER)\n"
      "\n"
      "Mon Aug 18 20:00 UTC+1 @ Elland Road, Leeds, West Yorkshire, Att: 36820\n"
      "  Leeds v Everton  0-1 (0-1)\n"
      "     (Riccardo Calafiori 13')\n"
      "\n"
      "Sat Aug 23 15:30 UTC+2 @ Voith-Arena, Heidenheim\n"
      "  Heidenheim v Wolfsburg  0-0\n"
      "\n"
      "Refs: Benjamin Brand (GER)\n";
  SeasonResults results;
  ReadError error;
  // ASSERT, since the checks below would mean nothing after a failed read.
  ASSERT_TRUE(ReadResults(text, results, error)) << error.line << ": " << error.message;
  // The season is cut off the heading: "Germany | Bundesliga 2025/26" gives this name and the
  // start year 2025.
  EXPECT_EQ(results.name, L"Germany | Bundesliga");
  EXPECT_EQ(results.seasonYear, 2025);
  // ASSERT guards the indexes 0 to 2 used below. The list also shows that the line-ups added no
  // game, that "Regular Season - 1" is matchday 1, and that 18 August after 22 August goes back
  // within 2025.
  ASSERT_EQ(Describe(results),
            (std::vector<std::string>{"1 FC Bayern München 2-1 RB Leipzig 2025-8-22 20:30",
                                      "1 Leeds 0-1 Everton 2025-8-18 20:0",
                                      "1 Heidenheim 0-0 Wolfsburg 2025-8-23 15:30"}));
  const ResultGame& bayern = results.games[0];
  // The offset is stored beside the time and not applied to it: 20:30 UTC+2 stays 20:30 in the
  // list above.
  EXPECT_EQ(bayern.utcOffsetHours, 2);
  EXPECT_EQ(bayern.ground, L"Allianz Arena");
  EXPECT_EQ(bayern.groundCity, L"Munich");
  EXPECT_EQ(bayern.spectators, 75000);
  // The first name after "Refs:" is kept, without its country code; the second official is
  // dropped.
  EXPECT_EQ(bayern.referee, L"Florian Badstübner");
  // The ';' separates the sides: the two goals before it are the home side's, the one after it the
  // guests'. The list runs over two lines of the file and ends at its closing bracket.
  EXPECT_EQ(Goals(bayern),
            (std::vector<std::string>{"Michael OLISE 27+0 home", "Harry KANE 45+4 home p",
                                      "Dayot UPAMECANO 80+0 guest og"}));
  // Without a ';' the goals belong to the only side that scored.
  EXPECT_EQ(Goals(results.games[1]), (std::vector<std::string>{"Riccardo Calafiori 13+0 guest"}));
  // Of "Elland Road, Leeds, West Yorkshire" the city is the second part; the county after it is
  // not taken in.
  EXPECT_EQ(results.games[1].groundCity, L"Leeds");
  // A heading without "Att:" leaves the number of spectators at 0.
  EXPECT_EQ(results.games[2].spectators, 0);
  // A 0-0 needs no goal list to be complete, so its goals count as known although none are listed.
  EXPECT_TRUE(results.games[2].goalsKnown);
  EXPECT_TRUE(results.games[2].goals.empty());
  EXPECT_EQ(results.games[2].referee, L"Benjamin Brand");
}

// Football seasons span two calendar years, so a bare day and month can mean either. These cases
// fix which one the reader takes.
TEST(ReadResults, ADateWithoutAYearStaysInTheSeasonNearTheDateAboveIt) {
  struct Case {
    const char* what;
    std::string season;
    std::vector<std::string> dates;  // the indented date lines, one game under each
    std::vector<std::string> years;  // Y-M-D of each game
  };
  // With a date above, the nearer year wins: after 20 June 2020, "Jul/4" is 14 days on in 2020 but
  // 352 days back in 2019. After 11 February 2026, "Dec/6" goes back 67 days to 2025, as December
  // 2026 is outside the season. Without a date above, the place in the season decides: July opens
  // 2025/26 in 2025, March falls in 2026.
  const std::vector<Case> cases = {
      {"December is followed by January of the next year",
       "2025/26",
       {"Sat Dec/20", "Sat Jan/10"},
       {"2025-12-20", "2026-1-10"}},
      {"a July date after June stays in the second year",
       "2019/20",
       {"Sat Mar/7", "Sat Jun/20", "Sat Jul/4", "Sun Jul/26"},
       {"2020-3-7", "2020-6-20", "2020-7-4", "2020-7-26"}},
      {"a game moved to February, then December again",
       "2025/26",
       {"Sat Nov/29", "Wed Feb/11", "Sat Dec/6"},
       {"2025-11-29", "2026-2-11", "2025-12-6"}},
      {"a first date in spring is in the second year", "2025/26", {"Sat Mar/7"}, {"2026-3-7"}},
      {"a first date in July in the first", "2025/26", {"Sat Jul/26"}, {"2025-7-26"}},
      {"a year given carries on",
       "2025/26",
       {"Fri Aug/1 2025", "Sat Aug/2"},
       {"2025-8-1", "2025-8-2"}},
      {"29 February of a leap year",
       "2023/24",
       {"Sat Dec/30", "Thu Feb/29"},
       {"2023-12-30", "2024-2-29"}},
  };
  for (const Case& c : cases) {
    std::string text = "= Liga " + c.season + "\n\xC2\xBB Matchday 1\n";
    // One game under each date keeps the games and the expected years in step. The same pairing
    // repeats within one matchday, so this test relies on the reader accepting that.
    for (const std::string& date : c.dates)
      text += "  " + date + "\n    15.30  Home v Guest 1-0\n";
    std::vector<std::string> years;
    SeasonResults results;
    ReadError error;
    // A failure here ends the whole test, not just this case, so later cases would not be
    // reported.
    ASSERT_TRUE(ReadResults(text, results, error)) << c.what << ": " << error.message;
    for (const ResultGame& game : results.games) {
      years.push_back(std::to_string(game.year) + "-" + std::to_string(game.month) + "-" +
                      std::to_string(game.dayOfMonth));
    }
    EXPECT_EQ(years, c.years) << c.what;
  }
}

// Anything that would distort a table must stop the read, with a line number that leads to the
// spot in the file.
TEST(ReadResults, RefusesWhatTheStandingsCannotCountWithItsLine) {
  struct Case {
    const char* what;
    std::string text;
    // Counted from 1 in the whole text, heading lines included.
    int line;
    std::string says;
  };
  const std::string head = "= Liga 2025/26\n\xC2\xBB Matchday 1\n  Fri Aug/22 2025\n";
  const std::string detailed = "= Liga 2025/26\n\xE2\x96\xAA Matchday 1\nFri Aug 22 20:30 UTC+2\n";
  const std::vector<Case> cases = {
      {"a shoot-out", head + "    20.30  A v B  2-2 (1-1, 2-2 a.e.t., 4-3 pen.)\n", 4,
       "penalty shoot-out"},
      {"a shoot-out, older layout",
       "= Liga 2006/07\nSpieltag 1\n[Fr 11.8.]\n  A 1-1 n.V. 4-3 i.E. B\n", 4, "penalty shoot-out"},
      {"an unknown heading", head + "    20.30  A v B  2-2\n\xC2\xBB Pokal\n", 5,
       "unknown heading"},
      {"an unknown heading, other mark", head + "\xE2\x96\xAA Finale\n", 4, "unknown heading"},
      {"a score followed by other text", head + "    20.30  A v B  2-1 (1-0) later\n", 4,
       "team name that holds a score"},
      {"a note that is no word", head + "    20.30  A v B  [2-1]\n", 4,
       "team name that holds a score"},
      {"goals that do not add up", detailed + "  A v B  2-0\n     (X 12')\n", 4, "do not add up"},
      {"goals not closed", detailed + "  A v B  1-0\n     (X 12'\n\n", 6, "not closed"},
      {"a goal without a player", detailed + "  A v B  1-0\n     (12')\n", 5, "without its player"},
      {"a goal of no layout", detailed + "  A v B  1-0\n     (X twelve)\n", 5, "fits no layout"},
      {"a line-up of another team", detailed + "  A v B  0-0\nC: Someone\n", 5, "fits no layout"},
      {"referees without a game", head + "Refs: Someone\n", 4, "without a game"},
      {"no such date", "= Liga 2025/26\n\xC2\xBB Matchday 1\n  Sat Feb/30 2026\n", 3,
       "no such date"},
  };
  // Results and error are new for each case, so no message or line can carry over from the case
  // before.
  for (const Case& c : cases) {
    SeasonResults results;
    ReadError error;
    EXPECT_FALSE(ReadResults(c.text, results, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    // Part of the message is enough, so its wording can change around the fragment named in the
    // case.
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.what << ": " << error.message;
  }
}

TEST(ReadResults, LeavesPlayOffSectionsOutAndSaysWhere) {
  // The shoot-out under Relegation is the same text that is refused under a matchday. That the
  // read succeeds shows the section is skipped before its scores are judged. "Play-offs" has no
  // mark in front and must still be known as a heading.
  const std::string text =
      "= Deutsche Bundesliga 2025/26\n"
      "\xC2\xBB Matchday 34\n"
      "  Sat May/16 2026\n"
      "    15.30  A v B  1-0\n"
      "\xC2\xBB Relegation\n"
      "  Thu May/21\n"
      "    20.30  C v D  2-2 (1-1, 2-2 a.e.t., 4-3 pen.)\n"
      "Play-offs\n"
      "  E v F  1-0\n";
  SeasonResults results;
  ReadError error;
  ASSERT_TRUE(ReadResults(text, results, error)) << error.message;
  EXPECT_EQ(Describe(results), std::vector<std::string>{"34 A 1-0 B 2026-5-16 15:30"});
  // One entry per section, in file order, not one per game.
  ASSERT_EQ(results.leftOut.size(), 2u);
  EXPECT_EQ(results.leftOut[0],
            "5: the section \"Relegation\" is no part of the standings and is left out");
  EXPECT_EQ(results.leftOut[1].substr(0, 2), "8:");
}

TEST(ReadJsonResults, ScoresPairsFixturesAndRounds) {
  // Covers both forms of a score, the object with "ft" and the plain pair, as well as a match with
  // neither score nor time. The half-time pair in "ht" must not be taken for the result.
  const std::string text = R"({"name": "Deutsche Bundesliga 2026/27", "matches": [
    {"round": "Matchday 1", "date": "2026-08-28", "time": "20:30", "team1": "FC Bayern München",
     "team2": "VfB Stuttgart", "score": {"ht": [1, 0], "ft": [5, 1]}},
    {"round": "Matchday 1", "date": "2026-08-29", "time": "15:30", "team1": "1. FSV Mainz 05",
     "team2": "SC Paderborn 07", "score": [0, 0]},
    {"round": "Matchday 2", "date": "2027-01-09", "team1": "A", "team2": "B"},
    {"round": "Relegation", "date": "2027-05-27", "team1": "C", "team2": "D", "score": [1, 0]}]})";
  SeasonResults results;
  ReadError error;
  ASSERT_TRUE(ReadJsonResults(text, results, error)) << error.message;
  EXPECT_EQ(results.name, L"Deutsche Bundesliga");
  EXPECT_EQ(results.seasonYear, 2026);
  // The match without "time" gets -1:-1, and the one without "score" stays a fixture.
  EXPECT_EQ(Describe(results),
            (std::vector<std::string>{"1 FC Bayern München 5-1 VfB Stuttgart 2026-8-28 20:30",
                                      "1 1. FSV Mainz 05 0-0 SC Paderborn 07 2026-8-29 15:30",
                                      "2 A - B 2027-1-9 -1:-1"}));
  // JSON entries are named by their place in "matches", counted from 1, where the text reader
  // gives a line.
  EXPECT_EQ(results.leftOut, std::vector<std::string>{
                                 "match 4: the round \"Relegation\" is no part of the standings "
                                 "and is left out"});
  // White space before the opening brace must not hide the JSON form, since ReadSampleFile picks
  // its reader by this answer.
  EXPECT_TRUE(IsJsonResults(" \n" + text));
  EXPECT_FALSE(IsJsonResults("= Liga 2026/27\n"));
}

// After the league's games, a knock-out or unknown round is a play-off for places, and a match of
// a play-off stage is one whatever its round; before them such a round is a cup's, refused.
TEST(ReadJsonResults, PlayOffsAfterTheLeagueAreLeftOutAndCupRoundsRefused) {
  // A fixture without a score. Coming first is enough to make the knock-out rounds after it
  // play-offs; the league game need not have been played.
  const std::string league =
      R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B"})";
  // The last two carry extra time and penalties, which are refused in a counted match, so the
  // reader must leave a match out before it looks at the score. Entries 0, 2 and 3 are used again
  // by index further down; keep their places when adding cases.
  const std::vector<std::string> playOffs = {
      R"({"round": "Final", "date": "2027-05-28", "team1": "A", "team2": "B"})",
      R"({"round": "Finals, Semifinals", "date": "2027-05-28", "team1": "A", "team2": "B"})",
      R"({"round": "Europa League, Round 1", "date": "2027-05-28", "team1": "A", "team2": "B"})",
      R"({"round": "Group A", "date": "2027-05-28", "team1": "A", "team2": "B"})",
      R"({"stage": "Playoffs", "date": "2027-05-28", "team1": "A", "team2": "B",
          "score": {"ft": [1, 1], "et": [2, 1]}})",
      R"({"round": "Round 1", "stage": "Aufstieg", "date": "2027-05-28", "team1": "A",
          "team2": "B", "score": {"ft": [1, 1], "p": [4, 3]}})",
  };
  for (const std::string& match : playOffs) {
    SeasonResults results;
    ReadError error;
    // The league game goes first, which makes the play-off match 2.
    const std::string text =
        R"({"name": "Liga 2026/27", "matches": [)" + league + ", " + match + "]}";
    ASSERT_TRUE(ReadJsonResults(text, results, error)) << match << ": " << error.message;
    EXPECT_EQ(results.games.size(), 1u) << match;
    ASSERT_EQ(results.leftOut.size(), 1u) << match;
    // Nine characters are exactly "match 2: "; the reason after it differs between cases and is
    // not compared.
    EXPECT_EQ(results.leftOut[0].substr(0, 9), "match 2: ") << results.leftOut[0];
  }
  // The stages of a split name its rounds: they count.
  SeasonResults split;
  ReadError splitError;
  ASSERT_TRUE(ReadJsonResults(
      R"({"name": "Liga 2026/27", "matches": [)" + league +
          R"(, {"round": "Matchday 23", "stage": "Playoffs - Championship", "date": "2027-03-13",
                "team1": "A", "team2": "C"},
              {"round": "Matchday 23", "stage": "Playoffs - Relegation", "date": "2027-03-13",
                "team1": "B", "team2": "D"}]})",
      split, splitError))
      << splitError.message;
  // The plain stage "Playoffs" above was left out, but with "Championship" or "Relegation" behind
  // it the match counts.
  ASSERT_EQ(split.games.size(), 3u);
  EXPECT_TRUE(split.leftOut.empty());
  EXPECT_EQ(split.games[1].stage, RoundStage::kChampionship);
  EXPECT_EQ(split.games[2].stage, RoundStage::kRelegation);
  // The matchday still comes from the round, so games of both halves of the split can share day
  // 23.
  EXPECT_EQ(split.games[2].day, 23);

  // The same rounds that were left out after the league must be refused in front of it, now as
  // match 1. The text is the start of the reason, or all of it, and is searched for within the
  // message.
  const std::vector<std::pair<std::string, std::string>> first = {
      {playOffs[0], "match 1: the round \"Final\" is a cup's"},
      {playOffs[2], "match 1: an unknown round: Europa League, Round 1"},
      {playOffs[3], "match 1: the round \"Group A\" is a cup's group"},
      {R"({"round": "Apertura, Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B"})",
       "match 1: the round \"Apertura, Matchday 1\" names one of a season's two tournaments"},
  };
  for (const auto& [match, says] : first) {
    SeasonResults results;
    ReadError error;
    // The order is the reverse of the one above: the match in question comes before any league
    // game.
    const std::string text =
        R"({"name": "Liga 2026/27", "matches": [)" + match + ", " + league + "]}";
    EXPECT_FALSE(ReadJsonResults(text, results, error)) << match;
    EXPECT_NE(error.message.find(says), std::string::npos) << error.message;
  }
}

// A good match stands before the bad one in each case, so "match 2" shows that the count is right
// and not simply the first entry.
TEST(ReadJsonResults, RefusesWithTheMatchAtFault) {
  struct Case {
    std::string matches;
    std::string says;
  };
  const std::string ok =
      R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B"})";
  // 2026-02-30 lies before the season as well, but must be reported as a date that does not exist.
  // 2029-08-28 is a real date, outside 2026/27. The score [1] is neither a pair nor an object, and
  // the last match lacks "team2".
  const std::vector<Case> cases = {
      {R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B",
           "score": {"ft": [1, 1], "et": [2, 1]}})",
       "match 2: a score with extra time"},
      {R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B",
           "score": {"ft": [1, 1], "p": [4, 3]}})",
       "match 2: a score with extra time"},
      {R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A", "team2": "B",
           "score": [1]})",
       "match 2: a score that is neither"},
      {R"({"round": "Matchday 1", "date": "2026-02-30", "team1": "A", "team2": "B"})",
       "match 2: there is no such date"},
      {R"({"round": "Matchday 1", "date": "2029-08-28", "team1": "A", "team2": "B"})",
       "match 2: a date outside the season"},
      {R"({"round": "Matchday 1", "date": "2026-08-28", "team1": "A"})", "match 2: a match needs"},
  };
  for (const Case& c : cases) {
    const std::string text =
        R"({"name": "Liga 2026/27", "matches": [)" + ok + ", " + c.matches + "]}";
    SeasonResults results;
    ReadError error;
    EXPECT_FALSE(ReadJsonResults(text, results, error)) << c.matches;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
  SeasonResults results;
  ReadError error;
  // The name has no "2026/27" to take the season from, and that is the reason expected here
  // although the list of matches is empty too.
  EXPECT_FALSE(ReadJsonResults("{\"name\": \"Liga\", \"matches\": []}", results, error));
  EXPECT_NE(error.message.find("no season"), std::string::npos) << error.message;
  // Cut off after the name's colon. The error object is used a second time, so the reader has to
  // put its new message into it.
  EXPECT_FALSE(ReadJsonResults("{\"name\": ", results, error));
  EXPECT_NE(error.message.find("not a JSON object"), std::string::npos) << error.message;
}

// Reads one file of the sample data, whose folder the build passes in as the string
// SCORELANE_SAMPLE_DATA.
SeasonResults ReadSampleFile(const std::string& name) {
  const std::string text = ReadFile(std::string(SCORELANE_SAMPLE_DATA) + "/" + name);
  SeasonResults results;
  ReadError error;
  // The content picks the reader, not the file's extension.
  const bool read = IsJsonResults(text) ? ReadJsonResults(text, results, error)
                                        : ReadResults(text, results, error);
  // A failure is recorded but the function still returns, so the caller's count of games is likely
  // to fail as well.
  EXPECT_TRUE(read) << name << ":" << error.line << ": " << error.message;
  return results;
}

// Every file of the open data reads whole, and the layouts of one season agree: the same games
// on the same days with the same results wherever both know one.
TEST(ReadResults, TheOpenDataFilesOfOneSeasonAgreeInEveryLayout) {
  struct Pair {
    const char* first;
    const char* second;  // knows at least the results of the first
    // All games of the season, played or not: each team meets each other at home once, so 18 teams
    // give 18 x 17 = 306 and 20 teams 20 x 19 = 380.
    std::size_t games;
  };
  // The first two pairs set a plain text file against a detailed one, the last two set text
  // against JSON.
  const std::vector<Pair> pairs = {
      {"de-2025-26-1-bundesliga.txt", "de-2025-26-1-bundesliga-full.txt", 306},
      {"eng-2025-26-1-premierleague.txt", "eng-2025-26-1-premierleague-full.txt", 380},
      {"de-2026-27-1-bundesliga.txt", "de-2026-27-de.1.json", 306},
      {"eng-2026-27-1-premierleague.txt", "eng-2026-27-en.1.json", 380},
  };
  // Per matchday and date, the results of its played games (the detailed files name the teams
  // more shortly, so the teams are left out).
  using Key = std::tuple<int, int, int, int>;
  // A multiset, because several games of one day can end alike: two 1-0 results must be found
  // twice in the other file. It also keeps the pairs sorted, which std::includes needs.
  const auto results = [](const SeasonResults& file) {
    std::map<Key, std::multiset<std::pair<int, int>>> byDay;
    for (const ResultGame& game : file.games) {
      // Fixtures are passed over, so a day without a played game has no key and is not looked up
      // in the other file.
      if (game.played)
        byDay[{game.day, game.year, game.month, game.dayOfMonth}].insert(
            {game.homeGoals, game.guestGoals});
    }
    return byDay;
  };
  for (const Pair& pair : pairs) {
    const SeasonResults first = ReadSampleFile(pair.first);
    const SeasonResults second = ReadSampleFile(pair.second);
    EXPECT_EQ(first.games.size(), pair.games) << pair.first;
    EXPECT_EQ(second.games.size(), pair.games) << pair.second;
    EXPECT_EQ(first.seasonYear, second.seasonYear) << pair.first;
    // Compared in one direction, as the second file may know more results. With 1-0 and 2-2 in the
    // first, 1-0, 2-2 and 3-1 in the second still agree.
    for (const auto& [key, scores] : results(first)) {
      // The map needs a name of its own: the iterator found next points into it and would dangle
      // if the map were a temporary.
      const auto known = results(second);
      const auto same = known.find(key);
      // Must stop here when the day is missing, because the next check dereferences the iterator.
      ASSERT_NE(same, known.end()) << pair.first << " matchday " << std::get<0>(key);
      EXPECT_TRUE(
          std::includes(same->second.begin(), same->second.end(), scores.begin(), scores.end()))
          << pair.first << " matchday " << std::get<0>(key);
    }
  }
  // This file has no partner to compare with, so its number of games is checked, and that no
  // section of it was left out.
  const SeasonResults second = ReadSampleFile("de-2025-26-2-bundesliga2.txt");
  EXPECT_EQ(second.games.size(), 306u);
  EXPECT_TRUE(second.leftOut.empty());
}

}  // namespace
