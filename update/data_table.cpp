#include "update/data_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string_view>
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
  const char* Position() const { return at_; }

  // Appends one value's bytes to text and returns the byte that ended it, '\0' when the input
  // ended first. ';' and '$' end a value even inside quotes: the download format has no way to
  // carry them, and a stray quote must not swallow the rest of the document.
  char Read(std::string& text) {
    while (*at_ == ' ')
      ++at_;
    if (*at_ == '\0') return '\0';
    const bool quoted = *at_ == '"';
    if (quoted) ++at_;
    for (;;) {
      const char byte = *at_;
      if (byte == '\0') return '\0';
      if (quoted && byte == '\\' && at_[1] == '"') {
        text.push_back('"');
        at_ += 2;
        continue;
      }
      if (quoted && byte == '"') return TakeByteAfterQuote();
      if ((byte == ',' && !quoted) || byte == ';' || byte == '$') {
        ++at_;
        return byte;
      }
      text.push_back(byte);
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

// Each byte is one ISO 8859-1 code unit.
std::wstring Widened(std::string_view bytes) {
  std::wstring text(bytes.size(), L'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
  return text;
}

using ColumnMap = std::map<std::int32_t, CDataColumn>;
using ColumnStore = CDataTable::ColumnStore;
using RowStore = CDataTable::RowStore;

constexpr std::uint8_t kHasName = 1;
constexpr std::uint8_t kHasType = 2;
constexpr std::uint8_t kHasSize = 4;

// Reads the definitions into the store one after another, the name and type bytes straight into
// its block: a document of many definitions costs a few bytes more than their text each.
bool ParseColumns(ValueReader& reader, ColumnStore& store) {
  std::string scratch;
  std::int32_t definition = 0;
  std::int32_t field = kNameField;
  for (;;) {
    const std::size_t start = store.text.size();
    const bool direct = field == kNameField || field == kTypeField;
    scratch.clear();
    const char separator = reader.Read(direct ? store.text : scratch);
    // The value before the closing '$' is never a field: each definition ends with ';'.
    if (separator == '$' || separator == '\0') {
      store.text.resize(start);
      return separator == '$';
    }
    const auto end = static_cast<std::uint32_t>(store.text.size());
    if (field == kNameField) {
      store.columns.push_back({definition, 0, end, end, kHasName});
    } else if (field == kTypeField) {
      store.columns.back().typeEnd = end;
      store.columns.back().fields |= kHasType;
    } else if (field == kSizeField) {
      store.columns.back().size = platform::LeadingInteger(Widened(scratch));
      store.columns.back().fields |= kHasSize;
    }
    if (separator == ';') {
      ++definition;
      field = kNameField;
    } else if (field < kIgnoredField) {
      ++field;
    }
  }
}

// The definitions of a store as a map.
ColumnMap ColumnsOf(const ColumnStore& store) {
  ColumnMap columns;
  std::uint32_t from = 0;
  for (const CDataTable::ColumnEntry& entry : store.columns) {
    const std::string_view text(store.text);
    columns[entry.index] = {Widened(text.substr(from, entry.nameEnd - from)),
                            Widened(text.substr(entry.nameEnd, entry.typeEnd - entry.nameEnd)),
                            entry.size};
    from = entry.typeEnd;
  }
  return columns;
}

// Lays the definitions of later over those of earlier, field by field, as a parse into a
// document that already holds definitions stores its fields.
void Overlay(ColumnStore& earlier, const ColumnStore& later) {
  ColumnMap columns = ColumnsOf(earlier);
  std::uint32_t from = 0;
  for (const CDataTable::ColumnEntry& entry : later.columns) {
    const std::string_view text(later.text);
    CDataColumn& column = columns[entry.index];
    if (entry.fields & kHasName) column.name = Widened(text.substr(from, entry.nameEnd - from));
    if (entry.fields & kHasType)
      column.type = Widened(text.substr(entry.nameEnd, entry.typeEnd - entry.nameEnd));
    if (entry.fields & kHasSize) column.size = entry.size;
    from = entry.typeEnd;
  }
  earlier = ColumnStore();
  for (const auto& [index, column] : columns) {
    for (const wchar_t c : column.name)
      earlier.text.push_back(static_cast<char>(c));
    const auto nameEnd = static_cast<std::uint32_t>(earlier.text.size());
    for (const wchar_t c : column.type)
      earlier.text.push_back(static_cast<char>(c));
    earlier.columns.push_back({index, column.size, nameEnd,
                               static_cast<std::uint32_t>(earlier.text.size()),
                               kHasName | kHasType | kHasSize});
  }
}

// Room for the whole row section at once, so that no block is copied while it grows: at most
// one value per ',' or ';', and no more value bytes than input bytes.
void ReserveFor(const char* bytes, RowStore& store) {
  std::size_t length = 0;
  std::size_t separators = 0;
  for (const char* at = bytes; *at != '\0'; ++at) {
    ++length;
    if (*at == ',' || *at == ';') ++separators;
  }
  store.text.reserve(store.text.size() + length);
  store.valueEnds.reserve(store.valueEnds.size() + separators);
}

bool ParseRows(ValueReader& reader, RowStore& store) {
  if (reader.Peek() == '$' || reader.Peek() == '\0') return false;
  std::int32_t number = 0;
  // Whether the current row has its entry, made when it stores its first value: a row that
  // stores nothing gets no entry, though its number is used up.
  bool rowStored = false;
  for (;;) {
    const std::size_t start = store.text.size();
    const char separator = reader.Read(store.text);
    if (separator == ',' || separator == ';') {
      if (!rowStored) {
        store.rows.push_back({number, static_cast<std::uint32_t>(store.valueEnds.size())});
        rowStored = true;
      }
      store.valueEnds.push_back(static_cast<std::uint32_t>(store.text.size()));
    } else {
      store.text.resize(start);  // the value is not stored
    }
    if (separator == '\0') return true;
    if (separator == ',') continue;
    if (reader.Peek() == '\0') return true;
    ++number;
    rowStored = false;
  }
}

// The rows of a store as maps of values.
CDataRowMap RowsOf(const RowStore& store) {
  CDataRowMap rows;
  for (std::size_t r = 0; r < store.rows.size(); ++r) {
    const std::size_t end =
        r + 1 < store.rows.size() ? store.rows[r + 1].firstValue : store.valueEnds.size();
    auto& values = rows[store.rows[r].number];
    for (std::size_t v = store.rows[r].firstValue; v < end; ++v) {
      const std::size_t from = v == 0 ? 0 : store.valueEnds[v - 1];
      values[static_cast<std::int32_t>(v - store.rows[r].firstValue)] =
          Widened(std::string_view(store.text).substr(from, store.valueEnds[v] - from));
    }
  }
  return rows;
}

// The rows back in a store. Each row's values must sit at 0, 1, 2 ...
RowStore StoreOf(const CDataRowMap& rows) {
  RowStore store;
  for (const auto& [number, values] : rows) {
    store.rows.push_back({number, static_cast<std::uint32_t>(store.valueEnds.size())});
    for (const auto& [index, value] : values) {
      for (const wchar_t c : value)
        store.text.push_back(static_cast<char>(c));
      store.valueEnds.push_back(static_cast<std::uint32_t>(store.text.size()));
    }
  }
  return store;
}

// Lays the rows of later over those of earlier, value by value, as a parse into a document
// that already holds rows stores its values. Both hold their values at 0, 1, 2 ..., and so does
// the result.
void Overlay(RowStore& earlier, const RowStore& later) {
  CDataRowMap rows = RowsOf(earlier);
  for (const auto& [number, values] : RowsOf(later)) {
    for (const auto& [index, value] : values)
      rows[number][index] = value;
  }
  earlier = StoreOf(rows);
}

// Offsets into the row store are 32 bits wide.
constexpr std::size_t kMaxInput = 0xFFFFFFFFu;

}  // namespace

bool CDataRow::AtEnd() const {
  return position_ >= table_->store_.rows.size();
}

void CDataRow::Next() {
  if (!AtEnd()) ++position_;
}

std::wstring CDataRow::ValueAt(std::int32_t index) const {
  if (AtEnd() || index < 0) return std::wstring();
  const std::size_t value = table_->FirstValue(position_) + static_cast<std::size_t>(index);
  if (value >= table_->EndValue(position_)) return std::wstring();
  return table_->Value(value);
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
  return AtEnd() ? -1 : table_->store_.rows[position_].number;
}

std::int32_t CDataRow::ValueCount() const {
  if (AtEnd()) return 0;
  return static_cast<std::int32_t>(table_->EndValue(position_) - table_->FirstValue(position_));
}

void CDataTable::Reset() {
  name_.clear();
  columns_ = ColumnStore();
  // The blocks are given back, not kept: the next document may be much smaller.
  store_ = RowStore();
}

std::int32_t CDataTable::ColumnCount() const {
  return static_cast<std::int32_t>(columns_.columns.size());
}

std::int32_t CDataTable::RowCount() const {
  return static_cast<std::int32_t>(store_.rows.size());
}

// The parser numbers the definitions from 0 without gaps, so a definition is most often at its
// own index; an overlaid store keeps them in ascending index, for a search.
const CDataTable::ColumnEntry* CDataTable::FindColumn(std::int32_t index) const {
  const std::vector<ColumnEntry>& columns = columns_.columns;
  if (index < 0) return nullptr;
  const auto at = static_cast<std::size_t>(index);
  if (at < columns.size() && columns[at].index == index) return &columns[at];
  const auto found = std::lower_bound(
      columns.begin(), columns.end(), index,
      [](const ColumnEntry& entry, std::int32_t wanted) { return entry.index < wanted; });
  return found != columns.end() && found->index == index ? &*found : nullptr;
}

std::string_view CDataTable::NameBytes(std::size_t position) const {
  const std::uint32_t from = position == 0 ? 0 : columns_.columns[position - 1].typeEnd;
  return std::string_view(columns_.text).substr(from, columns_.columns[position].nameEnd - from);
}

std::string_view CDataTable::TypeBytes(std::size_t position) const {
  const ColumnEntry& entry = columns_.columns[position];
  return std::string_view(columns_.text).substr(entry.nameEnd, entry.typeEnd - entry.nameEnd);
}

std::wstring CDataTable::ColumnName(std::int32_t index) const {
  const ColumnEntry* entry = FindColumn(index);
  return entry == nullptr
             ? std::wstring()
             : Widened(NameBytes(static_cast<std::size_t>(entry - columns_.columns.data())));
}

std::wstring CDataTable::ColumnType(std::int32_t index) const {
  const ColumnEntry* entry = FindColumn(index);
  return entry == nullptr
             ? std::wstring()
             : Widened(TypeBytes(static_cast<std::size_t>(entry - columns_.columns.data())));
}

std::int32_t CDataTable::ColumnSize(std::int32_t index) const {
  const ColumnEntry* entry = FindColumn(index);
  return entry == nullptr ? 0 : entry->size;
}

std::int32_t CDataTable::ColumnIndex(const std::wstring& name) const {
  for (std::size_t position = 0; position < columns_.columns.size(); ++position) {
    const std::string_view bytes = NameBytes(position);
    if (std::equal(bytes.begin(), bytes.end(), name.begin(), name.end(), [](char b, wchar_t c) {
          return static_cast<wchar_t>(static_cast<unsigned char>(b)) == c;
        }))
      return columns_.columns[position].index;
  }
  return -1;
}

std::map<std::int32_t, CDataColumn> CDataTable::Columns() const {
  return ColumnsOf(columns_);
}

CDataRow CDataTable::BeginRows() const {
  return CDataRow(this, 0);
}

CDataRowMap CDataTable::Rows() const {
  return RowsOf(store_);
}

std::size_t CDataTable::FirstValue(std::size_t position) const {
  return store_.rows[position].firstValue;
}

std::size_t CDataTable::EndValue(std::size_t position) const {
  return position + 1 < store_.rows.size() ? store_.rows[position + 1].firstValue
                                           : store_.valueEnds.size();
}

std::wstring CDataTable::Value(std::size_t value) const {
  const std::size_t from = value == 0 ? 0 : store_.valueEnds[value - 1];
  return Widened(std::string_view(store_.text).substr(from, store_.valueEnds[value] - from));
}

bool CDataTable::Parse(const char* bytes) {
  outOfMemory_ = false;
  try {
    return ParseInto(bytes);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Half a document is no document: nothing of it stays.
  Reset();
  outOfMemory_ = true;
  return false;
}

bool CDataTable::IsWhole(std::string_view bytes) {
  return !bytes.empty() && bytes.back() == '$' && bytes.find('\0') == std::string_view::npos;
}

bool CDataTable::ParseWhole(std::string_view bytes) {
  outOfMemory_ = false;
  if (!IsWhole(bytes)) return false;
  return Parse(bytes.data());
}

bool CDataTable::ParseInto(const char* bytes) {
  // Everything before the first '$' is preamble (a server may put a banner there).
  const char* dollar = std::strchr(bytes, '$');
  if (dollar == nullptr || dollar[1] == '\0') return false;
  if (std::strlen(dollar) > kMaxInput) throw std::length_error("document too long");
  ValueReader reader(dollar + 1);
  std::string value;
  const char separator = reader.Read(value);
  if (separator == '\0') return false;
  name_ = Widened(value);
  if (separator != '$') {
    if (columns_.columns.empty()) {
      if (!ParseColumns(reader, columns_)) return false;
    } else {
      ColumnStore later;
      const bool parsed = ParseColumns(reader, later);
      Overlay(columns_, later);
      if (!parsed) return false;
    }
  }
  // Only the row section is reserved for: the declarations before it are stored already.
  if (store_.rows.empty()) {
    ReserveFor(reader.Position(), store_);
    return ParseRows(reader, store_);
  }
  RowStore later;
  ReserveFor(reader.Position(), later);
  const bool parsed = ParseRows(reader, later);
  Overlay(store_, later);
  return parsed;
}
