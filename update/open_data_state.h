// What the update from the open data keeps between runs, in a table of its own in the database
// it updates, opendata (item NVARCHAR(255), value NVARCHAR(255)), made when first needed: the
// ETag of each file it has applied, under "etag " and the file's repository and path, and the
// time the data were last brought up to date, under "updated". No page reads the table.
//
// Each store is a write transaction of its own; false when the database did not take it. A
// value longer than the column holds is not stored.
#pragma once

#include <string>

#include "platform/win_types.h"

class CDatabase;

// The ETag stored for the file, or the empty text.
std::string StoredFileTag(CDatabase& database, const std::string& file);
bool StoreFileTag(CDatabase& database, const std::string& file, const std::string& etag);

// When the data were last brought up to date, "YYYY-MM-DD HH:MM" in local time; empty when
// never.
std::wstring LastOpenDataUpdate(CDatabase& database);
bool StoreLastOpenDataUpdate(CDatabase& database, const SYSTEMTIME& time);

// The line the update page shows of it: "Last brought up to date: " (translated) and the time;
// empty when never.
std::wstring OpenDataFreshnessLine(CDatabase& database);
