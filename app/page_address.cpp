#include "app/page_address.h"

#include <climits>

namespace {

bool IsLeadingBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

}  // namespace

bool ParseAddress(std::wstring_view address, std::wstring& name, PageParams& params) {
  const size_t question = address.find(L'?');
  name.assign(address.substr(0, question));
  if (question == std::wstring_view::npos) return true;

  size_t pos = question + 1;
  while (true) {
    const size_t equals = address.find(L'=', pos);
    if (equals == std::wstring_view::npos) return true;
    std::wstring key(address.substr(pos, equals - pos));
    const size_t amp = address.find(L'&', equals + 1);
    if (amp == std::wstring_view::npos) {
      params.insert_or_assign(std::move(key), std::wstring(address.substr(equals + 1)));
      return true;
    }
    params.insert_or_assign(std::move(key),
                            std::wstring(address.substr(equals + 1, amp - equals - 1)));
    pos = amp + 1;
  }
}

std::wstring ParamText(const PageParams& params, std::wstring_view key) {
  const auto it = params.find(key);
  return it == params.end() ? std::wstring() : it->second;
}

int ParamInt(const PageParams& params, std::wstring_view key) {
  const auto it = params.find(key);
  return it == params.end() ? 0 : LeadingInteger(it->second);
}

int LeadingInteger(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && IsLeadingBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';

  // Accumulate the magnitude in a wider type and stop growing it once it is past every int,
  // so no digit count can overflow it.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - L'0');
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

const PageParams& OpenedParams(WPARAM wParam) {
  static const PageParams kNone;
  if (wParam == 0) return kNone;
  return *reinterpret_cast<const PageParams*>(wParam);
}
