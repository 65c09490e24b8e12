// A file made to look as if it had been left alone for a while, as a publisher wants of a
// document before it takes it (one changed in the last seconds may still be being written).
//
// Each call gives the file a modification time of its own, an hour ago and a millisecond later
// than the call before, so that a file rewritten at the same size still shows as changed.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>

inline void SettleFile(const std::filesystem::path& path) {
  static std::atomic<int> calls{0};
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1) +
                    std::chrono::milliseconds(calls++);
  std::filesystem::last_write_time(path, when);
}

// Every plain file of the folder, as SettleFile.
inline void SettleFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) SettleFile(entry.path());
  }
}
