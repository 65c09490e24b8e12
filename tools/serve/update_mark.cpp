/*
 * Turns a change number and a set of leagues into one short text and back. Parsing eats the text
 * from the front, each step removing what it has read, so anything left over is noticed. A mark
 * with one bad part is rejected whole, while a league list only loses its bad items.
 */
#include "tools/serve/update_mark.h"

#include <algorithm>
#include <charconv>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the digits at the front of text into number and steps over them; false when there are
// none or they do not fit.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& number) {
  std::size_t length = 0;
  // Digits are counted first because from_chars would take a minus sign into a signed number, and
  // here '-' starts a run.
  while (length < text.size() && IsDigit(text[length]))
    ++length;
  if (length == 0) return false;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + length, number);
  if (problem != std::errc() || end != text.data() + length) return false;
  text.remove_prefix(length);
  return true;
}

std::string FormatRuns(const std::set<int>& leagues) {
  std::string runs;
  for (auto it = leagues.begin(); it != leagues.end();) {
    const int first = *it;
    int last = first;
    // Relies on the set's ascending order: 1, 2, 3, 7 gives "-1_3-7".
    for (++it; it != leagues.end() && *it == last + 1; ++it)
      last = *it;
    runs += '-' + std::to_string(first);
    if (last != first) runs += '_' + std::to_string(last);
  }
  return runs;
}

// Reads "-A" and "-A_B" runs up to the end of text; they must ascend without overlapping.
std::optional<std::vector<std::pair<int, int>>> ParseRuns(std::string_view text) {
  std::vector<std::pair<int, int>> runs;
  while (!text.empty()) {
    if (text.front() != '-') return std::nullopt;
    text.remove_prefix(1);
    int first = 0;
    if (!TakeNumber(text, first)) return std::nullopt;
    int last = first;
    if (!text.empty() && text.front() == '_') {
      text.remove_prefix(1);
      if (!TakeNumber(text, last) || last < first) return std::nullopt;
    }
    // Refuses "-5-2" and "-1_3-3"; touching runs such as "-1-2" pass, though FormatRuns would join
    // them.
    if (!runs.empty() && first <= runs.back().second) return std::nullopt;
    runs.emplace_back(first, last);
  }
  return runs;
}

}  // namespace

bool UpdateMark::Covers(int league) const {
  if (!leagues) return true;
  return std::any_of(leagues->begin(), leagues->end(), [league](const std::pair<int, int>& run) {
    return league >= run.first && league <= run.second;
  });
}

std::string FormatUpdateMark(std::int64_t change, const std::set<int>& leagues) {
  std::string mark = std::to_string(change);
  const std::string runs = FormatRuns(leagues);
  if (mark.size() + runs.size() > kMaxMarkLength) return mark + '~';
  return mark + runs;
}

std::optional<UpdateMark> ParseUpdateMark(std::string_view text) {
  UpdateMark mark;
  if (!TakeNumber(text, mark.change)) return std::nullopt;
  // Leaves leagues unset, so Covers is true for every league; a bare "42" gets an empty list
  // instead and covers none.
  if (text == "~") return mark;
  mark.leagues = ParseRuns(text);
  if (!mark.leagues) return std::nullopt;
  return mark;
}

std::set<int> ParseLeagueList(std::string_view text) {
  std::set<int> leagues;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    int league = 0;
    // The item must be used up by the number, so "7a" and " 7" are skipped, as is 0.
    if (TakeNumber(item, league) && item.empty() && league > 0) leagues.insert(league);
  }
  return leagues;
}
