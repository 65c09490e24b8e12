// The address of a server as a user writes it: "host" or "host:port". The host is a host name
// of letters, digits and hyphens in dot-separated labels (each 1 to 63 characters, neither
// beginning nor ending with a hyphen, 253 characters in all, the last label not all digits), an
// IPv4 address in four decimal parts of 0 to 255 without leading zeros, or an IPv6 address in
// brackets ("[::1]"). The port, after a colon, is a decimal number from 1 to 65535; without one
// the port is 80. Anything else (blanks, a scheme, a path, a user, an empty port, a trailing
// dot) is no address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ServerAddress {
  std::wstring host;  // as written; an IPv6 address keeps its brackets
  int port = 80;

  bool operator==(const ServerAddress&) const = default;
};

std::optional<ServerAddress> ParseServerAddress(std::wstring_view text);
