#include "update/update_stop.h"

#include <atomic>

namespace {

std::atomic<bool>& StopFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace

void RequestUpdateStop() {
  StopFlag().store(true);
}

bool UpdateStopRequested() {
  return StopFlag().load();
}

void ResetUpdateStop() {
  StopFlag().store(false);
}
