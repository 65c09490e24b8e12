// What a test or benchmark looks for on a screenshot of the desktop program: its banner
// pictures (compared with the picture files it shows) and the colours of its documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "testing/x_screen.h"

namespace sltest {

// The client area of the big screen above the menu bar, and the bar.
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 536;
constexpr int kMenuBarHeight = 52;
// The background of the documents' heading rows.
constexpr std::uint32_t kHeaderRowColour = 0xC8CED3;

// A picture file's pixels (0xRRGGBB), transparency on white as the program draws it.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

Picture LoadPicture(const std::filesystem::path& file);

// The share of the banner's left edge (clear of the centred title) that shows the picture, for
// a window whose client area starts at window's origin.
double BannerMatch(const Screenshot& shot, const ScreenRect& window, const Picture& picture);

// Pixels of the documents' heading colour in the client area from top down.
int HeaderRowPixels(const Screenshot& shot, const ScreenRect& window, int top);

// The overview: the general banner, and the standings table's heading row below it.
bool ShowsOverview(const Screenshot& shot, const ScreenRect& window, const Picture& banner);

}  // namespace sltest
