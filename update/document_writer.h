// Where an update run writes its documents: a connection of its own to the database's file, so
// that the database's other users keep reading what was committed before while a document is
// being applied; a result the user saves meanwhile waits for the document's write lock and is a
// transaction of its own, never part of the document's. Without a file to open (the database is
// in memory or closed) the documents go to the database itself.
//
// Apply takes the bytes of one whole document (ISO 8859-1) and applies it in one transaction
// (ApplyDataTable): nothing when it was applied or held nothing to apply, else the outcome that
// ends the run: kDataFileFailed for bytes there was no memory to read, kDataFileRefused for a
// table or column that is no plain identifier, kStopped for a stop, kDatabaseFailed for a
// database that did not take it.
#pragma once

#include <optional>
#include <string_view>

#include "data/database.h"
#include "update/data_table.h"
#include "update/update_outcome.h"

class CDocumentWriter {
 public:
  explicit CDocumentWriter(CDatabase& database);
  CDocumentWriter(const CDocumentWriter&) = delete;
  CDocumentWriter& operator=(const CDocumentWriter&) = delete;

  std::optional<UpdateOutcome> Apply(std::string_view bytes);

 private:
  CDatabase& Target() { return opened_ ? own_ : database_; }

  CDatabase& database_;
  CDatabase own_;
  bool opened_ = false;
  CDataTable document_;
};
