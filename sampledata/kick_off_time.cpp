#include "sampledata/kick_off_time.h"

#include <chrono>

namespace {

using namespace std::chrono;

sys_seconds AtUtc(year_month_day date, int hour) {
  return sys_days{date} + hours{hour};
}

// 01:00 UTC on the last Sunday of the month.
sys_seconds LastSundayAtOne(int year, unsigned month) {
  const year_month_weekday_last last{std::chrono::year{year}, std::chrono::month{month},
                                     weekday_last{Sunday}};
  return sys_days{last} + hours{1};
}

}  // namespace

std::optional<int> StandardOffsetHours(std::wstring_view country) {
  if (country == L"Germany") return 1;
  if (country == L"England") return 0;
  return std::nullopt;
}

KickOff LocalKickOff(const KickOff& written, int utcOffsetHours, int standardOffsetHours) {
  const year_month_day date{std::chrono::year{written.year},
                            std::chrono::month{static_cast<unsigned>(written.month)},
                            std::chrono::day{static_cast<unsigned>(written.dayOfMonth)}};
  const sys_seconds utc =
      AtUtc(date, written.hour - utcOffsetHours) + std::chrono::minutes{written.minute};
  const bool summer =
      utc >= LastSundayAtOne(written.year, 3) && utc < LastSundayAtOne(written.year, 10);
  const sys_seconds local = utc + hours{standardOffsetHours + (summer ? 1 : 0)};
  const sys_days day = floor<days>(local);
  const year_month_day localDate{day};
  const hh_mm_ss<seconds> clock{local - day};
  return {static_cast<int>(localDate.year()), static_cast<int>(unsigned(localDate.month())),
          static_cast<int>(unsigned(localDate.day())), static_cast<int>(clock.hours().count()),
          static_cast<int>(clock.minutes().count())};
}
