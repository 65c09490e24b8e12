#include "app/page_address.h"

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
  return it == params.end() ? 0 : platform::LeadingInteger(it->second);
}

const PageParams& OpenedParams(WPARAM wParam) {
  static const PageParams kNone;
  if (wParam == 0) return kNone;
  return *reinterpret_cast<const PageParams*>(wParam);
}
