// Page addresses: the texts 'name' or 'name?key=value&key=value' that links, form targets and
// menu commands use to name a page and its parameters, and their parsed parameter map.
//
// Nothing in an address is escaped or decoded (no percent-decoding, no '+' for blank, no
// trimming), and names and keys compare exactly, character by character. Pages read numeric
// parameters with LeadingInteger, so a missing or non-numeric value reads as 0 and trailing
// characters ('12.') are ignored.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "platform/win_types.h"

using PageAddress = std::wstring;

// Parameter key -> value text, keys unique, ordered by key.
using PageParams = std::map<std::wstring, std::wstring, std::less<>>;

// Splits an address at its first '?' into the page name (replaced) and its key=value pairs
// (added to params; a key given twice keeps the later value). A pair runs from the scan
// position to the first '=' (the key, which may be empty or contain '&') and from there to the
// next '&' (the value, which may contain '='); text without a '=' is dropped. Returns true.
bool ParseAddress(std::wstring_view address, std::wstring& name, PageParams& params);

// The value of key, or the empty text when the key is not present.
std::wstring ParamText(const PageParams& params, std::wstring_view key);

// The value of key through LeadingInteger; 0 when the key is not present.
int ParamInt(const PageParams& params, std::wstring_view key);

// Pages read their parameters with the platform's leading-integer conversion.
using platform::LeadingInteger;

// The parameters that WM_PAGEOPEN carries in its wParam, valid only during that call; an
// empty map when wParam is 0.
const PageParams& OpenedParams(WPARAM wParam);
