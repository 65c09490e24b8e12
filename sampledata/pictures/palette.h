// Reducing a picture to an indexed one of at most 256 colours, as GIF files hold them. A picture
// with no more distinct colours than allowed keeps every colour exactly; otherwise the colours
// are split into boxes by median cut (the box with the widest spread of pixels is halved at the
// median of its widest channel) and each pixel takes the nearest box average. The result depends
// only on the pixels, so the same drawing always gives the same file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sampledata/pictures/rgb_image.h"

namespace pictures {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;  // 1 to 256 colours
  std::vector<std::uint8_t> indices;                 // one per pixel, row after row
};

// maxColours is clamped to 1..256. An empty picture gives an empty palette.
IndexedImage Quantize(const RgbImage& image, int maxColours = 256);

}  // namespace pictures
