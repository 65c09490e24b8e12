#include "update/data_table.h"

#include <cstring>
#include <map>
#include <utility>

#include "platform/text.h"

namespace {

// A definition's fields past the size are read and dropped.
constexpr std::int32_t kNameField = 0;
constexpr std::int32_t kTypeField = 1;
constexpr std::int32_t kSizeField = 2;
constexpr std::int32_t kIgnoredField = 3;

// Walks NUL-terminated bytes one value at a time. It never steps over the NUL, so every byte
// it looks at lies inside the caller's buffer.
class ValueReader {
 public:
  explicit ValueReader(const char* at) : at_(at) {}

  // The byte the next value would start with; '\0' at the end of the input.
  char Peek() const { return *at_; }

  // Reads one value into text (emptied first) and returns the byte that ended it, '\0' when
  // the input ended first. ';' and '$' end a value even inside quotes: the download format has
  // no way to carry them, and a stray quote must not swallow the rest of the document.
  char Read(std::wstring& text) {
    text.clear();
    while (*at_ == ' ')
      ++at_;
    if (*at_ == '\0') return '\0';
    const bool quoted = *at_ == '"';
    if (quoted) ++at_;
    for (;;) {
      const char byte = *at_;
      if (byte == '\0') return '\0';
      if (quoted && byte == '\\' && at_[1] == '"') {
        text.push_back(L'"');
        at_ += 2;
        continue;
      }
      if (quoted && byte == '"') return TakeByteAfterQuote();
      if ((byte == ',' && !quoted) || byte == ';' || byte == '$') {
        ++at_;
        return byte;
      }
      // Each byte is one ISO 8859-1 code unit.
      text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
      ++at_;
    }
  }

 private:
  // Whatever follows a closing quote is the separator, a blank or a letter as much as a ','.
  char TakeByteAfterQuote() {
    ++at_;
    const char separator = *at_;
    if (separator != '\0') ++at_;
    return separator;
  }

  const char* at_;
};

using ColumnMap = std::map<std::int32_t, CDataColumn>;
using RowMap = std::map<std::int32_t, std::map<std::int32_t, std::wstring>>;

void StoreColumnField(ColumnMap& columns, std::int32_t definition, std::int32_t field,
                      std::wstring& value) {
  if (field >= kIgnoredField) return;
  CDataColumn& column = columns[definition];
  if (field == kNameField) column.name = std::move(value);
  if (field == kTypeField) column.type = std::move(value);
  if (field == kSizeField) column.size = platform::LeadingInteger(value);
}

bool ParseColumns(ValueReader& reader, ColumnMap& columns) {
  std::wstring value;
  std::int32_t definition = 0;
  std::int32_t field = kNameField;
  for (;;) {
    const char separator = reader.Read(value);
    // The value before the closing '$' is never a field: each definition ends with ';'.
    if (separator == '$') return true;
    if (separator == '\0') return false;
    StoreColumnField(columns, definition, field, value);
    if (separator == ';') {
      ++definition;
      field = kNameField;
    } else if (field < kIgnoredField) {
      ++field;
    }
  }
}

bool ParseRows(ValueReader& reader, RowMap& rows) {
  if (reader.Peek() == '$' || reader.Peek() == '\0') return false;
  std::wstring value;
  std::int32_t number = 0;
  std::int32_t index = 0;
  // The current row's entry, made when it stores its first value: a row that stores nothing
  // gets no entry, though its number is used up.
  std::map<std::int32_t, std::wstring>* row = nullptr;
  for (;;) {
    const char separator = reader.Read(value);
    if (separator == '\0') return true;
    if (separator == ',' || separator == ';') {
      if (row == nullptr) row = &rows.try_emplace(rows.end(), number)->second;
      row->insert_or_assign(row->end(), index, std::move(value));
    }
    if (separator == ',') {
      ++index;
      continue;
    }
    if (reader.Peek() == '\0') return true;
    ++number;
    index = 0;
    row = nullptr;
  }
}

}  // namespace

bool CDataRow::AtEnd() const {
  return position_ == table_->rows_.end();
}

void CDataRow::Next() {
  if (!AtEnd()) ++position_;
}

std::wstring CDataRow::ValueAt(std::int32_t index) const {
  if (AtEnd()) return std::wstring();
  const auto value = position_->second.find(index);
  return value == position_->second.end() ? std::wstring() : value->second;
}

std::wstring CDataRow::ValueOf(const std::wstring& columnName) const {
  const std::int32_t index = table_->ColumnIndex(columnName);
  if (index < 0) return std::wstring();
  return ValueAt(index);
}

std::int32_t CDataRow::NumberOf(const std::wstring& columnName) const {
  return platform::LeadingInteger(ValueOf(columnName));
}

std::int32_t CDataRow::Number() const {
  return AtEnd() ? -1 : position_->first;
}

void CDataTable::Reset() {
  name_.clear();
  columns_.clear();
  rows_.clear();
}

std::int32_t CDataTable::ColumnCount() const {
  return static_cast<std::int32_t>(columns_.size());
}

std::int32_t CDataTable::RowCount() const {
  return static_cast<std::int32_t>(rows_.size());
}

std::wstring CDataTable::ColumnName(std::int32_t index) const {
  const auto column = columns_.find(index);
  return column == columns_.end() ? std::wstring() : column->second.name;
}

std::wstring CDataTable::ColumnType(std::int32_t index) const {
  const auto column = columns_.find(index);
  return column == columns_.end() ? std::wstring() : column->second.type;
}

std::int32_t CDataTable::ColumnSize(std::int32_t index) const {
  const auto column = columns_.find(index);
  return column == columns_.end() ? 0 : column->second.size;
}

std::int32_t CDataTable::ColumnIndex(const std::wstring& name) const {
  for (const auto& [index, column] : columns_) {
    if (column.name == name) return index;
  }
  return -1;
}

CDataRow CDataTable::BeginRows() const {
  return CDataRow(this, rows_.begin());
}

bool CDataTable::Parse(const char* bytes) {
  // Everything before the first '$' is preamble (a server may put a banner there).
  const char* dollar = std::strchr(bytes, '$');
  if (dollar == nullptr || dollar[1] == '\0') return false;
  ValueReader reader(dollar + 1);
  std::wstring value;
  const char separator = reader.Read(value);
  if (separator == '\0') return false;
  name_ = std::move(value);
  if (separator != '$' && !ParseColumns(reader, columns_)) return false;
  return ParseRows(reader, rows_);
}
