// How threads wait for work beside GTK. The GTK thread waits by running the default GLib main
// context, so the desktop's events are handled while its message loop has nothing to do; a wake
// makes its current or next iteration return (g_main_context_wakeup), so a wake that comes just
// before the iteration blocks is never lost. Every other thread waits on a condition variable.
#pragma once

#include <atomic>
#include <condition_variable>

#include "platform/display.h"
#include "platform/mutex.h"

namespace platform::gtk {

class MainLoopWaiter : public Waiter {
 public:
  void Wait() override;
  void Wake() override;

 private:
  std::atomic<bool> woken_{false};
};

class ThreadWaiter : public Waiter {
 public:
  void Wait() override;
  void Wake() override;

 private:
  Mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ SL_GUARDED_BY(mutex_) = false;
};

}  // namespace platform::gtk
