// A mutex and its scoped lock, the two that clang's thread-safety analysis knows as a lock and
// a holder of it: state declared SL_GUARDED_BY a platform::Mutex is checked, in the clang build,
// to be touched only inside a MutexLock of it (platform/thread_annotations.h). They behave as
// std::mutex and std::lock_guard, which the analysis cannot see into; a MutexLock also waits on
// a condition variable as a std::unique_lock does.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"  // IWYU pragma: export

namespace platform {

class SL_CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() SL_ACQUIRE() { mutex_.lock(); }
  void Unlock() SL_RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds the mutex from its construction to the end of its scope.
class SL_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) SL_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() SL_RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Gives the mutex up while it waits for condition to be notified and holds it again when it
  // returns. A wake-up may come without a notification, so the caller waits in a loop until
  // what it waits for is so.
  void Wait(std::condition_variable& condition) {
    std::unique_lock<std::mutex> held(mutex_.mutex_, std::adopt_lock);
    condition.wait(held);
    held.release();
  }

 private:
  Mutex& mutex_;
};

}  // namespace platform
