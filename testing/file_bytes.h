// A whole file's bytes, for tests that compare or search what a program wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// Empty for a file that cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::string bytes(size, '\0');
  std::ifstream file(path, std::ios::binary);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}
