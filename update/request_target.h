// The request targets an update run sends, encoded as a request line needs them.
//
// EncodeQueryValue writes a value for one query parameter: letters, digits and "-._~" stay as
// they are, every other byte of its UTF-8 form becomes %XX (upper-case hex), so no value can
// end its parameter early or add one of its own ("1&leagues=999;" stays one value).
//
// EncodeRequestTarget makes any target sendable: the bytes a target may carry as they are
// (letters, digits, "-._~!$&'()*+,;=:@/?" and a '%' that starts an escape of two hex digits),
// every other byte of its UTF-8 form, blanks, tabs, control characters, a stray '%' and
// everything beyond ASCII among them, as %XX. A target that needs no escape is sent byte for
// byte as given.
#pragma once

#include <string>
#include <string_view>

std::wstring EncodeQueryValue(std::wstring_view value);
std::wstring EncodeRequestTarget(std::wstring_view target);
