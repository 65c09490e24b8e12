#include "sampledata/league_codes.h"

#include <array>

namespace {

struct KnownLeague {
  std::string_view code;
  int id;
};

// Ids once given are never given again: new leagues take the next number.
constexpr std::array<KnownLeague, 27> kLeagues = {{
    {"de.1", 1},   {"de.2", 2},  {"eng.1", 3},  {"es.1", 5},   {"it.1", 6},   {"fr.1", 7},
    {"nl.1", 8},   {"pt.1", 9},  {"eng.2", 10}, {"sco.1", 11}, {"at.1", 12},  {"tr.1", 13},
    {"br.1", 14},  {"de.3", 15}, {"eng.3", 16}, {"eng.4", 17}, {"eng.5", 18}, {"es.2", 19},
    {"it.2", 20},  {"fr.2", 21}, {"at.2", 22},  {"be.1", 23},  {"gr.1", 24},  {"no.1", 25},
    {"sco.2", 26}, {"nl.2", 27}, {"pt.2", 28},
}};

// Words of league names, each entry's words all in the name; the first entry that fits wins, so
// the narrower names come first ("Austria | Bundesliga" before "Bundesliga").
struct NameWords {
  std::array<std::wstring_view, 2> words;
  std::string_view code;
};

constexpr std::array<NameWords, 26> kNames = {{
    {{L"austria", L"2. liga"}, "at.2"},
    {{L"austria", L"bundesliga"}, "at.1"},
    // "Österreich" and the older files' "Österr.".
    {{L"osterr", L"2. liga"}, "at.2"},
    {{L"osterr", L"erste liga"}, "at.2"},
    {{L"osterr", L"bundesliga"}, "at.1"},
    {{L"2. bundesliga", L""}, "de.2"},
    {{L"3. liga", L""}, "de.3"},
    {{L"bundesliga", L""}, "de.1"},
    {{L"engl", L"premier league"}, "eng.1"},
    {{L"engl", L"football league"}, "eng.1"},
    {{L"engl", L"championship"}, "eng.2"},
    {{L"engl", L"league one"}, "eng.3"},
    {{L"engl", L"league two"}, "eng.4"},
    {{L"engl", L"national league"}, "eng.5"},
    {{L"scot", L"championship"}, "sco.2"},
    {{L"scot", L"premiership"}, "sco.1"},
    {{L"primera division", L""}, "es.1"},
    {{L"segunda division", L""}, "es.2"},
    {{L"bra", L"serie a"}, "br.1"},
    {{L"ital", L"serie a"}, "it.1"},
    {{L"ital", L"serie b"}, "it.2"},
    {{L"ligue 1", L""}, "fr.1"},
    {{L"ligue 2", L""}, "fr.2"},
    {{L"eredivisie", L""}, "nl.1"},
    {{L"primeira liga", L""}, "pt.1"},
    {{L"super lig", L""}, "tr.1"},
}};

}  // namespace

std::optional<int> LeagueIdOfCode(std::string_view code) {
  // football.json writes England's leagues "en.1" where the other files write "eng.1".
  const bool english = code.starts_with("en.");
  for (const KnownLeague& league : kLeagues) {
    if (league.code == code ||
        (english && league.code.substr(3) == code.substr(2) && league.code.starts_with("eng.")))
      return league.id;
  }
  return std::nullopt;
}

std::string_view CodeOfLeague(int id) {
  for (const KnownLeague& league : kLeagues) {
    if (league.id == id) return league.code;
  }
  return {};
}

std::optional<int> LeagueIdOfName(std::wstring_view nameKey) {
  for (const NameWords& name : kNames) {
    bool fits = true;
    for (const std::wstring_view word : name.words)
      fits = fits && nameKey.find(word) != std::wstring_view::npos;
    if (fits) return LeagueIdOfCode(name.code);
  }
  return std::nullopt;
}
