#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

#include "platform/mutex.h"

namespace {

platform::Mutex gClockMutex;
std::optional<SYSTEMTIME> gFixedTime SL_GUARDED_BY(gClockMutex);

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  {
    platform::MutexLock lock(gClockMutex);
    if (gFixedTime) {
      *time = *gFixedTime;
      return;
    }
  }
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
}

namespace platform {

void SetFixedLocalTime(std::optional<SYSTEMTIME> time) {
  platform::MutexLock lock(gClockMutex);
  gFixedTime = time;
}

}  // namespace platform
