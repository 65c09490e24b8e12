// The program's tables as the tests make them: the data tables with the columns an update
// creates them with from the server's documents, and the settings tables as the program makes
// them itself. Tests take their tables from here, so that a column added to a table reaches
// every test that reads it; a test that needs a table without some column (a probe that must
// fail) keeps its own statement and says why.
#pragma once

#include <string>
#include <string_view>

namespace program_tables {

inline constexpr wchar_t kLeagues[] = L"CREATE TABLE leagues ( id integer, name nvarchar(50));";
inline constexpr wchar_t kCountries[] = L"CREATE TABLE countries ( id integer, name nvarchar(50));";
inline constexpr wchar_t kPlayers[] = L"CREATE TABLE players ( id integer, name nvarchar(60));";
inline constexpr wchar_t kReferees[] = L"CREATE TABLE referees ( id integer, name nvarchar(60));";
inline constexpr wchar_t kTeams[] =
    L"CREATE TABLE teams ( id integer, name nvarchar(50), country integer, fname nvarchar(100), "
    L"nname nvarchar(50), founded datetime, colors nvarchar(50), members integer, stadium "
    L"integer, phone nvarchar(30), fax nvarchar(30), homepage nvarchar(100), mail "
    L"nvarchar(100));";
inline constexpr wchar_t kStadiums[] =
    L"CREATE TABLE stadiums ( id integer, name nvarchar(60), country integer, city "
    L"nvarchar(50), capacity integer, build integer, website nvarchar(100));";
inline constexpr wchar_t kGames[] =
    L"CREATE TABLE games ( id integer, league integer, season integer, day integer, teamh "
    L"integer, teamg integer, result nvarchar(10), resultp nvarchar(10), date datetime, stadium "
    L"integer, spectators integer, referee integer);";
inline constexpr wchar_t kGoals[] =
    L"CREATE TABLE goals ( id integer, game integer, player integer, minute integer, goal "
    L"nvarchar(10), league integer);";
inline constexpr wchar_t kTables[] =
    L"CREATE TABLE tables ( id integer, league integer, season integer, day integer, team "
    L"integer, position integer, dev integer, games integer, wins integer, draws integer, looses "
    L"integer, goals nvarchar(10), diff integer, points integer);";
inline constexpr wchar_t kDays[] =
    L"CREATE TABLE days ( id integer, league integer, year integer, day integer);";
inline constexpr wchar_t kLanguages[] =
    L"CREATE TABLE languages ( id integer, keyword nvarchar(20), name nvarchar(40));";
inline constexpr wchar_t kTranslations[] =
    L"CREATE TABLE translations ( id integer, english nvarchar(100), german nvarchar(100))";
// The program's own: settings when it first asks for the last change, selectedleagues when the
// league selection is first saved.
inline constexpr wchar_t kSettings[] =
    L"CREATE TABLE settings (name NVARCHAR(32), value NVARCHAR(255) );";
inline constexpr wchar_t kSelectedLeagues[] =
    L"CREATE TABLE selectedleagues (league INTEGER, selected BIT );";

// A statement above as the tool's command line takes it (they are all ASCII).
inline std::string Narrow(std::wstring_view statement) {
  return std::string(statement.begin(), statement.end());
}

}  // namespace program_tables
