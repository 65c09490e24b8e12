// HttpGet: one plain HTTP GET of a path on a host, the whole response body collected into the
// run's download buffer.
//
// True: the request was sent and what the server returned as body (possibly nothing, possibly
// an error page: the status is not examined) now fills the buffer. The buffer is emptied once
// the server has answered, then the body is appended in reads of at most kReadChunkSize bytes,
// in the order received; a transfer that breaks off leaves what had arrived. False: no request
// could be sent (the host is not a bare host name, does not resolve or refuses the connection)
// and the buffer is left as it was. The host goes to port 80 unless a port is given, and the
// path into the request line unchanged: the caller is responsible for what it contains. Blocks
// the calling thread until the transfer has ended (a stalled or trickling transfer ends as the
// platform's limits say) or a stop of the update run is requested (UpdateStopRequested), which
// ends it within a fraction of a second, as a transfer that broke off; nothing survives from one
// call to the next but the buffer's contents.
//
// HttpGetDocument is the same GET telling also whether the body arrived whole: a body cut off
// (the connection dropped, the announced length not reached, the transfer stalled), one longer
// than kMaxDocumentSize, or one the buffer had no memory for, is kCut.
//
// FetchDocument is the GET an update run makes of the index and of every data file: only a
// success is taken (a redirect to the same scheme, host and port is followed, at most
// kMaxSameServerRedirects times), and IsWholeDocument says whether what it brought may be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "update/download_buffer.h"

namespace platform {
class HttpSession;
}

inline constexpr std::size_t kReadChunkSize = 2047;

// No document of the update server comes near this; a longer body is not a document.
inline constexpr std::size_t kMaxDocumentSize = 64 * 1024 * 1024;

enum class HttpGetResult {
  kNotSent,  // no answer: the buffer is as it was
  kCut,      // the buffer holds what arrived of a body that did not arrive whole
  kWhole,    // the buffer holds the whole body
};

// The same, with the body bound to maxSize bytes (tests use smaller bounds), telling onRead the
// size of every read as it is appended, for those who watch a transfer's progress.
HttpGetResult HttpGetDocument(const std::wstring& host, const std::wstring& path,
                              CDownloadBuffer& buffer, std::size_t maxSize = kMaxDocumentSize,
                              const std::function<void(std::size_t)>& onRead = nullptr);

// The same on another port than 80 (1 to 65535; any other sends nothing).
HttpGetResult HttpGetDocument(const std::wstring& host, int port, const std::wstring& path,
                              CDownloadBuffer& buffer);

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer);

// The same GET on another port than 80 (1 to 65535; any other sends nothing).
bool HttpGet(const std::wstring& host, int port, const std::wstring& path, CDownloadBuffer& buffer);

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer,
             const std::function<void(std::size_t)>& onRead);

inline constexpr int kMaxSameServerRedirects = 5;

// What a fetch ended with: how the transfer ended, the final answer's status (0 without an
// answer) and whether that answer announced its end itself (a Content-Length or chunked coding).
struct DocumentTransfer {
  HttpGetResult result = HttpGetResult::kNotSent;
  int status = 0;
  bool delimited = false;
};

// Told as the body arrives: the bytes received so far and the length the answer announced (-1
// when it announced none).
using FetchProgress = std::function<void(std::int64_t received, std::int64_t announced)>;

// A GET of target on host:port for a document. An answer that is not a success (2xx) ends at
// its head, none of its body taken: any other status, a redirect elsewhere or one too many. A
// success's body fills the buffer, as HttpGetDocument fills it, bound to maxSize bytes. Given a
// session, the fetch goes over the session's open connection to that server when it has one.
DocumentTransfer FetchDocument(const std::wstring& host, int port, const std::wstring& target,
                               CDownloadBuffer& buffer, const FetchProgress& onProgress = nullptr,
                               std::size_t maxSize = kMaxDocumentSize,
                               platform::HttpSession* session = nullptr);

// Whether the transfer brought a body that may be used: a success that arrived whole by the
// transfer's own account (its announced length reached, or its last chunk), and the body one
// whole document (CDataTable::IsWhole).
bool IsWholeDocument(const DocumentTransfer& transfer, std::string_view body);
