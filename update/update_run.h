// The update run: asks the update server for an index of what changed since the stored
// last-change mark for the selected leagues, downloads and applies every data file the index
// names, then stores the index's new mark, telling its report how it goes.
//
// RunUpdate performs one run on the calling thread, on the database it is given, and returns
// how it ended; nothing is retried. A document or index is used only when it arrives as a
// success and whole (FetchDocument, IsWholeDocument): anything else ends the run, an index as
// no connection, a data file as Error #1003. Each document is applied whole or not at all, and
// the mark is stored only after every document the index names has been applied, wherever the
// index lists it: a run that ends early keeps what it had applied and the old mark, so the next
// run asks for the rest again. A mark holding a control character is not stored.
//
// A stop requested meanwhile (RequestUpdateStop) ends the run within a fraction of a second with
// UpdateOutcome::kStopped: the document being applied is rolled back and no mark is stored.
#pragma once

#include <cstddef>
#include <string>

#include "update/update_outcome.h"
#include "update/update_report.h"

class CDatabase;

inline constexpr wchar_t kUpdateIndexPath[] = L"/admin/scorelane/update.php";

// The league list of an index request holds at most this many characters; a league that would
// not fit whole is left out, with the ones after it.
inline constexpr std::size_t kMaxLeagueListLength = 511;

// One whole run against server ("host" or "host:port", as ParseServerAddress reads it; port 80
// when none is given), asking for path with the query "?lastchange=MARK&leagues=LIST" appended,
// the mark percent-encoded (EncodeQueryValue). A server text that is no address sends nothing:
// kNoConnection. The data files go to the hosts the index names, on port 80 unless named with a
// port, every target encoded (EncodeRequestTarget). The run keeps its connections open for its
// whole length: the index and every document of one host go over one connection, as long as
// the server keeps it open.
//
// The documents are written through a connection of their own to the database's file, so that
// the database's other users keep reading what was committed before; the league choice and the
// mark go through database itself.
UpdateOutcome RunUpdate(CDatabase& database, const std::wstring& server, const std::wstring& path,
                        UpdateReport& report);
