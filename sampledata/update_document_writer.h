// An update document written value by value straight into its bytes (the format and the checks
// of sampledata/update_document.h), so that a writer of many rows never holds them as texts.
//
// A value is a wide text, a text of ISO 8859-1 bytes or a whole number; EndRow closes a row.
// The first value the format cannot carry, or a row of another number of values than there are
// columns, stops the writing: everything after it is ignored and Finish gives its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update/data_table.h"

class UpdateDocumentWriter {
 public:
  UpdateDocumentWriter(std::wstring_view name, std::vector<CDataColumn> columns);

  void Add(std::wstring_view text);
  void Add(std::string_view latin1);
  void Add(std::int64_t number);
  void EndRow();

  // The whole row of the values given, checked for their number first.
  void AddRow(const std::vector<std::wstring>& values);

  std::size_t RowCount() const { return rowStarts_.size(); }
  // The first count values of a finished row as they are written, in UTF-8, for messages.
  std::string RowText(std::size_t row, std::size_t count) const;

  // The document's bytes into bytes; false (bytes unspecified) with the reason in error.
  bool Finish(std::string& bytes, std::string& error);

 private:
  template <typename Char>
  void AddText(std::basic_string_view<Char> text);
  template <typename Char>
  bool FitsColumn(std::basic_string_view<Char> text);
  bool Failed() const { return !error_.empty(); }

  std::wstring name_;
  std::vector<CDataColumn> columns_;
  std::string bytes_;  // longer than the bytes written: they are its first used_
  std::size_t used_ = 0;
  std::vector<std::size_t> rowStarts_;  // where each finished row begins in bytes_
  std::size_t rowStart_ = 0;            // where the current row begins
  std::size_t values_ = 0;              // in the current row
  std::string error_;
};
