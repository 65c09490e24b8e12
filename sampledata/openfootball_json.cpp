#include "sampledata/openfootball_json.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/text.h"
#include "sampledata/openfootball_results.h"
#include "sampledata/text_scan.h"

namespace {

using Json = nlohmann::json;

std::string Where(std::size_t index) {
  return "match " + std::to_string(index + 1) + ": ";
}

// The most goals one side's score may have, as in the text files.
constexpr std::int64_t kMostGoals = 99;

bool Goals(const Json& value, int& goals) {
  if (!value.is_number_integer()) return false;
  const std::int64_t number = value.get<std::int64_t>();
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t{INT64_MAX})
    return false;
  if (number < 0 || number > kMostGoals) return false;
  goals = static_cast<int>(number);
  return true;
}

bool Pair(const Json& value, int& first, int& second) {
  return value.is_array() && value.size() == 2 && Goals(value[0], first) && Goals(value[1], second);
}

// The full-time score of "score", or false with why. An empty object is a game not played yet.
bool Score(const Json& score, ResultGame& game, std::string& why) {
  if (score.is_object() && score.empty()) {
    game.played = false;
    return true;
  }
  if (score.is_object()) {
    if (score.contains("et") || score.contains("p")) {
      why = "a score with extra time or a penalty shoot-out, which the standings cannot count";
      return false;
    }
    if (!score.contains("ft") || !Pair(score["ft"], game.homeGoals, game.guestGoals)) {
      why = "a score without its full-time result of 0 to 99 goals a side";
      return false;
    }
    return true;
  }
  if (!Pair(score, game.homeGoals, game.guestGoals)) {
    why = "a score that is neither a pair of 0 to 99 goals nor an object with \"ft\"";
    return false;
  }
  return true;
}

bool Text(const Json& match, const char* key, std::string& text) {
  if (!match.contains(key) || !match[key].is_string()) return false;
  text = match[key].get<std::string>();
  return !text.empty();
}

// A match's round, or its stage where it has no round (the play-offs of some seasons).
std::string RoundOf(const Json& match) {
  std::string round;
  if (!Text(match, "round", round)) Text(match, "stage", round);
  return round;
}

// "2026-08-28".
bool ReadIsoDate(std::string_view text, int& year, int& month, int& dayOfMonth) {
  std::int64_t y = 0;
  std::int64_t m = 0;
  std::int64_t d = 0;
  std::size_t digits[3] = {};
  TextScan scan(text);
  if (!scan.TakeDigits(y, 4, &digits[0]) || !scan.TakeChar('-') ||
      !scan.TakeDigits(m, 2, &digits[1]) || !scan.TakeChar('-') ||
      !scan.TakeDigits(d, 2, &digits[2]) || !scan.AtEnd())
    return false;
  if (digits[0] != 4 || digits[1] != 2 || digits[2] != 2) return false;
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  dayOfMonth = static_cast<int>(d);
  return true;
}

// "20:30", "20.30", "20:30 UTC+2".
bool ReadTime(std::string_view text, ResultGame& game, std::string& why) {
  TextScan scan(text);
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::size_t minuteDigits = 0;
  const bool clock = scan.TakeDigits(hour, 2) && (scan.TakeChar(':') || scan.TakeChar('.')) &&
                     scan.TakeDigits(minute, 2, &minuteDigits) && minuteDigits == 2;
  if (!clock || hour > 23 || minute > 59) {
    why = "there is no such time of day: " + std::string(text);
    return false;
  }
  game.hour = static_cast<int>(hour);
  game.minute = static_cast<int>(minute);
  if (scan.AtEnd()) return true;
  std::int64_t offset = 0;
  const bool utc = scan.TakeBlanks() && scan.TakeText("UTC");
  const bool minus = utc && scan.TakeChar('-');
  if (!utc || (!minus && !scan.TakeChar('+')) || !scan.TakeDigits(offset, 6) || !scan.AtEnd()) {
    why = "there is no such time of day: " + std::string(text);
    return false;
  }
  if (minus) offset = -offset;
  if (offset < -12 || offset > 14) {
    why = "an offset from UTC of " + std::to_string(offset) +
          " hours, where clocks run from UTC-12 to UTC+14";
    return false;
  }
  game.utcOffsetHours = static_cast<int>(offset);
  return true;
}

bool TeamName(const std::string& text, std::wstring& name, std::string& why) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      why = "a team name with a control character (byte " + std::to_string(byte) + ")";
      return false;
    }
  }
  name = platform::FromUtf8(TrimmedView(text));
  if (name.size() > kLongestTeamName) {
    why = "a team name of " + std::to_string(name.size()) + " characters, more than the " +
          std::to_string(kLongestTeamName) + " a team's name may have";
    return false;
  }
  if (name.find_first_of(L";$") != std::wstring::npos) {
    why = "a team name with a ';' or '$', which the update documents cannot carry";
    return false;
  }
  return true;
}

// The line (from 1) on which each element of the top object's "matches" array starts, found by
// one pass over the text that follows only strings and brackets: the parsed document knows no
// lines.
std::vector<int> MatchLines(std::string_view text) {
  std::vector<int> lines;
  int line = 1;
  int depth = 0;
  int arrayDepth = 0;  // the depth inside "matches", 0 while outside it
  bool inString = false;
  bool escaped = false;
  bool elementDue = false;
  std::string key;          // the last string at the top object's level, cut at 8 characters
  bool keyDone = false;     // a string has ended and a ':' may follow
  bool matchesDue = false;  // "matches": read, its '[' may follow
  for (const char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
        keyDone = depth == 1;
      } else if (depth == 1 && key.size() < 8) {
        key += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (elementDue && c != ']') {
      lines.push_back(line);
      elementDue = false;
    }
    if (c == '"') {
      inString = true;
      key.clear();
      continue;
    }
    if (c == ':') {
      matchesDue = keyDone && key == "matches";
      keyDone = false;
      continue;
    }
    keyDone = false;
    if (c == '{' || c == '[') {
      ++depth;
      if (c == '[' && matchesDue && depth == 2) {
        arrayDepth = depth;
        elementDue = true;
      }
    } else if (c == '}' || c == ']') {
      if (depth == arrayDepth) arrayDepth = 0;
      --depth;
    } else if (c == ',' && arrayDepth != 0 && depth == arrayDepth) {
      elementDue = true;
    }
    matchesDue = false;
  }
  return lines;
}

// The matchday of a split's stage ("Matchday 23" of "Playoffs - Championship", the championship
// round), or else the round by itself.
RoundName StagedRound(std::string_view stage, const std::string& round) {
  const RoundName alone = ReadRoundName(round);
  if (alone.kind != RoundName::kMatchday || alone.stage != RoundStage::kRegular) return alone;
  std::string_view name = stage;
  for (const std::string_view prefix : {"Playoffs - ", "Playoff - ", "Play-offs - "}) {
    if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
  }
  const RoundName split = ReadRoundName(std::string(name) + ", " + round);
  return split.kind == RoundName::kMatchday ? split : alone;
}

// A round or stage that names a play-off ("Round 1" of the stage "Aufstieg") is left out; so is,
// when league games came before the match (afterLeague), a knock-out round or one of another
// stage, a play-off for places ("Semifinals", "Europa League, Round 1").
bool Match(const Json& match, int seasonYear, bool calendarYear, bool afterLeague, ResultGame& game,
           bool& leftOut, std::string& why) {
  std::string date, home, guest;
  const std::string round = match.is_object() ? RoundOf(match) : std::string();
  if (round.empty() || !Text(match, "date", date) || !Text(match, "team1", home) ||
      !Text(match, "team2", guest)) {
    why = "a match needs \"round\", \"date\", \"team1\" and \"team2\"";
    return false;
  }
  std::string stage;
  const bool staged = Text(match, "stage", stage) && stage != round;
  const RoundName name = staged ? StagedRound(stage, round) : ReadRoundName(round);
  const bool splitRound = name.kind == RoundName::kMatchday && name.stage != RoundStage::kRegular;
  const bool playOffStage =
      staged && !splitRound && ReadRoundName(stage).kind == RoundName::kPlayOff;
  if (name.kind == RoundName::kPlayOff || playOffStage ||
      (afterLeague && (name.kind == RoundName::kCupRound || name.kind == RoundName::kOtherStage))) {
    leftOut = true;
    return true;
  }
  if (name.kind == RoundName::kHalfSeason) {
    why = "the round \"" + round + "\" names " + std::string(kHalfSeasonWhy);
    return false;
  }
  if (name.kind == RoundName::kCupRound) {
    why = "the round \"" + round +
          "\" is a cup's group or knock-out round: only league seasons are read";
    return false;
  }
  if (name.kind == RoundName::kUnknown || name.kind == RoundName::kOtherStage || name.day < 1) {
    why = "an unknown round: " + round;
    return false;
  }
  int year = 0;
  int month = 0;
  int dayOfMonth = 0;
  if (!ReadIsoDate(date, year, month, dayOfMonth) || !IsDate(year, month, dayOfMonth)) {
    why = "there is no such date: " + date;
    return false;
  }
  game.day = name.day;
  game.stage = name.stage;
  game.year = year;
  game.month = month;
  game.dayOfMonth = dayOfMonth;
  const int lastYear = seasonYear + (calendarYear && game.month > kLastOverrunMonth ? 0 : 1);
  if (game.year < seasonYear || game.year > lastYear) {
    why = "a date outside the season: " + date;
    return false;
  }
  std::string time;
  if (Text(match, "time", time) && !ReadTime(time, game, why)) return false;
  if (!TeamName(home, game.home, why) || !TeamName(guest, game.guest, why)) return false;
  if (game.home == game.guest) {
    why = "a team playing itself: " + home;
    return false;
  }
  game.played = match.contains("score") && !match["score"].is_null();
  return !game.played || Score(match["score"], game, why);
}

}  // namespace

bool IsJsonResults(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

bool ReadJsonResults(std::string_view text, SeasonResults& results, ReadError& error) {
  results = {};
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = {0, "not a JSON object"};
    return false;
  }
  std::string heading;
  if (!Text(document, "name", heading)) {
    error = {0, "no \"name\" with the league's name"};
    return false;
  }
  for (const char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) continue;
    error = {0, "a league name with a control character (byte " + std::to_string(byte) + ")"};
    return false;
  }
  std::string_view name;
  if (!ReadSeasonHeading(heading, name, results.seasonYear, results.calendarYear)) {
    error = {0, "the name holds no season (such as 2026/27 or 2025): " +
                    std::string(heading.substr(0, 200))};
    return false;
  }
  results.name = platform::FromUtf8(name);
  if (results.name.size() > kLongestTeamName) {
    error = {0, "a league name of " + std::to_string(results.name.size()) +
                    " characters, more than the 100 a league's name may have"};
    return false;
  }
  if (!document.contains("matches") || !document["matches"].is_array()) {
    error = {0, "no \"matches\" list"};
    return false;
  }
  const Json& matches = document["matches"];
  const std::vector<int> lines = MatchLines(text);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    ResultGame game;
    bool leftOut = false;
    std::string why;
    if (!Match(matches[i], results.seasonYear, results.calendarYear, !results.games.empty(), game,
               leftOut, why)) {
      error = {i < lines.size() ? lines[i] : 0, Where(i) + why};
      return false;
    }
    if (leftOut) {
      results.leftOut.push_back(Where(i) + "the round \"" + RoundOf(matches[i]) +
                                "\" is no part of the standings and is left out");
      continue;
    }
    game.line = static_cast<int>(i) + 1;
    results.games.push_back(std::move(game));
  }
  return true;
}
