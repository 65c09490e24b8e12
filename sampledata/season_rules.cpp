/*
 * Reads the text table of competition rules and answers which rules and deductions apply to a
 * season. ParseCompetitionRules goes through the text line by line, and the current heading
 * decides whether RuleRow or DeductionRow takes a line's fields. These helpers fill one row and
 * put the reason for a refusal into why, which stops the parse. RulesOfSeason and
 * DeductionsOfSeason then search the finished table by competition code and first year, and
 * CountryOfLeague guesses a country from a league's name for leagues without a code. Years are
 * first years throughout: 2014 stands for 2014/15.
 */
#include "sampledata/season_rules.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <utility>

#include "platform/text.h"

namespace {

// Words of league names, the more particular before the more general ("Austria | Bundesliga"
// before "Bundesliga", "Brasileiro Série A" before "Serie A").
struct NameWord {
  // Must be in lower case, as it is sought in a name that has gone through Lower. Stems such as
  // "ital" cover several forms of a word.
  std::wstring_view word;
  std::string_view country;
};
constexpr std::array<NameWord, 30> kWords = {{
    {L"austria", "at"},         {L"österreich", "at"},    {L"scotland", "sco"},
    {L"scottish", "sco"},       {L"brasil", "br"},        {L"brazil", "br"},
    {L"série a", "br"},         {L"english", "eng"},      {L"england", "eng"},
    {L"premier league", "eng"}, {L"championship", "eng"}, {L"deutsch", "de"},
    {L"germany", "de"},         {L"bundesliga", "de"},    {L"spain", "es"},
    {L"españa", "es"},          {L"spanish", "es"},       {L"primera división", "es"},
    {L"la liga", "es"},         {L"ital", "it"},          {L"serie a", "it"},
    {L"french", "fr"},          {L"france", "fr"},        {L"ligue 1", "fr"},
    {L"netherlands", "nl"},     {L"eredivisie", "nl"},    {L"portug", "pt"},
    {L"primeira liga", "pt"},   {L"turk", "tr"},          {L"süper lig", "tr"},
}};

// Lowers A to Z and the capitals of Latin-1, where the small letter lies 0x20 higher: Ö is 0xD6
// and ö is 0xF6. 0xD7 is left out because it is the multiplication sign. Letters beyond Latin-1
// stay as they are.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c = static_cast<wchar_t>(c + 0x20);
  }
  return lower;
}

// Dropping the carriage return lets files with Windows line ends parse the same. The result is a
// view into the text given, so it lives no longer than that text.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Empty fields are kept, so n bars always give n + 1 fields and the row functions can check the
// count: "a||b" gives "a", "" and "b".
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t bar = line.find('|', at);
    fields.push_back(Trimmed(line.substr(at, bar == std::string_view::npos ? bar : bar - at)));
    if (bar == std::string_view::npos) return fields;
    at = bar + 1;
  }
}

// The number must fill the whole text, so "3x", " 3" and a number too large for int are refused. A
// minus sign is accepted, which is why callers check the range themselves. The value may have
// changed even when the result is false.
bool Whole(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "2014/15" or "2025": the season's first year.
bool SeasonYear(std::string_view text, int& year) {
  const std::size_t slash = text.find('/');
  int next = 0;
  if (!Whole(text.substr(0, slash), year) || year < 1800 || year > 2200) return false;
  // After the slash come exactly two digits that name the following year: 2014/15 passes, 2014/16
  // and 2014/2015 do not. The remainder makes 1999/00 work, since 2000 % 100 is 0.
  return slash == std::string_view::npos ||
         (text.size() - slash == 3 && Whole(text.substr(slash + 1), next) &&
          next == (year + 1) % 100);
}

// "1963/64-1968/69", "-1968/69", "1995/96-" or "2014/15".
bool SeasonRange(std::string_view text, int& first, int& last) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!SeasonYear(text, first)) return false;
    last = first;
    return true;
  }
  // An open end stays 0, which Covers reads as no limit; SeasonYear accepts nothing below 1800, so
  // 0 cannot be a real year. "1995/96-" gives 1995 and 0.
  first = 0;
  last = 0;
  const std::string_view from = text.substr(0, dash);
  const std::string_view to = text.substr(dash + 1);
  if (from.empty() && to.empty()) return false;
  return (from.empty() || SeasonYear(from, first)) && (to.empty() || SeasonYear(to, last)) &&
         (first == 0 || last == 0 || first <= last);
}

// "3 1 0": the points of a win, a draw and a loss.
bool Points(std::string_view text, StandingsRules& rules) {
  std::array<int, 3> points{};
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The count is tested first, so that a fourth number is refused before it could be stored past
    // the end of the array.
    if (count == points.size() || !Whole(word, points[count]) || points[count] < 0) return false;
    ++count;
  }
  if (count != points.size()) return false;
  // The rules are changed only once all three numbers are good.
  rules.win = points[0];
  rules.draw = points[1];
  rules.loss = points[2];
  return true;
}

// Each return of false needs a text in why, because the caller looks only at that text to see that
// a row failed; without one the row would vanish silently.
bool RuleRow(const std::vector<std::string_view>& fields, CompetitionRule& row, std::string& why) {
  if (fields.size() != 6) {
    why = "a rules row has 6 fields: competition, seasons, points, tie-breaks, split, source";
    return false;
  }
  row.competition = fields[0];
  if (row.competition.empty()) {
    why = "no competition";
    return false;
  }
  if (!SeasonRange(fields[1], row.firstYear, row.lastYear)) {
    why = fmt::format("\"{}\" is no range of seasons", fields[1]);
    return false;
  }
  if (!Points(fields[2], row.rules.standings)) {
    why = fmt::format("\"{}\" are not the points of a win, a draw and a loss", fields[2]);
    return false;
  }
  // Here the reason has to come from ParseTieBreaks, which is handed why for it.
  if (!ParseTieBreaks(fields[3], row.rules.standings.ties, why)) return false;
  if (fields[4] == "carried") {
    row.rules.split = SplitPoints::kCarriedOver;
  } else if (fields[4] == "halved") {
    row.rules.split = SplitPoints::kHalved;
  } else {
    why = fmt::format("\"{}\" is neither \"carried\" nor \"halved\"", fields[4]);
    return false;
  }
  row.source = fields[5];
  if (row.source.empty()) {
    why = "no source";
    return false;
  }
  return true;
}

// Unlike a rules row, a deduction names a single season and not a range. Its points are given as a
// positive number, and matchdays count from 1.
bool DeductionRow(const std::vector<std::string_view>& fields, CompetitionDeduction& row,
                  std::string& why) {
  if (fields.size() != 7) {
    why =
        "a deductions row has 7 fields: competition, season, club, points, from matchday, "
        "reason, source";
    return false;
  }
  row.competition = fields[0];
  if (row.competition.empty() || !SeasonYear(fields[1], row.firstYear)) {
    why = "no competition or no season";
    return false;
  }
  row.club = platform::FromUtf8(std::string(fields[2]));
  if (row.club.empty() || !Whole(fields[3], row.points) || row.points <= 0 ||
      !Whole(fields[4], row.fromDay) || row.fromDay < 1) {
    why = "a deduction needs a club, its points and the matchday from which it counts";
    return false;
  }
  row.reason = platform::FromUtf8(std::string(fields[5]));
  row.source = fields[6];
  if (row.reason.empty() || row.source.empty()) {
    why = "a deduction needs its reason and its source";
    return false;
  }
  return true;
}

// The code's country: "de" of "de.1".
std::string_view CountryOfCode(std::string_view code) {
  // A code without a dot is returned whole, as substr takes npos to mean the rest of the text.
  return code.substr(0, code.find('.'));
}

// Both ends belong to the range, so a row for "1963/64-1968/69" covers the first years 1963 to
// 1968.
bool Covers(const CompetitionRule& row, int firstYear) {
  return (row.firstYear == 0 || row.firstYear <= firstYear) &&
         (row.lastYear == 0 || firstYear <= row.lastYear);
}

}  // namespace

bool ParseCompetitionRules(std::string_view text, CompetitionRules& table, std::string& error) {
  enum class Section { kNone, kRules, kDeductions } section = Section::kNone;
  // Rows gather in a local table, so a faulty line leaves the caller's table untouched.
  CompetitionRules parsed;
  int number = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    // Blank and comment lines are counted too, so that the number in an error is the line's place
    // in the text.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    std::string why;
    // A heading may come again later and simply switches the section back; rows keep their order
    // in the text, which RulesOfSeason depends on.
    if (line == "[rules]") {
      section = Section::kRules;
    } else if (line == "[deductions]") {
      section = Section::kDeductions;
    } else if (section == Section::kRules) {
      CompetitionRule row;
      if (RuleRow(Fields(line), row, why)) parsed.rules.push_back(std::move(row));
    } else if (section == Section::kDeductions) {
      CompetitionDeduction row;
      if (DeductionRow(Fields(line), row, why)) parsed.deductions.push_back(std::move(row));
    } else {
      why = "a row before its section's heading, [rules] or [deductions]";
    }
    if (!why.empty()) {
      error = fmt::format("{}: {}", number, why);
      return false;
    }
  }
  table = std::move(parsed);
  return true;
}

// A row for the competition itself beats one for its country wherever each stands; among equals
// the first that covers the year wins. With "de" for -1994/95 and "de.1" for 1995/96-, the code
// de.1 gets the country's rules in 1994 and its own in 1995. If nothing fits, the result is a
// default SeasonRules.
SeasonRules RulesOfSeason(const CompetitionRules& table, std::string_view code,
                          std::string_view country, int firstYear) {
  // The country given counts only when there is no code; otherwise the code's own part before the
  // dot is used.
  const std::string_view codeCountry = code.empty() ? country : CountryOfCode(code);
  const CompetitionRule* countryRow = nullptr;
  for (const CompetitionRule& row : table.rules) {
    if (!Covers(row, firstYear)) continue;
    if (!code.empty() && row.competition == code) return row.rules;
    // The country row is only remembered, not returned, because a row for the code itself may
    // still follow.
    if (countryRow == nullptr && !codeCountry.empty() && row.competition == codeCountry)
      countryRow = &row;
  }
  return countryRow != nullptr ? countryRow->rules : SeasonRules{};
}

// Deductions need the exact code, with no fallback to the country, so a league without a code gets
// none. The rows are copies in table order, and fromDay is left for the caller to apply.
std::vector<CompetitionDeduction> DeductionsOfSeason(const CompetitionRules& table,
                                                     std::string_view code, int firstYear) {
  std::vector<CompetitionDeduction> found;
  for (const CompetitionDeduction& row : table.deductions) {
    if (!code.empty() && row.competition == code && row.firstYear == firstYear)
      found.push_back(row);
  }
  return found;
}

std::string_view CountryOfLeague(std::wstring_view leagueName) {
  const std::wstring lower = Lower(leagueName);
  // The order of kWords decides, not the position in the name: "Austria | Bundesliga" contains two
  // of the words and gives "at", because "austria" stands earlier in the table. The view returned
  // points at a literal and outlives the call.
  for (const NameWord& word : kWords) {
    if (lower.find(word.word) != std::wstring::npos) return word.country;
  }
  return {};
}
