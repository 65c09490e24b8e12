/*
 * Each row operation takes its statement from the texts object and executes it on the shared
 * rowset, while the mark and the rollback to it go to the transaction. The object holds only
 * references, so all three must outlive it.
 */
#include "tests/update/text_row_statements.h"

#include <cstdint>

#include "data/database.h"

namespace {

class TextRowStatements final : public RowStatements {
 public:
  TextRowStatements(CTransaction& transaction, CRowset& rowset, const RowStatementTexts& texts)
      : transaction_(transaction), rowset_(rowset), texts_(texts) {}

  bool Probe(std::int32_t id, bool& found) override {
    const bool ran = rowset_.Execute(texts_.Probe(id));
    // A query that could not run also leaves found false, so callers must check the return value
    // before taking it as a missing row.
    found = ran && rowset_.RowCount() > 0;
    return ran;
  }
  bool Delete(std::int32_t id) override { return rowset_.Execute(texts_.Delete(id)); }
  bool Insert(const CDataRow& row) override { return rowset_.Execute(texts_.Insert(row)); }
  bool Mark() override { return transaction_.Mark(); }
  void RollBackToMark() override { transaction_.RollBackToMark(); }
  bool FailedForLock() const override { return rowset_.FailedForLock(); }

 private:
  CTransaction& transaction_;
  CRowset& rowset_;
  const RowStatementTexts& texts_;
};

}  // namespace

std::unique_ptr<RowStatements> MakeTextRowStatements(
    CDatabase& /*database*/, CTransaction& transaction, CRowset& rowset,
    const RowStatementTexts& texts, const std::vector<IncludedColumn>& /*columns*/) {
  return std::make_unique<TextRowStatements>(transaction, rowset, texts);
}
