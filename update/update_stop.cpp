#include "update/update_stop.h"

#include "platform/mutex.h"
#include "update/update_run_state.h"

namespace {

void SetStop(bool requested) {
  UpdateRunState& run = TheUpdateRunState();
  const platform::MutexLock lock(run.mutex);
  run.stopRequested = requested;
}

}  // namespace

void RequestUpdateStop() {
  SetStop(true);
}

bool UpdateStopRequested() {
  UpdateRunState& run = TheUpdateRunState();
  const platform::MutexLock lock(run.mutex);
  return run.stopRequested;
}

void ResetUpdateStop() {
  SetStop(false);
}
