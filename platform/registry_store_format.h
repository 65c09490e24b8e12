// The bytes of the registry's store file, read into a tree and written from one, in memory.
//
// The store file is UTF-8 text, one record a line:
//
//   scorelane-registry 1
//   key "Software" "Ordwyn" "Scorelane"
//   value "favleague" dword 7
//   value "updateserver" sz "localhost"
//   value "blob" binary 00ff10
//   value "other" 7 6100000000000000
//   end
//
// A key line names a key by its path from the root, one quoted name per level (a bare "key"
// is the root itself); the value lines after it belong to that key. Every key is listed, also
// those without values, parents before children. A value is "dword" with a decimal number,
// "sz" with a quoted text (stored with its NUL), "binary" with hex bytes, or any type number
// with hex bytes: the form a value of another type takes, and also a REG_DWORD that is not 4
// bytes long or a REG_SZ whose bytes are not a NUL-terminated text. "-" is empty hex. Quoted
// texts escape \" \\ \n \r \t, and \u{hex} for the other control characters and for
// wchar_t values that are not Unicode scalar values, so that every name and text comes back
// exactly. The "end" line proves that the file was not cut short. Empty lines and lines
// starting with '#' are ignored. Anything else makes the whole file unreadable.
//
// Serialising any tree and parsing the result gives the same tree back. Neither function
// touches a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry_tree.h"

namespace platform::registry {

// The tree the bytes hold, or nothing when they are not a whole, well-formed store file.
std::optional<Key> ParseStore(std::string_view bytes);

// The store file's bytes for the tree.
std::string SerializeStore(const Key& root);

}  // namespace platform::registry
