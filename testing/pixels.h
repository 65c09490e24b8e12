// Reading what was drawn on a window, for tests: the pixels of a part of a window's surface
// that pass a test, with their bounding box and their rows.
#pragma once

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "platform/window_surface.h"

namespace sltest {

// The pixels found: how many, their bounding box (right and bottom inclusive), and each one.
struct PixelSet {
  int count = 0;
  int left = INT_MAX;
  int top = INT_MAX;
  int right = -1;
  int bottom = -1;
  std::set<std::pair<int, int>> points;  // (x, y)

  bool Empty() const { return count == 0; }
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
  // The rows that hold at least one pixel, top to bottom, as runs (first row, last row).
  std::vector<std::pair<int, int>> Bands() const {
    std::set<int> rows;
    for (const auto& p : points)
      rows.insert(p.second);
    std::vector<std::pair<int, int>> bands;
    for (int y : rows) {
      if (!bands.empty() && bands.back().second == y - 1) {
        bands.back().second = y;
      } else {
        bands.emplace_back(y, y);
      }
    }
    return bands;
  }
};

inline RECT WholeOf(const platform::WindowImage& image) {
  return RECT{0, 0, image.width, image.height};
}

template <typename Test>
PixelSet PixelsWhere(const platform::WindowImage& image, RECT area, Test test) {
  PixelSet found;
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, image.width);
  area.bottom = std::min<LONG>(area.bottom, image.height);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!test(image.At(x, y))) continue;
      ++found.count;
      found.left = std::min(found.left, x);
      found.top = std::min(found.top, y);
      found.right = std::max(found.right, x);
      found.bottom = std::max(found.bottom, y);
      found.points.emplace(x, y);
    }
  }
  return found;
}

template <typename Test>
PixelSet PixelsWhere(const platform::WindowImage& image, Test test) {
  return PixelsWhere(image, WholeOf(image), test);
}

// Exactly this colour.
inline auto Is(COLORREF colour) {
  return [colour](COLORREF pixel) { return pixel == colour; };
}
inline auto IsNot(COLORREF colour) {
  return [colour](COLORREF pixel) { return pixel != colour; };
}
// Mostly white: the body of white glyphs, not their faint edges.
inline bool Bright(COLORREF pixel) {
  return GetRValue(pixel) > 128 && GetGValue(pixel) > 128 && GetBValue(pixel) > 128;
}

}  // namespace sltest
