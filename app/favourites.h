// The user's favourite league and team: process-wide values, read from the registry once at
// start-up (LoadFavourites) and written back once when the program ends normally
// (SaveFavourites). In between only memory changes. They live under HKEY_CURRENT_USER in
// "Software\Ordwyn\" followed by the application name, which start-up sets first.
// Used on the window thread only.
#pragma once

#include <string>

// The application name that start-up sets, the last part of the favourites' key.
inline constexpr wchar_t kApplicationName[] = L"Scorelane";

void SetApplicationName(const std::wstring& name);
const std::wstring& ApplicationName();
// "Software\Ordwyn\" followed by the application name.
std::wstring FavouritesKeyPath();

// Creates the key when missing and reads "favleague" and "favteam". A missing value is stored
// as 0; a league of 0 reads as league 1. With no key to be had, the defaults (1 and 0) hold.
// Returns true.
bool LoadFavourites();
// Stores both favourites in the key, creating it when missing. Returns true; a failed write
// is not reported.
bool SaveFavourites();
// SaveFavourites, when the favourites were read from the store (LoadFavourites) in this
// process: a change saved in the settings is stored at once, and an end the program cannot run
// in order still stores them. Favourites that came from elsewhere (the tool's options) stay in
// memory; false then, and nothing is written.
bool SaveFavouritesIfLoaded();

// The favourite league (1 until loaded) and team (0 for none).
int FavouriteLeague();
void SetFavouriteLeague(int league);
int FavouriteTeam();
void SetFavouriteTeam(int team);
