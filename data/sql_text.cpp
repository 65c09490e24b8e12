/*
 * Prepares outside text for SQL: O'Neil comes back as O''Neil, and names are tested against fixed
 * ASCII ranges, whatever the locale.
 */
#include "data/sql_text.h"

std::wstring SqlQuoted(std::wstring_view value) {
  std::wstring quoted;
  quoted.reserve(value.size());
  for (const wchar_t c : value) {
    quoted += c;
    if (c == L'\'') quoted += L'\'';
  }
  return quoted;
}

bool IsPlainIdentifier(std::wstring_view text) {
  // The loop alone would accept an empty name.
  if (text.empty()) return false;
  for (const wchar_t c : text) {
    const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                       (c >= L'0' && c <= L'9') || c == L'_';
    if (!plain) return false;
  }
  return true;
}
