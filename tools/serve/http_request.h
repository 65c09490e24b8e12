// A request's head read into its parts, the way the server has always read them, so that every
// request is answered as it was: the method, the target as sent, its path and query parameters
// decoded ("%XX", "%uXXXX" and, in parameters, '+' for a blank), and the header fields with
// their values decoded likewise.
//
// The request line must end with "\r\n" and hold three words (runs of blanks between them count
// as one): a method the server knows, a target with at most one '?', and HTTP/1.0 or HTTP/1.1.
// A header line must end with "\r\n" (one that does not is passed over); one longer than
// kMaxHeaderLine makes the request malformed, one without a colon or with an empty value is
// passed over; the head ends at a line of its own "\r\n". Of a parameter or a field named twice,
// the first counts. A malformed request keeps the method and target read before the fault, for
// the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::size_t kMaxHeaderLine = 8192;  // with its "\r\n"

struct HttpRequest {
  bool malformed = false;
  std::string method;
  std::string target;
  std::string version;
  std::string path;
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> headers;

  // The first value under name, compared ignoring case for fields; empty when there is none.
  std::string_view Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  std::string_view Param(std::string_view name) const;
  bool HasParam(std::string_view name) const;
};

// head: from the request line up to and with its blank line.
HttpRequest ParseHttpRequest(std::string_view head);

// Decodes "%XX" and "%uXXXX" (as UTF-8); with plusIsBlank, '+' too. A '%' not followed by
// enough hexadecimal digits stays as it is.
std::string DecodeUrl(std::string_view text, bool plusIsBlank);

// Whether the texts are equal ignoring the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
