// Applying one update document to a database (the process database unless a connection is
// given): the table is created from the document's column declarations when it is missing, a
// stored table gets the declared columns it lacks (empty in its rows), and every row replaces
// the stored row with the same id (or withdraws it, when marked inactive).
//
// A document is applied as one write transaction, taken before its first statement: it lands
// whole or not at all, and two writers (two runs, two processes, the desktop and the tool)
// never interleave their probes and inserts. A row whose statements fail (a value its column
// refuses) is skipped: the stored row with its id stays as it was, and the other rows are
// applied. So is a row whose id, or a whole number of an integer column, lies outside 32 bits;
// it runs no statement at all. A lock that does not come within the database's busy wait is no
// such row: the whole document is then not applied.
//
// The rows are written with one prepared statement per kind (probe, delete, insert), compiled
// once per document and run for every row with its values bound. The statements' texts
// (RowStatementTexts) describe exactly what happens: run one by one as they are, they store the
// same rows, values and value types, skip the same rows, and report the same texts, in the same
// order, to the database's statement observer; the tests hold such a kind to compare with.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "update/apply_statements.h"
#include "update/data_table.h"
#include "update/row_statements.h"

class CDatabase;
class CRowset;
class CTransaction;

// Why a document was not applied.
enum class ApplyFailure {
  // The table name or a column name is not a plain identifier, or the document declares more
  // columns than a table of the database can have; nothing ran.
  kRefused,
  // The database did not take the document: its write lock did not come within the busy wait,
  // a statement failed for a lock, or the engine gave the transaction up. Nothing of it stays.
  kDatabaseUnavailable,
  // A stop of the update run was requested while it was being applied (UpdateStopRequested):
  // nothing of it stays.
  kStopped,
};

// True when the document was applied or held nothing to apply; false when it was not, and then
// failure (when given) says why. Runs on whatever thread calls it, through a rowset of its own
// on the process database; inside a transaction of that thread it applies as a savepoint of it.
bool ApplyDataTable(const CDataTable& table, ApplyFailure* failure = nullptr);

// Makes the statements that a document's rows run through, once its table is there: the
// document's transaction and rowset, the texts of its statements and its columns, all living
// while the statements do.
using RowStatementsMaker = std::function<std::unique_ptr<RowStatements>(
    CDatabase& database, CTransaction& transaction, CRowset& rowset, const RowStatementTexts& texts,
    const std::vector<IncludedColumn>& columns)>;

// The same on a connection of the caller's choice, the rows run through the prepared statements
// (PreparedRowStatements) or, when a maker is given, through the statements it makes.
bool ApplyDataTable(CDatabase& database, const CDataTable& table, ApplyFailure* failure = nullptr,
                    const RowStatementsMaker& makeStatements = nullptr);
