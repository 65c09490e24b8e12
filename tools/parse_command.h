// scorelane-tool parse [--json] FILE: parses an update document (FILE "-" reads standard input)
// and prints what the parser stored: whether the parse succeeded, the table name, the columns
// in ascending index and the rows in ascending row number, each value under its column index.
// With --json it prints one JSON object on one line:
//   {"result": true, "name": "t", "columns": [{"index": 0, "name": "id", "type": "integer",
//    "size": 0}], "rows": [{"number": 0, "values": {"0": "7"}}]}
// Without it, the same content as lines for a person. Either way a text is written as a JSON
// string: '"' and '\' escaped, control characters (U+0000 to U+001F, U+007F to U+009F) as
// \u00xx, every other character as its UTF-8 bytes.
// A failed parse is a result, not an error: it prints what was stored and exits 0. A file that
// cannot be read is reported on standard error with the usage exit code.
#pragma once

#include "tools/command.h"

int RunParse(const CommandArgs& args);
