// scorelane-tool publish --dir DIR: publishes the documents DIR's manifest names for every
// server on DIR (tools/serve/document_catalog.h): a document new or changed since the last
// publish gets a new mark, and the state is replaced whole, so a server reading it sees the old
// state or the new one. Run it after the documents are written, as often as they change.
//
// Prints "published N documents, newest mark M" and one line "changed NAME MARK" per document
// that got a new mark. Warnings (a document missing) go to standard error. Exits 1 when the
// folder or its manifest cannot be read, or the state cannot be written.
#pragma once

#include "tools/command.h"

int RunPublish(const CommandArgs& args);
