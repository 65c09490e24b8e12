// For a benchmark or tool run that must never touch the user's own files: points HOME and the
// XDG configuration and data folders into a folder of its own, for the rest of the process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

// False when a folder cannot be made.
inline bool UsePrivateHome(const std::filesystem::path& folder) {
  std::error_code error;
  for (const char* name : {"config", "data"})
    std::filesystem::create_directories(folder / name, error);
  if (error) return false;
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  return true;
}
