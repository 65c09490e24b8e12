#include "tools/parse_command.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "platform/text.h"
#include "update/data_table.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAll(std::FILE* file, std::string& bytes) {
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, count);
  return std::ferror(file) == 0;
}

// Called right after the failing call, before anything else can change errno.
std::string ErrnoText() {
  const int code = errno;
  return std::error_code(code, std::generic_category()).message();
}

// Reads the whole file, or standard input for "-"; on failure says why in error.
bool ReadInput(const std::string& path, std::string& bytes, std::string& error) {
  if (path == "-") {
    if (ReadAll(stdin, bytes)) return true;
    const std::string why = ErrnoText();
    error = "cannot read standard input: " + why;
    return false;
  }
  const File file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr || !ReadAll(file.get(), bytes)) {
    const std::string why = ErrnoText();
    error = "cannot read " + path + ": " + why;
    return false;
  }
  return true;
}

bool IsControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendQuoted(std::wstring& out, const std::wstring& text) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  out += L'"';
  for (const wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += L'\\';
      out += c;
    } else if (IsControl(c)) {
      out += L"\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += L'"';
}

void AppendNumber(std::wstring& out, std::int32_t number) {
  out += std::to_wstring(number);
}

std::wstring JsonDocument(bool result, const CDataTable& table) {
  std::wstring out = L"{\"result\": ";
  out += result ? L"true" : L"false";
  out += L", \"name\": ";
  AppendQuoted(out, table.Name());
  out += L", \"columns\": [";
  const wchar_t* comma = L"";
  for (const auto& [index, column] : table.Columns()) {
    out += comma;
    out += L"{\"index\": ";
    AppendNumber(out, index);
    out += L", \"name\": ";
    AppendQuoted(out, column.name);
    out += L", \"type\": ";
    AppendQuoted(out, column.type);
    out += L", \"size\": ";
    AppendNumber(out, column.size);
    out += L'}';
    comma = L", ";
  }
  out += L"], \"rows\": [";
  comma = L"";
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    out += comma;
    out += L"{\"number\": ";
    AppendNumber(out, row.Number());
    out += L", \"values\": {";
    const wchar_t* valueComma = L"";
    for (std::int32_t index = 0; index < row.ValueCount(); ++index) {
      out += valueComma;
      out += L'"';
      AppendNumber(out, index);
      out += L"\": ";
      AppendQuoted(out, row.ValueAt(index));
      valueComma = L", ";
    }
    out += L"}}";
    comma = L", ";
  }
  out += L"]}\n";
  return out;
}

// One line per fact: result, name, the column count and one line per column (index, name,
// type, size), the row count and one line per row ("[index] value" for each value).
std::wstring ReadableDocument(bool result, const CDataTable& table) {
  std::wstring out = L"result: ";
  out += result ? L"true" : L"false";
  out += L"\nname: ";
  AppendQuoted(out, table.Name());
  out += L"\ncolumns: ";
  AppendNumber(out, table.ColumnCount());
  out += L'\n';
  for (const auto& [index, column] : table.Columns()) {
    out += L"  ";
    AppendNumber(out, index);
    out += L": ";
    AppendQuoted(out, column.name);
    out += L' ';
    AppendQuoted(out, column.type);
    out += L' ';
    AppendNumber(out, column.size);
    out += L'\n';
  }
  out += L"rows: ";
  AppendNumber(out, table.RowCount());
  out += L'\n';
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    out += L"  ";
    AppendNumber(out, row.Number());
    out += L':';
    for (std::int32_t index = 0; index < row.ValueCount(); ++index) {
      out += L" [";
      AppendNumber(out, index);
      out += L"] ";
      AppendQuoted(out, row.ValueAt(index));
    }
    out += L'\n';
  }
  return out;
}

}  // namespace

int RunParse(const CommandArgs& args) {
  const bool json = !args.empty() && args[0] == "--json";
  const std::size_t fileAt = json ? 1 : 0;
  if (args.size() != fileAt + 1) return kUsageError;
  const std::string& path = args[fileAt];
  // A word that looks like an option is one we do not know; "./--x" names such a file.
  if (path.size() > 1 && path[0] == '-') return kUsageError;

  std::string bytes;
  std::string error;
  if (!ReadInput(path, bytes, error)) {
    PrintError(error);
    return kExitUsage;
  }
  CDataTable table;
  const bool result = table.Parse(bytes.c_str());
  std::cout << platform::ToUtf8(json ? JsonDocument(result, table)
                                     : ReadableDocument(result, table));
  std::cout.flush();
  return kExitSuccess;
}
