/*
 * Gives each way a run can end its status text, in a switch without a default, so that compilers
 * which warn of unhandled enumerators point out a new one.
 */
#include "update/update_outcome.h"

const wchar_t* UpdateStatusText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::kFinished:
      return kUpdateStatusFinished;
    case UpdateOutcome::kNoLeagues:
      return kUpdateStatusNoLeagues;
    case UpdateOutcome::kNoConnection:
      return kUpdateStatusNoConnection;
    case UpdateOutcome::kDataFileFailed:
      return kUpdateStatusDataFileFailed;
    case UpdateOutcome::kDataFileRefused:
      return kUpdateStatusDataFileRefused;
    case UpdateOutcome::kStopped:
      return kUpdateStatusStopped;
    case UpdateOutcome::kDatabaseFailed:
      return kUpdateStatusDatabaseFailed;
  }
  // Reached only by a value outside the enumeration.
  return kUpdateStatusDatabaseFailed;
}
