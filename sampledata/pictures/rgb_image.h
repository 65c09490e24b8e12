// A picture as plain pixels, the form in which the picture maker hands its drawings from the
// drawing code to the palette and the GIF encoder: row after row, each pixel 0x00RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

constexpr std::uint32_t Rgb(int red, int green, int blue) {
  return static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
}
constexpr int RedOf(std::uint32_t pixel) {
  return static_cast<int>((pixel >> 16) & 0xFF);
}
constexpr int GreenOf(std::uint32_t pixel) {
  return static_cast<int>((pixel >> 8) & 0xFF);
}
constexpr int BlueOf(std::uint32_t pixel) {
  return static_cast<int>(pixel & 0xFF);
}

}  // namespace pictures
