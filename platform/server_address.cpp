#include "platform/server_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t kMaxHostNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;
constexpr int kMaxPort = 65535;

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

bool IsLetterOrDigit(wchar_t c) {
  return IsDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool AllDigits(std::wstring_view text) {
  return !text.empty() && std::ranges::all_of(text, IsDigit);
}

// The decimal value of at most digits digits, or -1 when the text is none.
int SmallNumber(std::wstring_view text, std::size_t digits) {
  if (!AllDigits(text) || text.size() > digits) return -1;
  int value = 0;
  for (const wchar_t c : text)
    value = value * 10 + (c - L'0');
  return value;
}

bool IsLabel(std::wstring_view label) {
  if (label.empty() || label.size() > kMaxLabelLength) return false;
  if (label.front() == L'-' || label.back() == L'-') return false;
  return std::ranges::all_of(label, [](wchar_t c) { return IsLetterOrDigit(c) || c == L'-'; });
}

bool IsIpv4(std::wstring_view text) {
  int parts = 0;
  for (;;) {
    const std::size_t dot = text.find(L'.');
    const std::wstring_view part = text.substr(0, dot);
    const int value = SmallNumber(part, 3);
    // A leading zero is refused: some readers take such a part as octal.
    if (value < 0 || value > 255 || (part.size() > 1 && part.front() == L'0')) return false;
    ++parts;
    if (dot == std::wstring_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// A name whose last label is all digits would read as a number, not a name: only a whole IPv4
// address may look like that.
bool IsHostName(std::wstring_view text) {
  if (text.empty() || text.size() > kMaxHostNameLength) return false;
  std::wstring_view last;
  for (;;) {
    const std::size_t dot = text.find(L'.');
    last = text.substr(0, dot);
    if (!IsLabel(last)) return false;
    if (dot == std::wstring_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return !AllDigits(last);
}

// The brackets' content goes to the system's own reader of IPv6 addresses; a zone ("%eth0") is
// not taken.
bool IsBracketedIpv6(std::wstring_view text) {
  if (text.size() < 3 || text.front() != L'[' || text.back() != L']') return false;
  const std::wstring_view inner = text.substr(1, text.size() - 2);
  std::string narrow;
  for (const wchar_t c : inner) {
    if (!(IsLetterOrDigit(c) || c == L':' || c == L'.')) return false;
    narrow += static_cast<char>(c);
  }
  in6_addr address;
  return inet_pton(AF_INET6, narrow.c_str(), &address) == 1;
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(std::wstring_view text) {
  // The port's colon is the last one after any closing bracket.
  const std::size_t bracket = text.rfind(L']');
  const std::size_t colon = text.find(L':', bracket == std::wstring_view::npos ? 0 : bracket);
  ServerAddress address;
  std::wstring_view host = text.substr(0, colon);
  if (colon != std::wstring_view::npos) {
    address.port = SmallNumber(text.substr(colon + 1), 5);
    if (address.port < 1 || address.port > kMaxPort) return std::nullopt;
  }
  if (!IsHostName(host) && !IsIpv4(host) && !IsBracketedIpv6(host)) return std::nullopt;
  address.host = host;
  return address;
}
