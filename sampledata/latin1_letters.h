// Texts made writable in ISO 8859-1, the update documents' encoding. A letter outside it is
// written as its nearest letters there ("ğ" as "g", "ş" as "s", "ı" as "i", "ł" as "l", "€" as
// "EUR"), as iconv's transliteration has them in the C.UTF-8 locale: always that locale, whatever
// the user's, so that the same text gives the same bytes on every machine. A character with no
// such form becomes '?'. Nothing is refused.
#pragma once

#include <string>
#include <string_view>

std::wstring ToLatin1Letters(std::wstring_view text);
