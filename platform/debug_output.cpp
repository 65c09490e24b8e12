#include "platform/debug_output.h"

#include <cstdio>
#include <string>

#include "platform/text.h"

void OutputDebugStringW(const wchar_t* text) {
  if (text == nullptr) return;
  const std::string bytes = platform::ToUtf8(text);
  // Standard error is unbuffered, but pieces written by several threads should not interleave
  // within one call, so the whole text goes out in one write under the stream's lock.
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}
