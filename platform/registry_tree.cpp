/*
 * Finds, orders and changes the keys and values of a tree held in nested vectors. Searching and
 * sorting both compare names through the same folding, so they agree on which names are equal. The
 * pointers and references handed out point into those vectors: adding a key or value can move its
 * neighbours, so look them up again afterwards.
 */
#include "platform/registry_tree.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform::registry {

namespace {

// Names compare by their upper-case forms. The C locale upper-cases ASCII only, so beyond it
// the Unicode tables of C.UTF-8 are used when the system has them.
locale_t UnicodeCtype() {
  // Made once, at the first call, and kept for the run. It is null when the system lacks the
  // locale, and Fold then leaves characters beyond ASCII unchanged.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

wchar_t Fold(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  if (static_cast<std::uint32_t>(c) < 0x80) return c;
  const locale_t locale = UnicodeCtype();
  if (locale == nullptr) return c;
  return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale));
}

}  // namespace

int CompareNames(std::wstring_view a, std::wstring_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = Fold(a[i]);
    const wchar_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When the shared part is equal the shorter name sorts first: "AB" comes before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareNames(a, b) == 0;
}

Key* FindChild(Key& parent, std::wstring_view name) {
  for (Key& child : parent.subkeys) {
    if (SameName(child.name, name)) return &child;
  }
  return nullptr;
}

Key& AddChild(Key& parent, std::wstring name) {
  auto at = parent.subkeys.begin();
  // Stops at the first sibling that does not sort before the new name. The name is moved from only
  // after this loop has finished reading it.
  while (at != parent.subkeys.end() && CompareNames(at->name, name) < 0)
    ++at;
  Key child;
  child.name = std::move(name);
  return *parent.subkeys.insert(at, std::move(child));
}

Key* FindKey(Key& root, const std::vector<std::wstring>& path) {
  // An empty path gives the root itself.
  Key* node = &root;
  for (const std::wstring& name : path) {
    node = FindChild(*node, name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

Value* FindValue(Key& key, std::wstring_view name) {
  for (Value& value : key.values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

bool PutValue(Key& key, Value value) {
  Value* existing = FindValue(key, value.name);
  if (existing == nullptr) {
    key.values.push_back(std::move(value));
    return true;
  }
  // A name that differs only in case does not count as a change.
  if (existing->type == value.type && existing->data == value.data) return false;
  existing->type = value.type;
  existing->data = std::move(value.data);
  return true;
}

}  // namespace platform::registry
