#include "app/favourites.h"

#include "app/vo_registry.h"

namespace {

std::wstring gApplicationName;
int gFavouriteLeague = 1;
int gFavouriteTeam = 0;
bool gLoaded = false;

}  // namespace

void SetApplicationName(const std::wstring& name) {
  gApplicationName = name;
}

const std::wstring& ApplicationName() {
  return gApplicationName;
}

std::wstring FavouritesKeyPath() {
  return L"Software\\Ordwyn\\" + gApplicationName;
}

bool LoadFavourites() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  // The default 0 is stored for a missing value, so a first run leaves both values in the
  // key; league 0 is no league, and the first one stands in for it.
  gFavouriteLeague = static_cast<int>(key.ReadDword(L"favleague", 0));
  if (gFavouriteLeague == 0) gFavouriteLeague = 1;
  gFavouriteTeam = static_cast<int>(key.ReadDword(L"favteam", 0));
  key.Close();
  gLoaded = true;
  return true;
}

bool SaveFavourites() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  key.WriteDword(L"favleague", static_cast<DWORD>(gFavouriteLeague));
  key.WriteDword(L"favteam", static_cast<DWORD>(gFavouriteTeam));
  key.Close();
  return true;
}

bool SaveFavouritesIfLoaded() {
  if (!gLoaded) return false;
  return SaveFavourites();
}

int FavouriteLeague() {
  return gFavouriteLeague;
}

void SetFavouriteLeague(int league) {
  gFavouriteLeague = league;
}

int FavouriteTeam() {
  return gFavouriteTeam;
}

void SetFavouriteTeam(int team) {
  gFavouriteTeam = team;
}
