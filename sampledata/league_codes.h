// League ids by the open data's league codes ("de.1", "eng.1", "es.1"): one table, so that a
// league has the same id in every import. The Bundesliga, the 2. Bundesliga and the Premier
// League keep the 1, 2 and 3 they were first published with, the demo league has 4, and every
// other league of the table a number of its own up to kMostLeagueId, which the ids of games,
// tables and goals are laid out for. A league without a code is found by its name's words.
#pragma once

#include <optional>
#include <string_view>

constexpr int kDemoLeagueId = 4;
constexpr int kMostLeagueId = 52;

// The id of a code of the table (football.json's "en.1" is "eng.1"), or nothing.
std::optional<int> LeagueIdOfCode(std::string_view code);

// The code of a league id of the table ("de.1" of 1); empty for an id it does not hold.
std::string_view CodeOfLeague(int id);

// The id of the league a heading names ("Deutsche 2. Bundesliga", "Spain Primera División"),
// given as its NameKey (lower case, without accents), or nothing when no league of the table
// goes by such a name.
std::optional<int> LeagueIdOfName(std::wstring_view nameKey);
