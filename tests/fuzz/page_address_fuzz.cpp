// Feeds arbitrary texts to the page address parser. The name must be the text before the
// first '?', and every pair must come from the rest of the address; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/page_address.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring address =
      platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  std::wstring name = L"stale";
  PageParams params;
  ParseAddress(address, name, params);
  const size_t question = address.find(L'?');
  if (name != address.substr(0, question)) std::abort();
  if (question == std::wstring::npos && !params.empty()) std::abort();
  for (const auto& [key, value] : params) {
    if (key.size() + value.size() + 1 > address.size()) std::abort();
    if (address.find(key + L"=" + value) == std::wstring::npos) std::abort();
    platform::LeadingInteger(value);
  }
  return 0;
}
