// The oracle the prepared apply is compared with: each row statement run as its own text
// (RowStatementTexts) through the document's rowset, the plainest way to do what applying a
// document means. The differential test and fuzzer apply the same documents both ways and
// expect the same databases and the same statement reports; the apply benchmark sets its cost
// beside the prepared one's.
#pragma once

#include <memory>
#include <vector>

#include "update/apply_data_table.h"

// A RowStatementsMaker.
std::unique_ptr<RowStatements> MakeTextRowStatements(CDatabase& database, CTransaction& transaction,
                                                     CRowset& rowset,
                                                     const RowStatementTexts& texts,
                                                     const std::vector<IncludedColumn>& columns);
