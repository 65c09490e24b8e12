// The full file name of the running executable. Tests may substitute another name, so that
// the code which derives the program folder from it can be tried on any layout.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The executable's absolute path, read from the kernel each time; empty if it cannot be read.
std::wstring ExecutablePath();

// Replaces what ExecutablePath returns; std::nullopt restores the real path.
void SetExecutablePathForTesting(std::optional<std::wstring> path);

}  // namespace platform
