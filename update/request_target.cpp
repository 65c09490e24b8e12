/*
 * Percent-encodes text byte by byte in its UTF-8 form, strictly for a single query value and more
 * loosely for a whole target, whose delimiters and existing escapes have to survive.
 */
#include "update/request_target.h"

#include <cstddef>

#include "platform/text.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// '%' is left out, because whether it may stand depends on the two characters after it.
bool MayStandInTarget(unsigned char c) {
  return IsUnreserved(c) || std::wstring_view(L"!$&'()*+,;=:@/?").find(static_cast<wchar_t>(c)) !=
                                std::wstring_view::npos;
}

// Takes an unsigned byte so that both halves index kHex: 0xC3 gives 'C' and '3', thus "%C3".
void AppendEscaped(std::wstring& text, unsigned char c) {
  constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  text += L'%';
  text += kHex[c >> 4];
  text += kHex[c & 0xF];
}

}  // namespace

std::wstring EncodeQueryValue(std::wstring_view value) {
  std::wstring encoded;
  for (const char byte : platform::ToUtf8(value)) {
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c)) {
      encoded += static_cast<wchar_t>(c);
    } else {
      AppendEscaped(encoded, c);
    }
  }
  return encoded;
}

std::wstring EncodeRequestTarget(std::wstring_view target) {
  const std::string bytes = platform::ToUtf8(target);
  std::wstring encoded;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // In "a%20b" the '%' is kept, while in "50% off" or at the end of "5%2" it becomes "%25". The
    // bounds check comes first, so nothing is read past the end.
    const bool escape =
        c == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2]);
    if (MayStandInTarget(c) || escape) {
      encoded += static_cast<wchar_t>(c);
    } else {
      AppendEscaped(encoded, c);
    }
  }
  return encoded;
}
