#include "sampledata/openfootball_json.h"

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "platform/text.h"
#include "sampledata/openfootball_results.h"

namespace {

using Json = nlohmann::json;

std::string Where(std::size_t index) {
  return "match " + std::to_string(index + 1) + ": ";
}

bool Pair(const Json& value, int& first, int& second) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
      !value[1].is_number_integer())
    return false;
  first = value[0].get<int>();
  second = value[1].get<int>();
  return first >= 0 && second >= 0;
}

// The full-time score of "score", or false with why.
bool Score(const Json& score, ResultGame& game, std::string& why) {
  if (score.is_object()) {
    if (score.contains("et") || score.contains("p")) {
      why = "a score with extra time or a penalty shoot-out, which the standings cannot count";
      return false;
    }
    if (!score.contains("ft") || !Pair(score["ft"], game.homeGoals, game.guestGoals)) {
      why = "a score without its full-time result";
      return false;
    }
    return true;
  }
  if (!Pair(score, game.homeGoals, game.guestGoals)) {
    why = "a score that is neither a pair of goals nor an object with \"ft\"";
    return false;
  }
  return true;
}

bool Text(const Json& match, const char* key, std::string& text) {
  if (!match.contains(key) || !match[key].is_string()) return false;
  text = match[key].get<std::string>();
  return !text.empty();
}

bool Match(const Json& match, int seasonYear, ResultGame& game, bool& leftOut, std::string& why) {
  std::string round, date, home, guest;
  if (!match.is_object() || !Text(match, "round", round) || !Text(match, "date", date) ||
      !Text(match, "team1", home) || !Text(match, "team2", guest)) {
    why = "a match needs \"round\", \"date\", \"team1\" and \"team2\"";
    return false;
  }
  const RoundName name = ReadRoundName(round);
  if (name.kind == RoundName::kPlayOff) {
    leftOut = true;
    return true;
  }
  if (name.kind == RoundName::kUnknown || name.day < 1) {
    why = "an unknown round: " + round;
    return false;
  }
  static const std::regex kDate{R"((\d{4})-(\d{2})-(\d{2}))"};
  static const std::regex kTime{R"((\d{1,2})[:.](\d{2})(?:\s+UTC([+-]\d{1,2}))?)"};
  std::smatch parts;
  if (!std::regex_match(date, parts, kDate) ||
      !IsDate(std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3]))) {
    why = "there is no such date: " + date;
    return false;
  }
  game.day = name.day;
  game.year = std::stoi(parts[1]);
  game.month = std::stoi(parts[2]);
  game.dayOfMonth = std::stoi(parts[3]);
  if (game.year < seasonYear || game.year > seasonYear + 1) {
    why = "a date outside the season: " + date;
    return false;
  }
  std::string time;
  if (Text(match, "time", time)) {
    if (!std::regex_match(time, parts, kTime) || std::stoi(parts[1]) > 23 ||
        std::stoi(parts[2]) > 59) {
      why = "there is no such time of day: " + time;
      return false;
    }
    game.hour = std::stoi(parts[1]);
    game.minute = std::stoi(parts[2]);
    if (parts[3].matched) game.utcOffsetHours = std::stoi(parts[3]);
  }
  game.home = platform::FromUtf8(home);
  game.guest = platform::FromUtf8(guest);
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
  static const std::regex kHeading{R"((.*?\S)\s+(\d{4})/\d{2})"};
  std::smatch parts;
  if (!std::regex_match(heading, parts, kHeading)) {
    error = {0, "the name holds no season (such as 2026/27): " + heading};
    return false;
  }
  results.name = platform::FromUtf8(parts[1].str());
  results.seasonYear = std::stoi(parts[2]);
  if (!document.contains("matches") || !document["matches"].is_array()) {
    error = {0, "no \"matches\" list"};
    return false;
  }
  const Json& matches = document["matches"];
  for (std::size_t i = 0; i < matches.size(); ++i) {
    ResultGame game;
    bool leftOut = false;
    std::string why;
    if (!Match(matches[i], results.seasonYear, game, leftOut, why)) {
      error = {0, Where(i) + why};
      return false;
    }
    if (leftOut) {
      results.leftOut.push_back(Where(i) + "the round \"" + matches[i]["round"].get<std::string>() +
                                "\" is no part of the standings and is left out");
      continue;
    }
    game.line = static_cast<int>(i) + 1;
    results.games.push_back(std::move(game));
  }
  return true;
}
