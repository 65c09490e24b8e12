#include "tools/parse_command.h"

#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file.h"
#include "platform/text.h"
#include "update/data_table.h"

namespace {

std::string ErrorText(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// Reads the whole file, or standard input for "-"; on failure says why in error.
bool ReadInput(const std::string& path, std::string& bytes, std::string& error) {
  if (path == "-") {
    const int failed = platform::ReadToEnd(STDIN_FILENO, bytes);
    if (failed == 0) return true;
    error = "cannot read standard input: " + ErrorText(failed);
    return false;
  }
  const platform::ReadResult read = platform::ReadWholeFile(path, bytes);
  if (read.Read()) return true;
  error = "cannot read " + path + ": " + ErrorText(read.error);
  return false;
}

using Json = nlohmann::ordered_json;

// Appends c, a control character, as \u00xx.
void AppendControl(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// The control character of a short escape of dump() (\b, \f, \n, \r, \t), or 0 for the escapes
// that stay as they are (\", \\, \u).
unsigned char ShortEscaped(char letter) {
  static constexpr std::string_view kLetters = "bfnrt";
  static constexpr std::string_view kControls = "\b\f\n\r\t";
  const std::size_t at = kLetters.find(letter);
  return at == std::string_view::npos ? 0 : static_cast<unsigned char>(kControls[at]);
}

// The value as one line with ", " and ": " between the parts, and every control character,
// U+007F to U+009F included, as \u00xx. dump() with an indent of 0 puts each member and element
// on a line of its own after "key": ; a raw line break never occurs inside a string there (dump
// escapes it), so every line break is between parts. The pass turns those into spaces after the
// commas, the short escapes into \u00xx and the raw U+007F to U+009F (which JSON lets through)
// into \u00xx, so a terminal shows them as what they are.
std::string OneLine(const Json& value) {
  const std::string dumped = value.dump(0, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto c = static_cast<unsigned char>(dumped[i]);
    const unsigned char next =
        i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
    if (c == '\n') {
      if (!out.empty() && out.back() == ',') out += ' ';
    } else if (c == '\\') {
      const unsigned char control = ShortEscaped(static_cast<char>(next));
      if (control != 0) {
        AppendControl(out, control);
      } else {
        out += '\\';
        out += static_cast<char>(next);
      }
      ++i;
    } else if (c == 0x7F) {
      AppendControl(out, c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F in UTF-8
      AppendControl(out, next);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quoted(const std::wstring& text) {
  return OneLine(Json(platform::ToUtf8(text)));
}

std::string JsonDocument(bool result, const CDataTable& table) {
  Json columns = Json::array();
  for (const auto& [index, column] : table.Columns()) {
    columns.push_back({{"index", index},
                       {"name", platform::ToUtf8(column.name)},
                       {"type", platform::ToUtf8(column.type)},
                       {"size", column.size}});
  }
  Json rows = Json::array();
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    Json byIndex = Json::object();
    for (std::int32_t index = 0; index < row.ValueCount(); ++index)
      byIndex[std::to_string(index)] = platform::ToUtf8(row.ValueAt(index));
    rows.push_back({{"number", row.Number()}, {"values", std::move(byIndex)}});
  }
  const Json document = {{"result", result},
                         {"name", platform::ToUtf8(table.Name())},
                         {"columns", std::move(columns)},
                         {"rows", std::move(rows)}};
  return OneLine(document) + '\n';
}

// One line per fact: result, name, the column count and one line per column (index, name,
// type, size), the row count and one line per row ("[index] value" for each value).
std::string ReadableDocument(bool result, const CDataTable& table) {
  std::string out = "result: ";
  out += result ? "true" : "false";
  out += "\nname: " + Quoted(table.Name());
  out += "\ncolumns: " + std::to_string(table.ColumnCount()) + '\n';
  for (const auto& [index, column] : table.Columns()) {
    out += "  " + std::to_string(index) + ": " + Quoted(column.name) + ' ' + Quoted(column.type) +
           ' ' + std::to_string(column.size) + '\n';
  }
  out += "rows: " + std::to_string(table.RowCount()) + '\n';
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    out += "  " + std::to_string(row.Number()) + ':';
    for (std::int32_t index = 0; index < row.ValueCount(); ++index)
      out += " [" + std::to_string(index) + "] " + Quoted(row.ValueAt(index));
    out += '\n';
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
  std::cout << (json ? JsonDocument(result, table) : ReadableDocument(result, table));
  std::cout.flush();
  return kExitSuccess;
}
