// The platform clock. GetLocalTime reads the local wall-clock date and time; tests and the
// command-line tool may pin it to a fixed moment, which every later reading then returns.
#pragma once

#include <optional>

#include "platform/win_types.h"

void GetLocalTime(SYSTEMTIME* time);

namespace platform {

// Pins the clock to the given moment; std::nullopt returns it to the real clock.
void SetFixedLocalTime(std::optional<SYSTEMTIME> time);

}  // namespace platform
