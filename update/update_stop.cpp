#include "update/update_stop.h"

#include <mutex>

#include "update/update_run_state.h"

namespace {

void SetStop(bool requested) {
  UpdateRunState& run = TheUpdateRunState();
  const std::lock_guard<std::mutex> lock(run.mutex);
  run.stopRequested = requested;
}

}  // namespace

void RequestUpdateStop() {
  SetStop(true);
}

bool UpdateStopRequested() {
  UpdateRunState& run = TheUpdateRunState();
  const std::lock_guard<std::mutex> lock(run.mutex);
  return run.stopRequested;
}

void ResetUpdateStop() {
  SetStop(false);
}
