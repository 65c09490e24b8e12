#include "update/document_writer.h"

#include <string>

#include "update/apply_data_table.h"

namespace {

UpdateOutcome NotApplied(ApplyFailure failure) {
  switch (failure) {
    case ApplyFailure::kDatabaseUnavailable:
      return UpdateOutcome::kDatabaseFailed;
    case ApplyFailure::kStopped:
      return UpdateOutcome::kStopped;
    case ApplyFailure::kRefused:
      break;
  }
  return UpdateOutcome::kDataFileRefused;
}

}  // namespace

CDocumentWriter::CDocumentWriter(CDatabase& database) : database_(database) {
  own_.SetBusyWait(database.BusyWait());
  const std::wstring path = database.Path();
  opened_ = !path.empty() && own_.Open(path);
}

std::optional<UpdateOutcome> CDocumentWriter::Apply(std::string_view bytes) {
  document_.Reset();
  // A document without rows still creates its table, so the parse result does not matter; one
  // there is no memory for could not be read, as a cut one.
  if (!document_.ParseWhole(bytes) && document_.OutOfMemory()) {
    return UpdateOutcome::kDataFileFailed;
  }
  ApplyFailure failure = ApplyFailure::kRefused;
  if (!ApplyDataTable(Target(), document_, &failure)) return NotApplied(failure);
  return std::nullopt;
}
