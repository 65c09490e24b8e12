#include "update/http_get.h"

#include <algorithm>
#include <string_view>

#include "platform/http.h"

HttpGetResult HttpGetDocument(const std::wstring& host, const std::wstring& path,
                              CDownloadBuffer& buffer, std::size_t maxSize,
                              const std::function<void(std::size_t)>& onRead) {
  platform::HttpResponseHandler handler;
  handler.maxBodySize = maxSize;
  handler.started = [&buffer] { buffer.Clear(); };
  handler.body = [&buffer, &onRead](std::string_view bytes) {
    while (!bytes.empty()) {
      const std::string_view read = bytes.substr(0, std::min(bytes.size(), kReadChunkSize));
      // Out of memory ends the reading as a failed read does: what arrived so far stays, and
      // the body did not arrive whole.
      if (!buffer.Append(read)) return false;
      if (onRead) onRead(read.size());
      bytes.remove_prefix(read.size());
    }
    return true;
  };
  switch (platform::HttpGetRequest(host, path, handler)) {
    case platform::HttpOutcome::kNoAnswer:
      return HttpGetResult::kNotSent;
    case platform::HttpOutcome::kCut:
      return HttpGetResult::kCut;
    case platform::HttpOutcome::kWhole:
      return HttpGetResult::kWhole;
  }
  return HttpGetResult::kCut;
}

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer) {
  return HttpGet(host, path, buffer, nullptr);
}

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer,
             const std::function<void(std::size_t)>& onRead) {
  return HttpGetDocument(host, path, buffer, kMaxDocumentSize, onRead) != HttpGetResult::kNotSent;
}
