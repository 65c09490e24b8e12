// The results of one season of one league as the importer's readers make them, whatever the
// source and layout: its name, the year it starts and its games in the order they were given,
// each with its matchday, date, kick-off time, score and, where the source has them, ground,
// attendance, referee and goals. The readers fill it; the importer turns it into documents.
#pragma once

#include <string>
#include <vector>

struct ResultGoal {
  std::wstring player;  // as the source writes it
  int minute = 0;       // 45 for "45+4'"
  int addedMinute = 0;  // 4 for "45+4'"
  bool home = true;     // counts for the home side
  bool penalty = false;
  bool ownGoal = false;
};

// The part of a season a game belongs to: the regular season, or after a split the round of
// the top clubs (championship) or of the others (relegation), whose tables stay apart.
enum class RoundStage { kRegular, kChampionship, kRelegation };

// Kick-off times given with their offset from UTC carry it; others have kNoOffset.
inline constexpr int kNoOffset = -1000;

struct ResultGame {
  int line = 0;  // in the source, from 1
  int day = 0;   // matchday
  RoundStage stage = RoundStage::kRegular;
  std::wstring home;
  std::wstring guest;
  bool played = true;  // false: no score yet
  int homeGoals = 0;
  int guestGoals = 0;
  std::wstring note;  // "awarded", "postponed", ...; empty when none
  int year = 0;
  int month = 0;
  int dayOfMonth = 0;
  int hour = -1;  // -1: no kick-off time known
  int minute = -1;
  int utcOffsetHours = kNoOffset;
  // From the detailed layout only.
  std::wstring ground;
  std::wstring groundCity;
  int spectators = 0;  // 0: not known
  std::wstring referee;
  bool goalsKnown = false;
  std::vector<ResultGoal> goals;  // in the source's order
};

struct SeasonResults {
  std::wstring name;                 // the league's name, without the season
  int seasonYear = 0;                // the season's first year: 2006 for 2006/07
  bool calendarYear = false;         // a season within one year ("2025"): seasonYear is it
  std::vector<ResultGame> games;     // in the source's order
  std::vector<std::string> leftOut;  // "LINE: what", one per section left out
};

// Where and why a source could not be read.
struct ReadError {
  int line = 0;  // from 1; 0 when the source as a whole is at fault
  std::string message;
};
