/*
 * Parses the head of an HTTP request into its request line, parameters and headers, and looks
 * values up by name. The request line is read first, and no header is read when it fails. Header
 * lines follow until an empty one, the only exit that leaves the request not marked malformed.
 * Text is split before it is decoded, so an encoded delimiter stays part of its value. Fields
 * filled before a failure stay filled, so callers have to look at malformed first.
 */
#include "tools/serve/http_request.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Calls take with each piece of text between delimiters, blanks trimmed, empty pieces left out.
template <typename Take>
void Split(std::string_view text, char delimiter, Take take) {
  while (!text.empty()) {
    // Without a further delimiter find gives npos, and the clamp makes the rest the last piece.
    const std::size_t end = std::min(text.find(delimiter), text.size());
    std::string_view piece = text.substr(0, end);
    while (!piece.empty() && IsBlank(piece.front()))
      piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back()))
      piece.remove_suffix(1);
    if (!piece.empty()) take(piece);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of count hexadecimal digits at text[at], or -1 when they are not all there.
int HexAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A code point below 0x10000 as UTF-8; the surrogates, which stand for nothing, as nothing.
void AppendUtf8(unsigned code, std::string& out) {
  // For example 0x20AC becomes the three bytes E2 82 AC. A surrogate pair written as two escapes
  // adds nothing, as each half is handled alone.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0xD800 || code >= 0xE000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool KnownMethod(std::string_view method) {
  static constexpr std::array<std::string_view, 10> kMethods = {
      "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  return std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end();
}

// "a=1&b=2": a parameter without a name is left out; of "a=1=2" the last value counts.
void ReadQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& params) {
  // Items are compared as written, before decoding: "a=1&a=1" is stored once, but "a=1&a=2" is
  // stored twice and Param then finds the first.
  std::vector<std::string_view> seen;
  Split(query, '&', [&](std::string_view item) {
    if (std::find(seen.begin(), seen.end(), item) != seen.end()) return;
    seen.push_back(item);
    std::string_view key;
    std::string_view value;
    Split(item, '=', [&](std::string_view part) { (key.empty() ? key : value) = part; });
    // Decoding only now lets "a=1%262" give the value "1&2" instead of two parameters.
    if (!key.empty()) params.emplace_back(DecodeUrl(key, true), DecodeUrl(value, true));
  });
}

// The request line without its "\r\n"; false when it does not read as one.
bool ReadRequestLine(std::string_view line, HttpRequest& request) {
  // Counts past three so that a line with a fourth word is refused. Several blanks in a row count
  // as one, since Split leaves empty pieces out.
  std::size_t words = 0;
  Split(line, ' ', [&](std::string_view word) {
    if (words == 0) request.method = word;
    if (words == 1) request.target = word;
    if (words == 2) request.version = word;
    ++words;
  });
  if (words != 3 || !KnownMethod(request.method)) return false;
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") return false;
  std::size_t parts = 0;
  Split(request.target, '?', [&](std::string_view part) {
    if (parts == 0) request.path = DecodeUrl(part, false);
    if (parts == 1) ReadQuery(part, request.params);
    ++parts;
  });
  // A second '?' followed by text makes a third part, which refuses the line.
  return parts <= 2;
}

// A header line without its "\r\n".
void ReadField(std::string_view line, HttpRequest& request) {
  while (!line.empty() && IsBlank(line.back()))
    line.remove_suffix(1);
  const std::size_t colon = line.find(':');
  // A line without a colon is skipped and does not make the request malformed.
  if (colon == std::string_view::npos) return;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && IsBlank(value.front()))
    value.remove_prefix(1);
  // A header with an empty value is not stored, so HasHeader does not find it.
  if (!value.empty()) request.headers.emplace_back(line.substr(0, colon), DecodeUrl(value, false));
}

template <typename Pairs, typename Same>
const std::string* Find(const Pairs& pairs, std::string_view name, Same same) {
  // Goes from the front, so of repeated names the first one stored is found.
  for (const auto& [key, value] : pairs) {
    if (same(key, name)) return &value;
  }
  return nullptr;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold; hence
    // the casts.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Reads "%XX" as one byte and "%uXXXX" as a code point written in UTF-8. A '%' without its digits
// is kept as it is, and the characters after it are read as ordinary text. The decoded bytes are
// not checked: "%00" puts a NUL into the result.
std::string DecodeUrl(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 1 < text.size()) {
      const bool wide = text[i + 1] == 'u';
      const int value = wide ? HexAt(text, i + 2, 4) : HexAt(text, i + 1, 2);
      if (value < 0) {
        out += c;
      } else if (wide) {
        AppendUtf8(static_cast<unsigned>(value), out);
        // Together with the loop's own step this passes the six characters of "%u20AC"; the narrow
        // case passes three.
        i += 5;
      } else {
        out += static_cast<char>(value);
        i += 2;
      }
    } else {
      out += plusIsBlank && c == '+' ? ' ' : c;
    }
  }
  return out;
}

HttpRequest ParseHttpRequest(std::string_view head) {
  HttpRequest request;
  const std::size_t lineEnd = head.find('\n');
  // Without a newline npos + 1 wraps to 0, so the line is empty and fails the test for "\r\n".
  const std::string_view line = head.substr(0, lineEnd + 1);
  // A NUL ends the line where it stands, so the line lacks its end.
  if (!line.ends_with("\r\n") || line.find('\0') != std::string_view::npos ||
      !ReadRequestLine(line.substr(0, line.size() - 2), request)) {
    request.malformed = true;
    return request;
  }
  for (std::size_t at = line.size(); at < head.size();) {
    const std::size_t end = head.find('\n', at);
    if (end == std::string_view::npos) break;
    const std::string_view field = head.substr(at, end + 1 - at);
    at = end + 1;
    // A line ended by "\n" alone is passed over: it is neither stored nor taken for the end of the
    // head.
    if (!field.ends_with("\r\n")) continue;
    // The empty line ends the head; whatever follows it in the text is not looked at.
    if (field.size() == 2) return request;
    // The size compared here includes the "\r\n".
    if (field.size() > kMaxHeaderLine) break;
    ReadField(field.substr(0, field.size() - 2), request);
  }
  // No line of its own "\r\n" ended the head, or a line was too long.
  request.malformed = true;
  return request;
}

// The view points into the stored header, so it is good only while the request lives and its
// headers stay unchanged.
std::string_view HttpRequest::Header(std::string_view name) const {
  const std::string* value = Find(headers, name, EqualsIgnoringCase);
  return value ? std::string_view(*value) : std::string_view();
}

bool HttpRequest::HasHeader(std::string_view name) const {
  return Find(headers, name, EqualsIgnoringCase) != nullptr;
}

std::string_view HttpRequest::Param(std::string_view name) const {
  const std::string* value =
      Find(params, name, [](std::string_view a, std::string_view b) { return a == b; });
  return value ? std::string_view(*value) : std::string_view();
}

// Tells a parameter given without a value, as in "a=", from one not given; Param returns an empty
// view for both. Names are compared with case, unlike header names.
bool HttpRequest::HasParam(std::string_view name) const {
  return Find(params, name, [](std::string_view a, std::string_view b) { return a == b; }) !=
         nullptr;
}
