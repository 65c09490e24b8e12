// Feeds arbitrary bytes to the registry store as its file. Whatever the file holds, every key
// and value that reads from it must enumerate and read back without a crash, and a write must
// leave a file that reads back with the written value.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace {

void Walk(HKEY key, int depth) {
  if (depth > 8) return;
  for (DWORD i = 0;; ++i) {
    wchar_t name[300];
    DWORD size = 300;
    DWORD type = 0;
    std::vector<BYTE> data(64);
    DWORD dataSize = static_cast<DWORD>(data.size());
    const LSTATUS status =
        RegEnumValueW(key, i, name, &size, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS || i > 1000) break;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[300];
    DWORD size = 300;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        i > 1000)
      break;
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_ALL_ACCESS, &child) != ERROR_SUCCESS) continue;
    Walk(child, depth + 1);
    RegCloseKey(child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "scorelane-registry-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::filesystem::create_directories(
      std::filesystem::path(platform::RegistryFilePath()).parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(platform::RegistryFilePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Walk(HKEY_CURRENT_USER, 0);

  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition) != ERROR_SUCCESS) {
    std::abort();
  }
  const DWORD value = static_cast<DWORD>(size);
  if (RegSetValueExW(key, L"size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value) != ERROR_SUCCESS) {
    std::abort();
  }
  DWORD type = 0;
  DWORD read = 0;
  DWORD readSize = sizeof read;
  if (RegQueryValueExW(key, L"size", nullptr, &type, reinterpret_cast<BYTE*>(&read), &readSize) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || read != value) {
    std::abort();
  }
  RegCloseKey(key);
  return 0;
}
