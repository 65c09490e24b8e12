// What the window thread and the update worker share about the process's one update run, held
// together behind one mutex: whether a run is in progress and its worker thread, the controls it
// reports to, what it has shown so far (for controls attached while it goes), the stop flag, and
// the windows of threads waiting for its end.
//
// The lock is never held while a window function runs: sends to the controls wait for the
// window thread, which may take the lock itself. Never destroyed, as a worker may still be
// ending while the process exits.
#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/win_types.h"

struct UpdateRunState {
  platform::Mutex mutex;
  bool running SL_GUARDED_BY(mutex) = false;
  // The latest worker, joined by whoever next starts or waits for a run.
  std::thread worker SL_GUARDED_BY(mutex);
  HWND status SL_GUARDED_BY(mutex) = nullptr;
  HWND progress SL_GUARDED_BY(mutex) = nullptr;
  // The line that says when the open data were last brought up to date; nullptr when the
  // page shows none.
  HWND freshness SL_GUARDED_BY(mutex) = nullptr;
  // What the current run has shown, for controls attached while it is in progress.
  std::optional<std::wstring> statusText SL_GUARDED_BY(mutex);
  std::optional<int> maximum SL_GUARDED_BY(mutex);
  std::optional<int> position SL_GUARDED_BY(mutex);
  // A stop of the run was asked (RequestUpdateStop).
  bool stopRequested SL_GUARDED_BY(mutex) = false;
  // Windows of threads in WaitForUpdateRun, posted to when the run ends.
  std::vector<HWND> waiters SL_GUARDED_BY(mutex);
};

UpdateRunState& TheUpdateRunState();
