// HttpGet: one plain HTTP GET of a path on a host, the whole response body collected into the
// run's download buffer.
//
// True: the request was sent and what the server returned as body (possibly nothing, possibly
// an error page: the status is not examined) now fills the buffer. The buffer is emptied once
// the server has answered, then the body is appended in reads of at most kReadChunkSize bytes,
// in the order received; a transfer that breaks off leaves what had arrived. False: no request
// could be sent (the host is not a bare host name, does not resolve or refuses the connection)
// and the buffer is left as it was. The host goes to port 80 and the path into the request line
// unchanged: the caller is responsible for what it contains. Blocks the calling thread until the
// transfer has ended; nothing survives from one call to the next but the buffer's contents.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "update/download_buffer.h"

inline constexpr std::size_t kReadChunkSize = 2047;

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer);

// The same, telling onRead the size of every read as it is appended, for those who watch a
// transfer's progress.
bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer,
             const std::function<void(std::size_t)>& onRead);
