/*
 * Fills a download buffer from one blocking GET made through the platform's callback interface.
 * The public overloads all end in Get, which connects the buffer, the size bound and the stop test
 * to a handler and translates the outcome. The bool forms count a cut body as success, so a caller
 * that needs the body whole must use HttpGetDocument.
 */
#include "update/http_get.h"

#include <algorithm>
#include <string_view>

#include "platform/http.h"
#include "update/update_stop.h"

namespace {

HttpGetResult Get(const std::wstring& host, int port, const std::wstring& path,
                  CDownloadBuffer& buffer, std::size_t maxSize,
                  const std::function<void(std::size_t)>& onRead) {
  platform::HttpResponseHandler handler;
  handler.maxBodySize = maxSize;
  handler.stopped = UpdateStopRequested;
  // Emptying here, not before the request, is what keeps the old contents when nothing answers.
  handler.started = [&buffer] { buffer.Clear(); };
  handler.body = [&buffer, &onRead](std::string_view bytes) {
    while (!bytes.empty()) {
      // A piece of 5000 bytes is appended as 2047, 2047 and 906.
      const std::string_view read = bytes.substr(0, std::min(bytes.size(), kReadChunkSize));
      // Out of memory ends the reading as a failed read does: what arrived so far stays, and
      // the body did not arrive whole.
      if (!buffer.Append(read)) return false;
      // Told after the append, so a read that found no memory is not counted. Calling an empty
      // onRead would throw.
      if (onRead) onRead(read.size());
      bytes.remove_prefix(read.size());
    }
    return true;
  };
  switch (platform::HttpGetRequest(host, path, handler, port)) {
    case platform::HttpOutcome::kNoAnswer:
      return HttpGetResult::kNotSent;
    case platform::HttpOutcome::kCut:
      return HttpGetResult::kCut;
    case platform::HttpOutcome::kWhole:
      return HttpGetResult::kWhole;
  }
  // An outcome outside the three cases counts as cut, so it cannot pass for a whole body.
  return HttpGetResult::kCut;
}

constexpr int kHttpPort = 80;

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
  return HttpGetDocument(host, path, buffer, kMaxDocumentSize, onRead) != HttpGetResult::kNotSent;
}

bool HttpGet(const std::wstring& host, int port, const std::wstring& path,
             CDownloadBuffer& buffer) {
  return Get(host, port, path, buffer, kMaxDocumentSize, nullptr) != HttpGetResult::kNotSent;
}
