/*
 * Checks ParseServerAddress against one table that pairs an input text with the address it must
 * give, or with nothing. Each row goes through the parser once, and the whole result is compared,
 * host and port together. The accepted rows fix two rules: a text without a port gets port 80, and
 * the host comes back as written, with its letter case and IPv6 brackets kept.
 */
#include "platform/server_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text.h"

namespace {

struct Case {
  std::wstring text;
  std::optional<ServerAddress> expected;  // nullopt: no address
};

TEST(ServerAddressTest, ReadsHostsAddressesAndPortsAndRefusesAnythingElse) {
  // 63 characters is the longest label accepted; the table also tries 64, which must be refused.
  const std::wstring label63(63, L'a');
  // Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253. The row that
  // appends one more "b" has a last label of only 62, still within the label limit, so the total
  // of 254 alone must cause the refusal.
  const std::wstring name253 =
      label63 + L"." + label63 + L"." + label63 + L"." + std::wstring(61, L'b');  // 253 characters
  // Many rows sit in pairs around a limit, such as ports 65535 and 65536, so keep both sides when
  // editing. The port 99999999999 checks overflow: cut to its low 16 bits it would pass as 59391.
  const Case cases[] = {
      // Host names.
      {L"localhost", ServerAddress{L"localhost", 80}},
      {L"updates.example.org", ServerAddress{L"updates.example.org", 80}},
      {L"Up-Dates.Example9.ORG", ServerAddress{L"Up-Dates.Example9.ORG", 80}},
      {L"3com.example", ServerAddress{L"3com.example", 80}},
      {label63 + L".example", ServerAddress{label63 + L".example", 80}},
      {name253, ServerAddress{name253, 80}},
      {name253 + L"b", std::nullopt},
      {std::wstring(64, L'a') + L".example", std::nullopt},
      {L"-updates.example", std::nullopt},
      {L"updates-.example", std::nullopt},
      {L"updates..example", std::nullopt},
      {L".example", std::nullopt},
      {L"updates.example.", std::nullopt},
      {L"under_score.example", std::nullopt},
      {L"bücher.example", std::nullopt},
      {L"", std::nullopt},
      {L" localhost", std::nullopt},
      {L"localhost ", std::nullopt},
      {L"http://localhost", std::nullopt},
      {L"localhost/admin", std::nullopt},
      {L"user@localhost", std::nullopt},
      {L"a&b=c", std::nullopt},
      // IPv4 addresses, and names that only look like one.
      {L"127.0.0.1", ServerAddress{L"127.0.0.1", 80}},
      {L"0.0.0.0:1", ServerAddress{L"0.0.0.0", 1}},
      {L"255.255.255.255", ServerAddress{L"255.255.255.255", 80}},
      {L"256.1.1.1", std::nullopt},
      {L"1.2.3", std::nullopt},
      {L"1.2.3.4.5", std::nullopt},
      {L"01.2.3.4", std::nullopt},
      {L"1.2.3.-4", std::nullopt},
      {L"1234", std::nullopt},
      // Bracketed IPv6 addresses.
      {L"[::1]", ServerAddress{L"[::1]", 80}},
      {L"[::1]:8080", ServerAddress{L"[::1]", 8080}},
      {L"[2001:db8::7]", ServerAddress{L"[2001:db8::7]", 80}},
      {L"[::ffff:192.0.2.1]:443", ServerAddress{L"[::ffff:192.0.2.1]", 443}},
      {L"::1", std::nullopt},
      {L"[::1", std::nullopt},
      {L"[]", std::nullopt},
      {L"[1:2:3:4:5:6:7:8:9]", std::nullopt},
      {L"[fe80::1%eth0]", std::nullopt},
      {L"[localhost]", std::nullopt},
      // Ports.
      {L"localhost:1", ServerAddress{L"localhost", 1}},
      {L"localhost:65535", ServerAddress{L"localhost", 65535}},
      {L"updates.example:8080", ServerAddress{L"updates.example", 8080}},
      {L"localhost:0", std::nullopt},
      {L"localhost:65536", std::nullopt},
      {L"localhost:99999999999", std::nullopt},
      {L"localhost:", std::nullopt},
      {L":8080", std::nullopt},
      {L"localhost:+80", std::nullopt},
      {L"localhost:80 ", std::nullopt},
      {L"localhost:8o", std::nullopt},
      {L"localhost:80:81", std::nullopt},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ doesn't stop the loop, so one run reports every bad row; the text is
    // printed because rows have no names.
    EXPECT_EQ(ParseServerAddress(c.text), c.expected) << platform::ToUtf8(c.text);
  }
}

}  // namespace
