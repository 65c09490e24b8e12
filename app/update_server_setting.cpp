#include "app/update_server_setting.h"

#include "app/favourites.h"
#include "app/vo_registry.h"
#include "platform/server_address.h"

std::wstring UpdateServerSetting() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
  return key.ReadString(kUpdateServerValueName, L"");
}

bool StoreUpdateServerSetting(const std::wstring& text) {
  if (!text.empty() && !ParseServerAddress(text)) return false;
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), true);
  // The store keeps no empty text: no value is the open data.
  if (text.empty()) {
    key.DeleteValue(kUpdateServerValueName);
    return !key.ValueExists(kUpdateServerValueName);
  }
  return key.WriteString(kUpdateServerValueName, text);
}

std::wstring OpenDataBaseSetting() {
  CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
  const std::wstring text = key.ReadString(kOpenDataBaseValueName, kDefaultOpenDataBase);
  return text.empty() ? std::wstring(kDefaultOpenDataBase) : text;
}
