/*
 * Builds the document in one growing string, of which the first used_ bytes count. A value first
 * goes through a single pass that checks and stores together; one refused there takes the slower
 * path that finds the reason or adds quotes. Values are written with a comma after them, and the
 * last comma of a row or column definition is then overwritten with the closing ';'. error_ is
 * also the stop flag: once it is set, further values and rows are ignored and Finish hands out the
 * reason.
 */
#include "sampledata/update_document_writer.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/text.h"

namespace {

unsigned long CodeOf(wchar_t c) {
  return static_cast<unsigned long>(c);
}

unsigned long CodeOf(char c) {
  // By way of unsigned char: where char is signed, a byte above 0x7F would otherwise become a huge
  // number and be refused as outside ISO 8859-1.
  return static_cast<unsigned char>(c);
}

std::string Utf8Of(std::wstring_view text) {
  return platform::ToUtf8(text);
}

std::string Utf8Of(std::string_view latin1) {
  return platform::ToUtf8(platform::FromLatin1(latin1));
}

template <typename Char>
bool Representable(std::basic_string_view<Char> text, std::string& error) {
  for (const Char c : text) {
    if (c == ';' || c == '$') {
      error = "the text \"" + Utf8Of(text) + "\" holds a ';' or '$'";
      return false;
    }
    if (CodeOf(c) > 0xFF) {
      error = "the text \"" + Utf8Of(text) + "\" holds a character outside ISO 8859-1";
      return false;
    }
  }
  return true;
}

template <typename Char>
bool NeedsQuotes(std::basic_string_view<Char> value) {
  if (value.empty()) return false;
  return value.front() == ' ' || value.front() == '"' ||
         value.find(Char{','}) != std::basic_string_view<Char>::npos;
}

// The document's bytes so far: a string kept longer than they are, so that adding a few bytes
// is a store rather than a call to grow it; Finish cuts it to them.
class Sink {
 public:
  // Refers to the writer's own string and count, so the short-lived Sinks of different methods all
  // continue at the same place.
  Sink(std::string& bytes, std::size_t& used) : bytes_(bytes), used_(used) {}

  // Room for count bytes more at the end, to fill and then Commit.
  char* Room(std::size_t count) {
    // At least doubles the string, so growing stays rare. A resize may move the bytes, so a
    // pointer from an earlier Room must not be used after another call.
    if (used_ + count > bytes_.size())
      bytes_.resize(std::max({2 * bytes_.size(), used_ + count, std::size_t{4096}}));
    return bytes_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
  void Push(char c) { *Room(1) = c, ++used_; }

 private:
  std::string& bytes_;
  std::size_t& used_;
};

// Appends the value as it stands when every character is one it may hold unquoted, as most
// values are, checking and writing in one pass; false, with nothing appended, otherwise.
template <typename Char>
bool AppendPlainValue(std::basic_string_view<Char> value, Sink& out) {
  if (!value.empty() && (value.front() == ' ' || value.front() == '"')) return false;
  char* bytes = out.Room(value.size());
  for (const Char c : value) {
    // Leaving without Commit keeps used_ as it was, and the next write goes over the bytes stored
    // so far.
    if (c == ';' || c == '$' || c == ',' || CodeOf(c) > 0xFF) return false;
    *bytes++ = static_cast<char>(c);
  }
  out.Commit(bytes);
  return true;
}

// Appends the value, quoted where the parser would otherwise change it.
template <typename Char>
bool AppendValue(std::basic_string_view<Char> value, Sink& out, std::string& error) {
  if (AppendPlainValue(value, out)) return true;
  if (!Representable(value, error)) return false;
  if (!NeedsQuotes(value)) {
    for (const Char c : value)
      out.Push(static_cast<char>(c));
    return true;
  }
  // The closing quote would follow the backslash and read as an escaped quote, leaving the value
  // open.
  if (value.back() == '\\') {
    error = "the text \"" + Utf8Of(value) + "\" needs quotes and ends in a backslash";
    return false;
  }
  out.Push('"');
  // The text "A", B with its own quotes is written as "\"A\", B".
  for (const Char c : value) {
    if (c == '"') out.Push('\\');
    out.Push(static_cast<char>(c));
  }
  out.Push('"');
  return true;
}

// The number's digits and the comma after it.
void AppendNumber(std::int64_t value, Sink& out) {
  // A 64-bit number takes at most 20 characters, sign included, which leaves room for the comma.
  char* bytes = out.Room(24);
  char* end = std::to_chars(bytes, bytes + 23, value).ptr;
  *end++ = ',';
  out.Commit(end);
}

}  // namespace

UpdateDocumentWriter::UpdateDocumentWriter(std::wstring_view name, std::vector<CDataColumn> columns)
    : name_(name), columns_(std::move(columns)) {
  Sink out(bytes_, used_);
  out.Push('$');
  if (name_.empty()) {
    error_ = "the document has no table name";
    return;
  }
  if (!AppendValue(std::wstring_view(name_), out, error_)) return;
  out.Push(';');
  for (const CDataColumn& column : columns_) {
    if (!AppendValue(std::wstring_view(column.name), out, error_)) return;
    out.Push(',');
    if (!AppendValue(std::wstring_view(column.type), out, error_)) return;
    out.Push(',');
    AppendNumber(column.size, out);
    // The comma that AppendNumber left after the size becomes the end of the column's definition.
    bytes_[used_ - 1] = ';';
  }
  out.Push('$');
  rowStart_ = used_;
}

template <typename Char>
bool UpdateDocumentWriter::FitsColumn(std::basic_string_view<Char> text) {
  if (values_ >= columns_.size()) return true;  // EndRow tells of the row's length
  const CDataColumn& column = columns_[values_];
  // A size of zero or less sets no limit. The text is measured before quoting, so added quotes and
  // backslashes do not count.
  if (column.size <= 0 || text.size() <= static_cast<std::size_t>(column.size)) return true;
  error_ = "the value \"" + Utf8Of(text) + "\" is longer than the " + std::to_string(column.size) +
           " characters of " + platform::ToUtf8(name_) + "." + platform::ToUtf8(column.name);
  return false;
}

template <typename Char>
void UpdateDocumentWriter::AddText(std::basic_string_view<Char> text) {
  Sink out(bytes_, used_);
  if (Failed() || !FitsColumn(text) || !AppendValue(text, out, error_)) return;
  out.Push(',');
  ++values_;
}

void UpdateDocumentWriter::Add(std::wstring_view text) {
  AddText(text);
}

void UpdateDocumentWriter::Add(std::string_view latin1) {
  AddText(latin1);
}

// Digits and a minus sign never need quotes: a number is only checked against its column's size.
void UpdateDocumentWriter::Add(std::int64_t number) {
  if (Failed()) return;
  Sink out(bytes_, used_);
  const std::size_t at = used_;
  AppendNumber(number, out);
  // The number is written first and measured in place, without its comma. 1234 for a column of
  // size 3 is taken back by resetting used_, and FitsColumn has set the error.
  if (!FitsColumn(std::string_view(bytes_.data() + at, used_ - at - 1))) {
    used_ = at;
    return;
  }
  ++values_;
}

void UpdateDocumentWriter::EndRow() {
  if (Failed()) return;
  if (values_ != columns_.size()) {
    error_ = "a row of " + platform::ToUtf8(name_) + " has " + std::to_string(values_) +
             " values for " + std::to_string(columns_.size()) + " columns";
    return;
  }
  // A row of a document without columns has no comma to replace; the byte before it is the '$'
  // that opens the rows.
  if (values_ > 0) bytes_[used_ - 1] = ';';
  rowStarts_.push_back(rowStart_);
  rowStart_ = used_;
  values_ = 0;
}

void UpdateDocumentWriter::AddRow(const std::vector<std::wstring>& values) {
  if (Failed()) return;
  if (values.size() != columns_.size()) {
    // Borrows EndRow's check for the message: the counts differ, so it fails before any of these
    // values is written.
    values_ = values.size();
    EndRow();
    return;
  }
  for (const std::wstring& value : values)
    Add(std::wstring_view(value));
  EndRow();
}

// row must be below RowCount(), and Finish must not have succeeded yet, as it gives the bytes away
// while the row starts remain.
std::string UpdateDocumentWriter::RowText(std::size_t row, std::size_t count) const {
  // The last finished row ends where the current one begins.
  const std::size_t end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : rowStart_;
  std::string_view text(bytes_.data() + rowStarts_[row], end - rowStarts_[row]);
  if (!text.empty()) text.remove_suffix(1);  // the row's ';'
  std::size_t cut = 0;
  for (std::size_t values = 0; cut < text.size(); ++cut) {
    // Stops at the comma after the last value wanted: "1,2,3" with a count of 2 gives "1,2". A
    // count of 0, or one beyond the row's values, gives the whole row.
    if (text[cut] == ',' && ++values == count) break;
  }
  return Utf8Of(text.substr(0, cut));
}

bool UpdateDocumentWriter::Finish(std::string& bytes, std::string& error) {
  // A row still open is closed here, and fails if it is short of values.
  if (!Failed() && values_ != 0) EndRow();
  if (Failed()) {
    error = error_;
    return false;
  }
  Sink(bytes_, used_).Push('$');
  // Cuts off the spare room, which would otherwise go out as part of the document.
  bytes_.resize(used_);
  bytes = std::move(bytes_);
  bytes_.clear();
  used_ = 0;
  // Set on success too, so that a later Add or a second Finish is refused.
  error_ = "the document is finished";
  return true;
}
