/*
 * The first call builds the one state; later calls return it.
 */
#include "update/update_run_state.h"

UpdateRunState& TheUpdateRunState() {
  static auto* state = new UpdateRunState;
  return *state;
}
