#include "sampledata/season_rules.h"

#include <array>
#include <string>

namespace {

struct CountryRules {
  std::string_view country;
  int firstYearOfThreePoints;  // the first season with 3 points a win starts in this year
  int firstYearOfGoalDifference;
  SplitPoints split;
};

// Each country the open data hold.
constexpr std::array<CountryRules, 11> kCountries = {{
    {"de", 1995, 1969, SplitPoints::kCarriedOver},
    {"eng", 1981, 1976, SplitPoints::kCarriedOver},
    {"sco", 1994, 1971, SplitPoints::kCarriedOver},
    {"at", 1995, 0, SplitPoints::kHalved},
    {"es", 1995, 0, SplitPoints::kCarriedOver},
    {"it", 1994, 0, SplitPoints::kCarriedOver},
    {"fr", 1994, 0, SplitPoints::kCarriedOver},
    {"nl", 1995, 0, SplitPoints::kCarriedOver},
    {"pt", 1995, 0, SplitPoints::kCarriedOver},
    {"tr", 1987, 0, SplitPoints::kCarriedOver},
    {"br", 1995, 0, SplitPoints::kCarriedOver},
}};

// Words of league names, the more particular before the more general ("Austria | Bundesliga"
// before "Bundesliga", "Brasileiro Série A" before "Serie A").
struct NameWord {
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

std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c = static_cast<wchar_t>(c + 0x20);
  }
  return lower;
}

}  // namespace

std::string_view CountryOfLeague(std::wstring_view leagueName) {
  const std::wstring lower = Lower(leagueName);
  for (const NameWord& word : kWords) {
    if (lower.find(word.word) != std::wstring::npos) return word.country;
  }
  return {};
}

SeasonRules RulesOfSeason(std::string_view country, int firstYear) {
  SeasonRules rules;
  for (const CountryRules& known : kCountries) {
    if (known.country != country) continue;
    rules.pointsForWin = firstYear >= known.firstYearOfThreePoints ? 3 : 2;
    rules.order = firstYear >= known.firstYearOfGoalDifference ? TieOrder::kGoalDifference
                                                               : TieOrder::kGoalAverage;
    rules.split = known.split;
  }
  return rules;
}
