/*
 * Fetches one file into the caller's download buffer, over HTTP for a web address and from disk
 * for anything else, and turns what happened into one OpenDataFetchResult. Both ways compare with
 * the tag of the copy already applied: the web way lets the server do it, the local way hashes the
 * bytes it has read. The web way runs through callbacks that share the last response head and a
 * byte count, and its result is chosen only after the transfer has returned.
 */
#include "update/open_data_fetch.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/http.h"
#include "update/update_stop.h"

namespace {

constexpr int kNotModified = 304;
constexpr int kNotFound = 404;

bool IsWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

// The tag of a local file: the 64-bit FNV-1a hash of its bytes.
std::string LocalTag(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
    // would flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  // Quoted like an ETag and padded to sixteen digits; an empty file gives "cbf29ce484222325", the
  // starting value of the hash.
  return fmt::format("\"{:016x}\"", hash);
}

OpenDataFetch FetchLocal(std::string_view address, const std::string& knownTag,
                         CDownloadBuffer& buffer) {
  constexpr std::string_view kFileScheme = "file://";
  if (address.starts_with(kFileScheme)) address.remove_prefix(kFileScheme.size());
  std::string bytes;
  platform::ReadOptions options;
  options.plainFileOnly = true;
  options.followLinks = true;
  options.maxSize = kMaxDocumentSize;
  const platform::ReadResult read = platform::ReadWholeFile(std::string(address), bytes, options);
  if (read.status == platform::ReadStatus::kMissing) return {OpenDataFetchResult::kMissing, {}};
  if (!read.Read()) return {OpenDataFetchResult::kFailed, {}};
  OpenDataFetch fetch{OpenDataFetchResult::kWhole, LocalTag(bytes)};
  // Compared before the buffer is touched, so an unchanged file leaves it as it was. An empty
  // knownTag cannot match, since a local tag has 18 characters.
  if (fetch.etag == knownTag) return {OpenDataFetchResult::kUnchanged, fetch.etag};
  buffer.Clear();
  if (!buffer.Append(bytes)) return {OpenDataFetchResult::kFailed, {}};
  return fetch;
}

OpenDataFetch FetchWeb(const std::string& address, const std::string& knownTag,
                       CDownloadBuffer& buffer, const FetchProgress& onProgress,
                       platform::HttpSession* session) {
  platform::HttpHead head;
  std::int64_t received = 0;
  platform::HttpResponseHandler handler;
  handler.maxBodySize = kMaxDocumentSize;
  handler.stopped = UpdateStopRequested;
  // The caller uses one buffer for file after file, so the bytes of the one before must go first.
  handler.started = [&buffer] { buffer.Clear(); };
  // Only a success's body is wanted. A 304 or a 404 is read to its end (and its body let go),
  // so that the connection carries the next file; any other answer ends at its head.
  handler.head = [&head](const platform::HttpHead& told) {
    head = told;
    return told.status == 200 || told.status == kNotModified || told.status == kNotFound;
  };
  handler.body = [&](std::string_view bytes) {
    // The body of a 304 or 404 is dropped here; returning true lets the transfer go on to its end.
    if (head.status != 200) return true;
    if (!buffer.Append(bytes)) return false;
    received += static_cast<std::int64_t>(bytes.size());
    if (onProgress) onProgress(received, head.length);
    return true;
  };
  std::vector<std::string> headers;
  if (!knownTag.empty()) headers.push_back("If-None-Match: " + knownTag);
  const platform::HttpOutcome outcome = platform::HttpGetUrl(address, headers, handler, session);
  // Asked before the outcome is looked at, so a stopped transfer is not taken for a missing
  // connection. The caller asks for the stop again to tell it from a real failure.
  if (UpdateStopRequested()) return {OpenDataFetchResult::kFailed, {}};
  if (outcome == platform::HttpOutcome::kNoAnswer) return {OpenDataFetchResult::kNoAnswer, {}};
  // A 304 and a 404 are judged by their head alone, so a body cut short does not matter for them.
  // The known tag is handed back, whatever tag the 304 carried.
  if (head.status == kNotModified) return {OpenDataFetchResult::kUnchanged, knownTag};
  if (head.status == kNotFound) return {OpenDataFetchResult::kMissing, {}};
  if (outcome != platform::HttpOutcome::kWhole || head.status != 200 || !head.delimited) {
    return {OpenDataFetchResult::kFailed, {}};
  }
  return {OpenDataFetchResult::kWhole, head.etag};
}

}  // namespace

OpenDataFetch FetchOpenDataFile(const std::string& address, const std::string& knownTag,
                                CDownloadBuffer& buffer, const FetchProgress& onProgress,
                                platform::HttpSession* session) {
  if (IsWebAddress(address)) return FetchWeb(address, knownTag, buffer, onProgress, session);
  return FetchLocal(address, knownTag, buffer);
}
