#include "sampledata/update_document.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/text.h"

namespace {

bool Representable(const std::wstring& text, std::string& error) {
  for (const wchar_t c : text) {
    if (c == L';' || c == L'$') {
      error = "the text \"" + platform::ToUtf8(text) + "\" holds a ';' or '$'";
      return false;
    }
    if (static_cast<unsigned long>(c) > 0xFF) {
      error = "the text \"" + platform::ToUtf8(text) + "\" holds a character outside ISO 8859-1";
      return false;
    }
  }
  return true;
}

bool NeedsQuotes(const std::wstring& value) {
  if (value.empty()) return false;
  return value.front() == L' ' || value.front() == L'"' || value.find(L',') != std::wstring::npos;
}

// A checked value's characters, one byte of ISO 8859-1 each, written in place.
void AppendLatin1(const std::wstring& value, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + value.size());
  char* bytes = out.data() + at;
  for (const wchar_t c : value)
    *bytes++ = static_cast<char>(c);
}

void AppendNumber(std::int32_t value, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  out.append(digits, end);
}

// Appends the value as it stands when every character is one it may hold unquoted, as most
// values are, checking and writing in one pass; false, with nothing appended, otherwise.
bool AppendPlainValue(const std::wstring& value, std::string& out) {
  if (!value.empty() && (value.front() == L' ' || value.front() == L'"')) return false;
  const std::size_t at = out.size();
  out.resize(at + value.size());
  char* bytes = out.data() + at;
  for (const wchar_t c : value) {
    if (c == L';' || c == L'$' || c == L',' || static_cast<unsigned long>(c) > 0xFF) {
      out.resize(at);
      return false;
    }
    *bytes++ = static_cast<char>(c);
  }
  return true;
}

// Appends the value, quoted where the parser would otherwise change it.
bool AppendValue(const std::wstring& value, std::string& out, std::string& error) {
  if (AppendPlainValue(value, out)) return true;
  if (!Representable(value, error)) return false;
  if (!NeedsQuotes(value)) {
    AppendLatin1(value, out);
    return true;
  }
  if (value.back() == L'\\') {
    error = "the text \"" + platform::ToUtf8(value) + "\" needs quotes and ends in a backslash";
    return false;
  }
  out += '"';
  for (const wchar_t c : value) {
    if (c == L'"') out += '\\';
    out += static_cast<char>(c);
  }
  out += '"';
  return true;
}

}  // namespace

bool WriteUpdateDocument(const UpdateDocument& document, std::string& bytes, std::string& error) {
  // Written as ISO 8859-1 bytes as it goes: each value is checked to fit before it is added.
  std::string text = "$";
  if (document.name.empty()) {
    error = "the document has no table name";
    return false;
  }
  if (!AppendValue(document.name, text, error)) return false;
  text += ';';
  for (const CDataColumn& column : document.columns) {
    if (!AppendValue(column.name, text, error)) return false;
    text += ',';
    if (!AppendValue(column.type, text, error)) return false;
    text += ',';
    AppendNumber(column.size, text);
    text += ';';
  }
  text += '$';
  // Room for every value and its separator at once, rather than growing to them.
  std::size_t size = text.size() + 1;
  for (const std::vector<std::wstring>& row : document.rows) {
    for (const std::wstring& value : row)
      size += value.size() + 1;
  }
  text.reserve(size);
  for (const std::vector<std::wstring>& row : document.rows) {
    if (row.size() != document.columns.size()) {
      error = "a row of " + platform::ToUtf8(document.name) + " has " + std::to_string(row.size()) +
              " values for " + std::to_string(document.columns.size()) + " columns";
      return false;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
      const CDataColumn& column = document.columns[i];
      if (column.size > 0 && row[i].size() > static_cast<std::size_t>(column.size)) {
        error = "the value \"" + platform::ToUtf8(row[i]) + "\" is longer than the " +
                std::to_string(column.size) + " characters of " + platform::ToUtf8(document.name) +
                "." + platform::ToUtf8(column.name);
        return false;
      }
      if (!AppendValue(row[i], text, error)) return false;
      text += i + 1 < row.size() ? ',' : ';';
    }
  }
  text += '$';
  bytes = std::move(text);
  return true;
}
