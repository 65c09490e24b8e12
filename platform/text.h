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

// The leading integer of a text: optional leading white space (blank, tab, line feed, vertical
// tab, form feed, carriage return), an optional '+' or '-', then ASCII decimal digits up to the
// first other character. No digits give 0. A number beyond the range of int is clamped to
// INT_MAX or INT_MIN.
int LeadingInteger(std::wstring_view text);
std::string ToLatin1(std::wstring_view text);

}  // namespace platform
