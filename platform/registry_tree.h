// The registry's contents in memory: a tree of keys, each holding typed values and subkeys.
//
// Key and value names compare case-insensitively (Unicode upper case where the system has the
// tables, ASCII otherwise) and keep the spelling they were created with. Values stay in the
// order they were created, subkeys in name order ignoring case. A tree is a plain value: copy
// it, compare it, change it on one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform::registry {

struct Value {
  std::wstring name;
  DWORD type = 0;  // REG_NONE
  std::vector<BYTE> data;
  bool operator==(const Value&) const = default;
};

struct Key {
  std::wstring name;
  std::vector<Value> values;  // in creation order
  std::vector<Key> subkeys;   // in name order, ignoring case
  bool operator==(const Key&) const = default;
};

// Below, equal or above zero as a sorts before, with or after b, ignoring case.
int CompareNames(std::wstring_view a, std::wstring_view b);
bool SameName(std::wstring_view a, std::wstring_view b);

// The subkey of that name, or null.
Key* FindChild(Key& parent, std::wstring_view name);
// Adds a subkey, which must not exist yet, in its place in name order.
Key& AddChild(Key& parent, std::wstring name);
// The key at the end of path (names from root down), or null.
Key* FindKey(Key& root, const std::vector<std::wstring>& path);

Value* FindValue(Key& key, std::wstring_view name);
// Replaces the value of the same name in place (keeping its spelling and position), or adds
// it at the end. Reports whether anything changed.
bool PutValue(Key& key, Value value);

}  // namespace platform::registry
