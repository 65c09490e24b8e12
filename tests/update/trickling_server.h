// What the tests of slow transfers share: a response that trickles (two bytes every half
// second, four bytes a second, far below the low-speed limit) and a low-speed window shortened
// to two seconds for the object's life, so that a stall shows within a test's time.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "platform/http.h"
#include "testing/http_test_server.h"

inline constexpr std::chrono::seconds kShortLowSpeedWindow{2};

inline HttpTestResponse TricklingResponse(std::string body) {
  HttpTestResponse response;
  response.body = std::move(body);
  response.pieceSize = 2;
  response.pause = std::chrono::milliseconds(500);
  return response;
}

class ShortLowSpeedWindow {
 public:
  ShortLowSpeedWindow() {
    platform::HttpLimits limits;
    limits.lowSpeedSeconds = kShortLowSpeedWindow.count();
    platform::SetHttpLimits(limits);
  }
  ~ShortLowSpeedWindow() { platform::SetHttpLimits({}); }
  ShortLowSpeedWindow(const ShortLowSpeedWindow&) = delete;
  ShortLowSpeedWindow& operator=(const ShortLowSpeedWindow&) = delete;
};
