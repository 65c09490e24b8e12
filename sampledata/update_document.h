// Writing one update document: a table name, typed column definitions and rows of values, as
// bytes that CDataTable::Parse reads back into the same texts.
//
// The document is one line of ISO 8859-1 bytes: "$name;" then "column,type,size;" per column,
// "$", then "value,...;" per row and a closing "$". Nothing separates the rows, because the
// parser keeps every byte after a ';', line breaks included, as part of the next value. A value
// is quoted when it holds a ',' or starts with a blank or a double quote, with every double
// quote inside escaped as \". Writing fails, with a reason, for what the format cannot carry:
// a ';' or '$' in any text, a character outside ISO 8859-1, a quoted value ending in a backslash,
// a row with another number of values than there are columns, and a value longer than its
// column's size.
#pragma once

#include <string>
#include <vector>

#include "update/data_table.h"

struct UpdateDocument {
  std::wstring name;
  std::vector<CDataColumn> columns;
  std::vector<std::vector<std::wstring>> rows;
};

// The bytes of the document into bytes; false (bytes unspecified) with the reason in error.
bool WriteUpdateDocument(const UpdateDocument& document, std::string& bytes, std::string& error);
