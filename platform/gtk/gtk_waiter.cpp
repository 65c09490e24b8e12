#include "platform/gtk/gtk_waiter.h"

#include <glib.h>

namespace platform::gtk {

void MainLoopWaiter::Wait() {
  while (!woken_.exchange(false))
    g_main_context_iteration(nullptr, TRUE);
}

void MainLoopWaiter::Wake() {
  // The flag first: the iteration that the wake-up ends must find it set.
  woken_.store(true);
  g_main_context_wakeup(nullptr);
}

void ThreadWaiter::Wait() {
  MutexLock lock(mutex_);
  while (!wakePending_)
    lock.Wait(woken_);
  wakePending_ = false;
}

void ThreadWaiter::Wake() {
  MutexLock lock(mutex_);
  wakePending_ = true;
  woken_.notify_one();
}

}  // namespace platform::gtk
