// Applying one update document to the process database: the table is created from the
// document's column declarations when it is missing, and every row replaces the stored row with
// the same id (or withdraws it, when the row is marked inactive).
#pragma once

#include "update/data_table.h"

// True when the document was applied or held nothing to apply; false when it was refused.
// Runs on whatever thread calls it, through a rowset of its own on the process database.
bool ApplyDataTable(const CDataTable& table);
