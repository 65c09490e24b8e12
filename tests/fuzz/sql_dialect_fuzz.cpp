// Feeds arbitrary texts to the dialect's statement translation and date reading. Translation
// must never crash; a date that reads must write back to a text that reads as the same date,
// and arithmetic on it must stay within valid dates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/sql_dialect.h"
#include "platform/text.h"

namespace {

bool Same(const sqldialect::DateTime& a, const sqldialect::DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second &&
         a.fraction / 1000000 == b.fraction / 1000000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sqldialect::Translation translation;
  std::string error;
  sqldialect::TranslateStatement(platform::FromUtf8(bytes), translation, &error);

  sqldialect::DateTime value;
  if (!sqldialect::ParseDateTime(bytes, value)) return 0;
  sqldialect::DateTime again;
  if (!sqldialect::ParseDateTime(sqldialect::FormatDateTime(value), again) || !Same(value, again))
    std::abort();
  long long n = static_cast<long long>(size) * 1000003 - 5000000;
  for (const char* unit : {"year", "month", "day", "hour", "second", "week"}) {
    sqldialect::DateTime moved = value;
    if (sqldialect::AddToDateTime(unit, n, moved) &&
        !sqldialect::ParseDateTime(sqldialect::FormatDateTime(moved), again))
      std::abort();
    long long part = 0;
    sqldialect::PartOfDateTime(unit, value, part);
  }
  return 0;
}
