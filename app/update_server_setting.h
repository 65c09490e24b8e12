// Where the data update takes its data from, as the user has chosen it in the program's key
// (FavouritesKeyPath()):
// - the REG_SZ value "updateserver": an update server, "host" or "host:port" as
//   ParseServerAddress reads it; missing or empty, the update takes the open football data
//   straight from their repositories;
// - the REG_SZ value "opendatabase": the base address those repositories are fetched from, with
//   REPOSITORY standing for each repository's name (a mirror, or a folder holding a copy of
//   each); missing or empty, their public raw addresses.
// Read and written at once, on whichever thread asks.
#pragma once

#include <string>

// The registry value, under the program's key, that names the update server.
inline constexpr wchar_t kUpdateServerValueName[] = L"updateserver";
inline constexpr wchar_t kOpenDataBaseValueName[] = L"opendatabase";
inline constexpr wchar_t kDefaultOpenDataBase[] =
    L"https://raw.githubusercontent.com/openfootball/REPOSITORY/master/";

// The stored text, unchecked (a value edited by hand may be no address at all); empty when
// none is set.
std::wstring UpdateServerSetting();

// Stores text when it is a server address, or removes the value for the empty text (the open
// data); false, with nothing changed, when it is neither or the key cannot be written.
bool StoreUpdateServerSetting(const std::wstring& text);

// The base address of the open data's repositories.
std::wstring OpenDataBaseSetting();
