// Applying the same documents both ways, the statement texts one by one and the prepared
// statements, each on a database of its own, and what there is to compare afterwards: every
// statement each way reported (with whether it ran) and everything each database holds (its
// schema, and every row in rowid order with each value's type and exact value).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/database.h"
#include "platform/text.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace apply_comparison {

// One line per schema entry, then one per row: "table|rowid|type:value|type:value...". Reals
// are written with 17 significant digits, which tells any two apart.
inline std::vector<std::wstring> Contents(CDatabase& database) {
  std::vector<std::wstring> lines;
  CRowset schema(database);
  std::vector<std::wstring> tables;
  if (!schema.Execute(L"SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
    return {L"no schema"};
  }
  schema.ForEachRow([&] {
    const std::wstring type = schema.TextAt(0);
    lines.push_back(type + L" " + schema.TextAt(1) + L" " + schema.TextAt(2));
    if (type == L"table") tables.emplace_back(schema.TextAt(1));
  });
  for (const std::wstring& table : tables) {
    CRowset shape(database);
    if (!shape.Execute(L"SELECT * FROM " + table + L" WHERE 0")) continue;
    std::wstring select = L"SELECT rowid";
    for (int i = 0; i < shape.ColumnCount(); ++i) {
      const std::wstring& c = shape.ColumnName(i);
      select += L", typeof(" + c + L") || ':' || CASE typeof(" + c + L") WHEN 'real' THEN " +
                L"printf('%!.17g', " + c + L") ELSE quote(" + c + L") END";
    }
    CRowset rows(database);
    if (!rows.Execute(select + L" FROM " + table + L" ORDER BY rowid")) {
      lines.push_back(L"unreadable " + table);
      continue;
    }
    rows.ForEachRow([&] {
      std::wstring line = table;
      for (int i = 0; i < rows.ColumnCount(); ++i)
        line += L"|" + std::wstring(rows.TextAt(i));
      lines.push_back(line);
    });
  }
  return lines;
}

// A database of its own with the statements it reports recorded.
class Side {
 public:
  Side(const std::wstring& file, RowStatementsMaker makeStatements)
      : makeStatements_(std::move(makeStatements)) {
    ok_ = CDatabase::Create(file) && database_.Open(file);
    database_.SetStatementObserver([this](std::wstring_view statement, bool ran) {
      statements_.push_back((ran ? L"ok " : L"failed ") + std::wstring(statement));
    });
  }
  ~Side() {
    database_.SetStatementObserver(nullptr);
    database_.Close();
  }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  bool Ok() const { return ok_; }
  // Applies the document; the result, and why it failed, as one text.
  std::wstring Apply(const CDataTable& table) {
    ApplyFailure failure = ApplyFailure::kRefused;
    if (ApplyDataTable(database_, table, &failure, makeStatements_)) return L"applied";
    return failure == ApplyFailure::kRefused ? L"refused" : L"unavailable";
  }
  CDatabase& Database() { return database_; }
  const std::vector<std::wstring>& Statements() const { return statements_; }

 private:
  RowStatementsMaker makeStatements_;
  CDatabase database_;
  std::vector<std::wstring> statements_;
  bool ok_ = false;
};

}  // namespace apply_comparison
