// Today for a test: the platform clock pinned to a time of one day (noon unless another hour is
// given), until platform::SetFixedLocalTime(std::nullopt) gives it back to the real clock.
#pragma once

#include "platform/clock.h"
#include "platform/win_types.h"

namespace sltest {

inline void PinToday(WORD year, WORD month, WORD day, WORD hour = 12) {
  SYSTEMTIME today{};
  today.wYear = year;
  today.wMonth = month;
  today.wDay = day;
  today.wHour = hour;
  platform::SetFixedLocalTime(today);
}

}  // namespace sltest
