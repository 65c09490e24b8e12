#include "sampledata/latin1_letters.h"

#include <iconv.h>
#include <locale.h>

#include <map>
#include <mutex>

#include "platform/text.h"

namespace {

// The transliteration of one character through iconv, under the C.UTF-8 locale for this thread
// only; '?' when the converter or the locale is missing.
std::wstring Transliterated(wchar_t c) {
  const locale_t fixed = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (fixed == static_cast<locale_t>(nullptr)) return L"?";
  const locale_t previous = uselocale(fixed);
  std::wstring result = L"?";
  const iconv_t converter = iconv_open("ISO-8859-1//TRANSLIT", "UTF-8");
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    std::string in = platform::ToUtf8(std::wstring(1, c));
    char out[32];
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char* outPointer = out;
    std::size_t outLeft = sizeof out;
    const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    if (converted != static_cast<std::size_t>(-1) && inLeft == 0 && outPointer != out)
      result =
          platform::FromLatin1(std::string_view(out, static_cast<std::size_t>(outPointer - out)));
    iconv_close(converter);
  }
  uselocale(previous);
  freelocale(fixed);
  return result;
}

// Each character is converted once per run: names repeat in every game.
std::wstring Cached(wchar_t c) {
  static std::mutex mutex;
  static std::map<wchar_t, std::wstring> known;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = known.find(c);
  if (found != known.end()) return found->second;
  return known.emplace(c, Transliterated(c)).first->second;
}

}  // namespace

std::wstring ToLatin1Letters(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) <= 0xFF) {
      out += c;
      continue;
    }
    out += Cached(c);
  }
  return out;
}
