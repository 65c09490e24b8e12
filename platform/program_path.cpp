/*
 * Reads the executable's path from the /proc/self/exe link unless an override is set; the mutex
 * guards only the override.
 */
#include "platform/program_path.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/text.h"

namespace platform {
namespace {

std::mutex gPathMutex;
std::optional<std::wstring> gOverride;

}  // namespace

std::wstring ExecutablePath() {
  {
    std::lock_guard lock(gPathMutex);
    if (gOverride) return *gOverride;
  }
  std::error_code error;
  // Passing error makes a failed read return here instead of throwing.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return FromUtf8(path.string());
}

void SetExecutablePathForTesting(std::optional<std::wstring> path) {
  std::lock_guard lock(gPathMutex);
  gOverride = std::move(path);
}

}  // namespace platform
