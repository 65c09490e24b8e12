// State a mutex guards, touched in the way LOCK_PROBE names: with the mutex held, which must
// compile, or without it, which the clang build must refuse.
#include "platform/mutex.h"

namespace lock_probe {

struct Counter {
  platform::Mutex mutex;
  int value SL_GUARDED_BY(mutex) = 0;
};

void AddLocked(Counter& counter) SL_REQUIRES(counter.mutex) {
  ++counter.value;
}

int LockProbe(Counter& counter);

int LockProbe(Counter& counter) {
#if LOCK_PROBE == 0  // held
  platform::MutexLock lock(counter.mutex);
  AddLocked(counter);
  return counter.value;
#elif LOCK_PROBE == 1  // read without the lock
  return counter.value;
#elif LOCK_PROBE == 2  // a helper that needs the lock, called without it
  AddLocked(counter);
  return 0;
#elif LOCK_PROBE == 3  // the lock's scope ended before the read
  { platform::MutexLock lock(counter.mutex); }
  return counter.value;
#endif
}

}  // namespace lock_probe
