#include "update/http_get.h"

#include <algorithm>
#include <string_view>

#include "platform/http.h"

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer) {
  return HttpGet(host, path, buffer, nullptr);
}

bool HttpGet(const std::wstring& host, const std::wstring& path, CDownloadBuffer& buffer,
             const std::function<void(std::size_t)>& onRead) {
  platform::HttpResponseHandler handler;
  handler.started = [&buffer] { buffer.Clear(); };
  handler.body = [&buffer, &onRead](std::string_view bytes) {
    while (!bytes.empty()) {
      const std::string_view read = bytes.substr(0, std::min(bytes.size(), kReadChunkSize));
      // Out of memory ends the reading as a failed read does: what arrived so far stays.
      if (!buffer.Append(read)) return false;
      if (onRead) onRead(read.size());
      bytes.remove_prefix(read.size());
    }
    return true;
  };
  return platform::HttpGetRequest(host, path, handler);
}
