// The one place where texts cross between the program's wide strings and the byte encodings
// of the outside world: UTF-8 for files, libraries and terminals, ISO 8859-1 for update
// documents. Conversions never fail and never drop a good character next to a bad one:
//
// - FromUtf8 reads each byte that does not start a valid sequence (overlong forms, encoded
//   surrogates, code points past U+10FFFF, F5..FF leads, stray continuation bytes, sequences cut
//   short) as one U+FFFD, and goes on with the next byte.
// - ToUtf8 takes a wide text as UTF-16 where it holds surrogates: a high surrogate followed by a
//   low one is one code point; any other surrogate, and any value past U+10FFFF, becomes U+FFFD.
// - FromLatin1 maps each byte to the code point of the same number; ToLatin1 writes '?' for a
//   wide character outside ISO 8859-1.
//
// The UTF-8 codec is written here rather than taken from a library: the standard's codecvt
// facets are deprecated and stop at the first bad byte, iconv stops there too and leaves the
// replacing to a loop around it, and GLib's converters belong to the display backend, which
// this layer must not need. The rules above fit in a few dozen lines that run the same on every
// machine.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);
// FromUtf8(bytes) appended to out, without a text of its own in between.
void AppendFromUtf8(std::wstring& out, std::string_view bytes);

std::wstring FromLatin1(std::string_view bytes);

// The leading integer of a text: optional leading white space (blank, tab, line feed, vertical
// tab, form feed, carriage return), an optional '+' or '-', then ASCII decimal digits up to the
// first other character. No digits give 0. A number beyond the range of int is clamped to
// INT_MAX or INT_MIN.
int LeadingInteger(std::wstring_view text);
std::string ToLatin1(std::wstring_view text);

}  // namespace platform
