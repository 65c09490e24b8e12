// A document's row statements prepared once and run for every row with its values bound: the
// probe, the delete and the insert, each translated and compiled a single time per document.
// Values are bound in the types the statements' texts would have given them (a text, an
// integer, a real or NULL, as ValueLiteral writes them), so the engine stores exactly what the
// text statements store. When the database has an observer, each run is reported to it with
// the text that the other kind would have run.
#pragma once

#include <cstdint>
#include <vector>

#include "data/database.h"
#include "data/prepared_statement.h"
#include "update/apply_statements.h"
#include "update/row_statements.h"

class PreparedRowStatements final : public RowStatements {
 public:
  // The texts and columns must outlive this object.
  PreparedRowStatements(CDatabase& database, const RowStatementTexts& texts,
                        const std::vector<IncludedColumn>& columns);

  bool Probe(std::int32_t id, bool& found) override;
  bool Delete(std::int32_t id) override;
  bool Insert(const CDataRow& row) override;
  bool Mark() override;
  void RollBackToMark() override;
  bool FailedForLock() const override { return lockFailure_; }

 private:
  // Runs the statement and keeps whether it failed for a lock.
  bool Run(CPreparedStatement& statement);
  // Binds the row's values to the insert's places; false when one could not be bound.
  bool BindRow(const CDataRow& row);

  const RowStatementTexts& texts_;
  const std::vector<IncludedColumn>& columns_;
  CPreparedStatement probe_;
  CPreparedStatement delete_;
  CPreparedStatement insert_;
  CPreparedStatement mark_;
  CPreparedStatement release_;
  CPreparedStatement rollBack_;
  bool marked_ = false;
  bool lockFailure_ = false;
};
