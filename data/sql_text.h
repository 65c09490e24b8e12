// Writing outside texts into SQL statements safely. A text value goes between apostrophes
// with every apostrophe inside doubled; a text from outside may stand as a table or column
// name only when it is a plain identifier (letters A-Z and a-z, digits, the underscore).
#pragma once

#include <string>
#include <string_view>

// The text with every apostrophe doubled, for use between apostrophes.
std::wstring SqlQuoted(std::wstring_view value);

// True for one or more of A-Z, a-z, 0-9 and '_'.
bool IsPlainIdentifier(std::wstring_view text);
