/*
 * Turns the platform's HTTP GET into transfers that fill a CDownloadBuffer. Get takes the body
 * without looking at the status and serves the HttpGet and HttpGetDocument overloads; FetchOnce
 * judges the head first and serves FetchDocument, which repeats it along redirects to the same
 * server. Both hand the platform callbacks that empty the buffer and then append to it through
 * AppendRead, and both translate the outcome with ResultOf. IsWholeDocument is the last step,
 * applied to a finished transfer and the bytes it left in the buffer.
 */
#include "update/http_get.h"

#include <algorithm>
#include <string_view>

#include "platform/http.h"
#include "platform/text.h"
#include "update/data_table.h"
#include "update/update_stop.h"

namespace {

HttpGetResult ResultOf(platform::HttpOutcome outcome) {
  switch (outcome) {
    case platform::HttpOutcome::kNoAnswer:
      return HttpGetResult::kNotSent;
    case platform::HttpOutcome::kCut:
      return HttpGetResult::kCut;
    case platform::HttpOutcome::kWhole:
      return HttpGetResult::kWhole;
  }
  // Reached only by a value outside the three enumerators; kCut keeps such a transfer from passing
  // as whole.
  return HttpGetResult::kCut;
}

// Appends bytes of a body to the buffer in reads of at most kReadChunkSize, telling onRead of
// each. Out of memory ends the reading as a failed read does: what arrived so far stays, and the
// body did not arrive whole.
bool AppendRead(CDownloadBuffer& buffer, std::string_view bytes,
                const std::function<void(std::size_t)>& onRead) {
  // A piece of 5000 bytes goes in as 2047, 2047 and 906, with onRead told after each. An empty
  // piece appends nothing and counts as success.
  while (!bytes.empty()) {
    const std::string_view read = bytes.substr(0, std::min(bytes.size(), kReadChunkSize));
    if (!buffer.Append(read)) return false;
    // Calling an empty std::function throws, and callers pass nullptr when nobody watches the
    // progress.
    if (onRead) onRead(read.size());
    bytes.remove_prefix(read.size());
  }
  return true;
}

HttpGetResult Get(const std::wstring& host, int port, const std::wstring& path,
                  CDownloadBuffer& buffer, std::size_t maxSize,
                  const std::function<void(std::size_t)>& onRead) {
  platform::HttpResponseHandler handler;
  handler.maxBodySize = maxSize;
  handler.stopped = UpdateStopRequested;
  // Cleared here and not before the request, because kNotSent promises the caller an untouched
  // buffer.
  handler.started = [&buffer] { buffer.Clear(); };
  handler.body = [&buffer, &onRead](std::string_view bytes) {
    return AppendRead(buffer, bytes, onRead);
  };
  return ResultOf(platform::HttpGetRequest(host, path, handler, port));
}

constexpr int kHttpPort = 80;

bool IsSuccess(int status) {
  return status >= 200 && status <= 299;
}

// Takes in the whole 3xx class, 304 too; without a target to follow, next stays empty and the
// fetch ends there.
bool IsRedirect(int status) {
  return status >= 300 && status <= 399;
}

// One GET of a fetch: a success's body goes to the buffer; anything else ends at its head, a
// redirect to the same server leaving its target in next.
DocumentTransfer FetchOnce(const std::wstring& host, int port, const std::string& target,
                           CDownloadBuffer& buffer, const FetchProgress& onProgress,
                           std::size_t maxSize, bool mayRedirect, std::string& next,
                           platform::HttpSession* session) {
  DocumentTransfer transfer;
  // Stays -1 until a head arrives, the value FetchProgress uses for a length that was not
  // announced.
  std::int64_t announced = -1;
  std::int64_t received = 0;
  platform::HttpResponseHandler handler;
  handler.maxBodySize = maxSize;
  handler.stopped = UpdateStopRequested;
  handler.started = [&buffer] { buffer.Clear(); };
  handler.head = [&](const platform::HttpHead& head) {
    transfer.status = head.status;
    transfer.delimited = head.delimited;
    announced = head.length;
    // When mayRedirect is false next stays empty, so FetchDocument returns the redirect's own
    // status, which IsWholeDocument turns down.
    if (IsRedirect(head.status) && mayRedirect) next = head.sameServerTarget;
    // The status and delimited are stored before this answer, so the caller still learns them when
    // the body is declined.
    return IsSuccess(head.status);
  };
  // Runs after the append, so received counts only bytes already in the buffer; it starts from 0
  // again for each request of a fetch.
  const std::function<void(std::size_t)> onRead = [&](std::size_t read) {
    received += static_cast<std::int64_t>(read);
    if (onProgress) onProgress(received, announced);
  };
  handler.body = [&](std::string_view bytes) { return AppendRead(buffer, bytes, onRead); };
  transfer.result =
      ResultOf(platform::HttpGetRequest(host, platform::FromUtf8(target), handler, port, session));
  return transfer;
}

}  // namespace

HttpGetResult HttpGetDocument(const std::wstring& host, const std::wstring& path,
                              CDownloadBuffer& buffer, std::size_t maxSize,
                              const std::function<void(std::size_t)>& onRead) {
  return Get(host, kHttpPort, path, buffer, maxSize, onRead);
}

HttpGetResult HttpGetDocument(const std::wstring& host, int port, const std::wstring& path,
                              CDownloadBuffer& buffer) {
  return Get(host, port, path, buffer, kMaxDocumentSize, nullptr);
}

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer) {
  return HttpGet(host, path, buffer, nullptr);
}

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer,
             const std::function<void(std::size_t)>& onRead) {
  // A cut body still gives true; a caller that must know whether everything arrived needs
  // HttpGetDocument.
  return HttpGetDocument(host, path, buffer, kMaxDocumentSize, onRead) != HttpGetResult::kNotSent;
}

bool HttpGet(const std::wstring& host, int port, const std::wstring& path,
             CDownloadBuffer& buffer) {
  return Get(host, port, path, buffer, kMaxDocumentSize, nullptr) != HttpGetResult::kNotSent;
}

DocumentTransfer FetchDocument(const std::wstring& host, int port, const std::wstring& target,
                               CDownloadBuffer& buffer, const FetchProgress& onProgress,
                               std::size_t maxSize, platform::HttpSession* session) {
  std::string current = platform::ToUtf8(target);
  // Requests 0 to 4 may hand on a target, and the sixth may not, so the loop ends after six
  // requests at the latest.
  for (int redirects = 0;; ++redirects) {
    // Fresh in each round: FetchOnce writes it only for a redirect, so an old target left here
    // would be requested again.
    std::string next;
    const DocumentTransfer transfer = FetchOnce(host, port, current, buffer, onProgress, maxSize,
                                                redirects < kMaxSameServerRedirects, next, session);
    // A redirect's head ends its transfer; what it had begun to bring is no document.
    if (next.empty()) return transfer;
    buffer.Clear();
    current = std::move(next);
  }
}

// The tests complete each other: a body whose end was not announced may stop early and still count
// as kWhole, which delimited rules out, and IsWhole then checks the bytes themselves. The body
// must be the one this transfer brought.
bool IsWholeDocument(const DocumentTransfer& transfer, std::string_view body) {
  return transfer.result == HttpGetResult::kWhole && IsSuccess(transfer.status) &&
         transfer.delimited && CDataTable::IsWhole(body);
}
