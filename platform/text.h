// The one place where texts cross between the program's wide strings and the byte encodings
// of the outside world: UTF-8 for files, libraries and terminals, ISO 8859-1 for update
// documents. Conversions never fail: a malformed UTF-8 sequence becomes U+FFFD, and a wide
// character outside ISO 8859-1 becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);

std::wstring FromLatin1(std::string_view bytes);
std::string ToLatin1(std::wstring_view text);

}  // namespace platform
