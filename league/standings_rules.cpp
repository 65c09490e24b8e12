/*
 * Translates tie-break words to enum values and back through one shared word table, and loads a
 * season's rules from the database. ReadStandingsRules works on a copy: points and parsed
 * tie-breaks come from the rules row if there is one, the deductions from ReadDeductions, and only
 * then does the copy replace the caller's rules. ParseTieBreaks likewise hands over its list only
 * once every word is known.
 */
#include "league/standings_rules.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <array>
#include <utility>

#include "data/database.h"
#include "league/column_values.h"
#include "platform/text.h"

namespace {

struct TieWord {
  std::string_view word;
  TieBreak tie;
};

// Both directions search this table, so a tie-break without an entry would be refused by
// ParseTieBreaks and silently left out by TieBreaksText.
constexpr std::array<TieWord, 9> kWords = {{
    {"goal-difference", TieBreak::kGoalDifference},
    {"goals", TieBreak::kGoalsScored},
    {"goal-average", TieBreak::kGoalAverage},
    {"wins", TieBreak::kWins},
    {"h2h-points", TieBreak::kHeadToHeadPoints},
    {"h2h-goal-difference", TieBreak::kHeadToHeadGoalDifference},
    {"h2h-goals", TieBreak::kHeadToHeadGoals},
    {"h2h-away-goals", TieBreak::kHeadToHeadAwayGoals},
    {"play-off", TieBreak::kPlayOff},
}};

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

}  // namespace

// Words match exactly, case included; repeats are kept, and text that is empty or all blanks
// succeeds with an empty list.
bool ParseTieBreaks(std::string_view text, std::vector<TieBreak>& ties, std::string& error) {
  std::vector<TieBreak> parsed;
  std::size_t at = 0;
  while (at < text.size()) {
    if (Blank(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    // For "wins, goals" end stops at 4, the word is "wins", and the scan resumes at the comma.
    while (end < text.size() && !Blank(text[end]))
      ++end;
    const std::string_view word = text.substr(at, end - at);
    at = end;
    bool known = false;
    for (const TieWord& entry : kWords) {
      if (entry.word != word) continue;
      parsed.push_back(entry.tie);
      known = true;
    }
    if (!known) {
      error = fmt::format("\"{}\" is no tie-break", word);
      return false;
    }
  }
  ties = std::move(parsed);
  return true;
}

std::string TieBreaksText(std::span<const TieBreak> ties) {
  std::string text;
  for (const TieBreak tie : ties) {
    for (const TieWord& entry : kWords) {
      if (entry.tie != tie) continue;
      if (!text.empty()) text += ' ';
      text += entry.word;
    }
  }
  return text;
}

std::vector<PointsDeduction> ReadDeductions(CDatabase& database, int league, int season) {
  std::vector<PointsDeduction> deductions;
  CRowset rowset(database);
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT team, points, day FROM deductions WHERE league=%d AND season=%d ORDER BY id",
          league, season)))
    return deductions;
  rowset.ForEachRow([&] {
    deductions.push_back({.team = ColumnInt(rowset, L"team"),
                          .points = ColumnInt(rowset, L"points"),
                          .fromDay = ColumnInt(rowset, L"day")});
  });
  return deductions;
}

bool ReadStandingsRules(CDatabase& database, int league, int season, StandingsRules& rules) {
  StandingsRules read = rules;
  {
    CRowset rowset(database);
    // A failed query counts like a missing row: the caller's points and tie-breaks stay in the
    // copy.
    if (rowset.Execute(
            fmt::sprintf(L"SELECT win, draw, loss, ties FROM rules WHERE league=%d AND season=%d",
                         league, season)) &&
        rowset.FirstRow() == S_OK) {
      read.win = ColumnInt(rowset, L"win");
      read.draw = ColumnInt(rowset, L"draw");
      read.loss = ColumnInt(rowset, L"loss");
      std::string error;
      if (!ParseTieBreaks(platform::ToUtf8(ColumnText(rowset, L"ties")), read.ties, error))
        return false;
    }
  }
  // Replaces any deductions the caller passed in, even with an empty list.
  read.deductions = ReadDeductions(database, league, season);
  rules = std::move(read);
  return true;
}
