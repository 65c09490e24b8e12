// Kick-off times in the local time of a league's country. The detailed files give a time with
// its offset from UTC ("20:30 UTC+2"); the program shows the time on the clocks of the country
// the games are played in. Germany keeps Central European Time and England Greenwich time, both
// with the European summer time (one hour more from 01:00 UTC on the last Sunday of March to
// 01:00 UTC on the last Sunday of October).
#pragma once

#include <optional>
#include <string_view>

struct KickOff {
  int year = 0;
  int month = 0;
  int dayOfMonth = 0;
  int hour = 0;
  int minute = 0;

  bool operator==(const KickOff&) const = default;
};

// The offset from UTC of a country's standard time in hours, for the countries whose rules are
// known ("Germany", "England"); nothing for any other.
std::optional<int> StandardOffsetHours(std::wstring_view country);

// The time given with utcOffsetHours on the clocks of a country with the given standard offset
// and the European summer time.
KickOff LocalKickOff(const KickOff& written, int utcOffsetHours, int standardOffsetHours);
