// The update server the user has chosen: the REG_SZ value "updateserver" of the program's key
// (FavouritesKeyPath()), "host" or "host:port" as ParseServerAddress reads it, "localhost" when
// missing or empty. Read and written at once, on whichever thread asks.
#pragma once

#include <string>

// The registry value, under the program's key, that names the update server.
inline constexpr wchar_t kUpdateServerValueName[] = L"updateserver";
inline constexpr wchar_t kDefaultUpdateServer[] = L"localhost";

// The stored text, unchecked (a value edited by hand may be no address at all).
std::wstring UpdateServerSetting();

// Stores text when it is a server address; false, with nothing stored, when it is none or the
// key cannot be written.
bool StoreUpdateServerSetting(const std::wstring& text);
