// Feeds arbitrary bytes to the update document parser. Whatever they are, the parse must stay
// inside the bytes up to the first NUL (the buffers end right there, and the bytes after an
// inner NUL must change nothing), store only what the format can carry, and give the same
// document again after a Reset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "update/data_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A heap copy of the bytes with a NUL right after them, so that the address sanitizer stops
// any read past it.
std::vector<char> Terminated(const char* bytes, std::size_t size) {
  std::vector<char> copy(bytes, bytes + size);
  copy.push_back('\0');
  return copy;
}

bool SameDocument(const CDataTable& a, const CDataTable& b) {
  return a.Name() == b.Name() && a.Columns() == b.Columns() && a.Rows() == b.Rows();
}

// A stored text is never longer than the input and holds no byte that ends a value.
void CheckText(const std::wstring& text, std::size_t inputSize) {
  Check(text.size() <= inputSize);
  for (const wchar_t c : text) {
    Check(c != L'\0' && c != L';' && c != L'$');
    Check(static_cast<std::uint32_t>(c) <= 0xFF);
  }
}

void CheckDocument(const CDataTable& table, bool result, const char* input, std::size_t size) {
  const bool hasDollar = std::memchr(input, '$', size) != nullptr;
  if (!hasDollar) {
    Check(!result);
    Check(table.Name().empty() && table.Columns().empty() && table.Rows().empty());
  }
  Check(table.ColumnCount() == static_cast<std::int32_t>(table.Columns().size()));
  Check(table.RowCount() == static_cast<std::int32_t>(table.Rows().size()));
  CheckText(table.Name(), size);
  for (const auto& [index, column] : table.Columns()) {
    Check(index >= 0);
    CheckText(column.name, size);
    CheckText(column.type, size);
    const std::int32_t found = table.ColumnIndex(column.name);
    Check(found >= 0 && found <= index && table.ColumnName(found) == column.name);
  }
  // A row section is only stored by a successful parse, and every row entry holds a value.
  if (!result) Check(table.Rows().empty());

  const CDataRowMap rows = table.Rows();
  auto expected = rows.begin();
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next(), ++expected) {
    Check(expected != rows.end());
    Check(row.Number() == expected->first && row.Number() >= 0);
    Check(!expected->second.empty());
    Check(row.ValueCount() == static_cast<std::int32_t>(expected->second.size()));
    for (const auto& [index, value] : expected->second) {
      Check(index >= 0);
      CheckText(value, size);
      Check(row.ValueAt(index) == value);
    }
    for (const auto& [index, column] : table.Columns()) {
      Check(row.ValueOf(column.name) == row.ValueAt(table.ColumnIndex(column.name)));
      row.NumberOf(column.name);
    }
  }
  Check(expected == rows.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const auto length = static_cast<std::size_t>(std::find(bytes, bytes + size, '\0') - bytes);

  // The whole input, inner NULs and all: only the part before the first NUL may count.
  const std::vector<char> whole = Terminated(bytes, size);
  CDataTable table;
  const bool result = table.Parse(whole.data());
  CheckDocument(table, result, bytes, length);

  const std::vector<char> prefix = Terminated(bytes, length);
  CDataTable fresh;
  Check(fresh.Parse(prefix.data()) == result);
  Check(SameDocument(fresh, table));

  // Parsing over a filled document, then again after Reset, gives the same document.
  Check(fresh.Parse(prefix.data()) == result);
  Check(SameDocument(fresh, table));
  fresh.Reset();
  Check(fresh.Name().empty() && fresh.ColumnCount() == 0 && fresh.RowCount() == 0);
  Check(fresh.Parse(prefix.data()) == result);
  Check(SameDocument(fresh, table));
  return 0;
}
