#include "platform/gtk/viewer_target.h"

#include "platform/text.h"

namespace platform::gtk {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes become their bytes; a "%" not followed by two hex digits stays as it is, so
// a malformed address loses nothing.
std::string PercentDecoded(std::string_view text, bool plusIsBlankInQuery) {
  std::string bytes;
  bytes.reserve(text.size());
  bool inQuery = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '?') inQuery = true;
    if (c == '+' && plusIsBlankInQuery && inQuery) {
      bytes += ' ';
      continue;
    }
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    bytes += c;
  }
  return bytes;
}

}  // namespace

std::wstring ViewerTarget(std::string_view uri, bool formSubmission) {
  const std::string_view base = kViewerBaseUri;
  if (uri.starts_with(base)) uri.remove_prefix(base.size());
  return FromUtf8(PercentDecoded(uri, formSubmission));
}

}  // namespace platform::gtk
