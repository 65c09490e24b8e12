#include "app/update_server_setting.h"

#include "app/favourites.h"
#include "app/vo_registry.h"
#include "platform/server_address.h"

std::wstring UpdateServerSetting() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
  const std::wstring text = key.ReadString(kUpdateServerValueName, kDefaultUpdateServer);
  return text.empty() ? std::wstring(kDefaultUpdateServer) : text;
}

bool StoreUpdateServerSetting(const std::wstring& text) {
  if (!ParseServerAddress(text)) return false;
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  return key.WriteString(kUpdateServerValueName, text);
}
