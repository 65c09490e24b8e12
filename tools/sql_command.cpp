#include "tools/sql_command.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>  // wide-character format strings

#include <iostream>

#include "data/database.h"
#include "platform/text.h"

namespace {

std::wstring FieldText(const CRowset& rowset, int index) {
  DBTIMESTAMP time;
  if (rowset.KindOf(index) == ColumnKind::kDatetime && rowset.TimestampAt(index, time)) {
    return fmt::sprintf(L"%d-%u-%u %u:%u:%u", time.year, time.month, time.day, time.hour,
                        time.minute, time.second);
  }
  const wchar_t* text = rowset.TextAt(index);
  return text == nullptr ? std::wstring() : std::wstring(text);
}

void PrintLine(const std::wstring& line) {
  std::cout << platform::ToUtf8(line) << '\n';
}

void PrintResult(CRowset& rowset) {
  const int columns = rowset.ColumnCount();
  if (columns == 0) return;
  std::wstring header;
  for (int i = 0; i < columns; ++i) {
    if (i > 0) header += L'\t';
    header += rowset.ColumnName(i);
  }
  PrintLine(header);
  rowset.ForEachRow([&] {
    std::wstring line;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) line += L'\t';
      line += FieldText(rowset, i);
    }
    PrintLine(line);
  });
  std::cout.flush();
}

}  // namespace

int RunSql(const CommandArgs& args) {
  if (args.size() != 3 || args[0] != "--db") return kUsageError;
  const std::string& file = args[1];
  CDatabase database;
  if (!database.Open(platform::FromUtf8(file))) {
    PrintError("cannot open the database " + file);
    return kExitFailure;
  }
  CRowset rowset(database);
  if (!rowset.Execute(platform::FromUtf8(args[2]))) {
    PrintError("the statement failed: " + platform::ToUtf8(rowset.LastError()));
    return kExitFailure;
  }
  PrintResult(rowset);
  return kExitSuccess;
}
