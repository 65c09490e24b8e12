// The index document of an update: which documents a client is to fetch, and the mark it is
// to send next time.
//
// A document is named when it belongs to no league or to one of the leagues asked for, and the
// client has not had it yet: it changed after the client's mark, or one of its leagues (among
// those asked for) was not selected when the client got that mark. A mark this server did not
// write, or one newer than its newest change (its kept marks were lost), asks for everything.
// Each entry names the host the client fetches from and the document's address, "/", its name
// and its mark ("/games-1.txt?m=42"), so that an address stands for one set of bytes only;
// then comes the "lastchange" entry with the newest change and the leagues asked for.
#pragma once

#include <string>
#include <string_view>

#include "tools/serve/document_catalog.h"

struct IndexRequest {
  std::string_view lastChange;  // the client's mark, as sent
  std::string_view leagues;     // the client's league list, as sent ("1;7;")
  std::string_view host;        // where the documents are fetched; a plain host name
};

std::string BuildUpdateIndex(const CatalogSnapshot& catalog, const IndexRequest& request);
