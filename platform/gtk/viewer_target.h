// How a followed link or a submitted form in the viewer becomes the target text its owner gets.
// The viewer's documents are shown under a base address of our own scheme, so WebKit resolves a
// relative href such as "game?id=5" to "scorelane://pages/game?id=5" and percent-encodes what is
// not plain ASCII. ViewerTarget undoes both: it strips the base when present and decodes the
// percent escapes as UTF-8 (a malformed sequence becomes U+FFFD), giving the text as the
// document wrote it. A form's fields are encoded with "+" for a blank, so for a form submission a
// "+" in the query part is a blank; anywhere else it stays a "+". An address outside the base
// (an absolute "http://..." link) is decoded but otherwise kept whole.
#pragma once

#include <string>
#include <string_view>

namespace platform::gtk {

inline constexpr char kViewerScheme[] = "scorelane";
inline constexpr char kViewerBaseUri[] = "scorelane://pages/";

std::wstring ViewerTarget(std::string_view uri, bool formSubmission);

}  // namespace platform::gtk
