// One file of the open data, fetched from where its repository is kept: an http:// or https://
// address, or a folder on this machine (a path, or a file:// address) holding a copy of the
// repository.
//
// Given the ETag of the copy already applied, the fetch asks with If-None-Match, and an
// unchanged file costs no body: kUnchanged (a 304, or a local file whose contents give the same
// tag). A file there is kWhole only when it came as a success (200) whole by the transfer's own
// account; its bytes are then in the buffer and its ETag in etag. A file the server or folder
// does not have (404, no such file) is kMissing; no answer at all is kNoAnswer; anything else
// (another status, a cut or stalled transfer, a stop) is kFailed. A local file's tag is a hash
// of its bytes, so a copy changed in place is seen as changed.
#pragma once

#include <string>

#include "update/download_buffer.h"
#include "update/http_get.h"

namespace platform {
class HttpSession;
}

enum class OpenDataFetchResult { kWhole, kUnchanged, kMissing, kNoAnswer, kFailed };

struct OpenDataFetch {
  OpenDataFetchResult result = OpenDataFetchResult::kNoAnswer;
  std::string etag;
};

OpenDataFetch FetchOpenDataFile(const std::string& address, const std::string& knownTag,
                                CDownloadBuffer& buffer, const FetchProgress& onProgress,
                                platform::HttpSession* session);
