/*
 * Answers with the substituted name while one is set, otherwise with the target of the
 * /proc/self/exe link.
 */
#include "platform/program_path.h"

#include <filesystem>
#include <system_error>

#include "platform/mutex.h"
#include "platform/text.h"

namespace platform {
namespace {

Mutex gPathMutex;
std::optional<std::wstring> gOverride SL_GUARDED_BY(gPathMutex);

}  // namespace

std::wstring ExecutablePath() {
  {
    MutexLock lock(gPathMutex);
    // Returns a copy made under the lock; an empty but set override still wins.
    if (gOverride) return *gOverride;
  }
  std::error_code error;
  // The error_code overload reports a failed read without a filesystem_error.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return FromUtf8(path.string());
}

void SetExecutablePathForTesting(std::optional<std::wstring> path) {
  MutexLock lock(gPathMutex);
  gOverride = std::move(path);
}

}  // namespace platform
