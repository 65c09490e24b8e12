#include "sampledata/pictures/palette.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace pictures {
namespace {

struct ColourCount {
  std::uint32_t colour;
  std::uint64_t count;
};

int Channel(std::uint32_t colour, int channel) {
  return static_cast<int>((colour >> (16 - 8 * channel)) & 0xFF);
}

// The distinct colours in ascending order with their pixel counts; the order makes the result
// independent of how a hash table happens to iterate.
std::vector<ColourCount> Histogram(const RgbImage& image) {
  std::map<std::uint32_t, std::uint64_t> counts;
  for (std::uint32_t pixel : image.pixels)
    ++counts[pixel & 0xFFFFFF];
  std::vector<ColourCount> colours;
  colours.reserve(counts.size());
  for (const auto& [colour, count] : counts)
    colours.push_back({colour, count});
  return colours;
}

struct Box {
  size_t begin;
  size_t end;  // a range of the colour list
  int widestChannel = 0;
  int spread = 0;  // of the widest channel
  std::uint64_t pixels = 0;
};

Box Measure(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
  Box box{begin, end};
  for (int channel = 0; channel < 3; ++channel) {
    int low = 255;
    int high = 0;
    for (size_t i = begin; i < end; ++i) {
      low = std::min(low, Channel(colours[i].colour, channel));
      high = std::max(high, Channel(colours[i].colour, channel));
    }
    if (high - low > box.spread) {
      box.spread = high - low;
      box.widestChannel = channel;
    }
  }
  for (size_t i = begin; i < end; ++i)
    box.pixels += colours[i].count;
  return box;
}

// Sorts the box's colours along its widest channel and cuts where half its pixels lie on
// either side; false for a box of one colour.
bool Split(std::vector<ColourCount>& colours, const Box& box, Box& first, Box& second) {
  if (box.end - box.begin < 2) return false;
  const int channel = box.widestChannel;
  std::stable_sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                   colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                   [channel](const ColourCount& a, const ColourCount& b) {
                     return Channel(a.colour, channel) < Channel(b.colour, channel);
                   });
  std::uint64_t seen = 0;
  size_t cut = box.begin + 1;
  for (size_t i = box.begin; i + 1 < box.end; ++i) {
    seen += colours[i].count;
    cut = i + 1;
    if (2 * seen >= box.pixels) break;
  }
  first = Measure(colours, box.begin, cut);
  second = Measure(colours, cut, box.end);
  return true;
}

std::array<std::uint8_t, 3> Average(const std::vector<ColourCount>& colours, const Box& box) {
  std::uint64_t sums[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    for (int channel = 0; channel < 3; ++channel)
      sums[channel] +=
          static_cast<std::uint64_t>(Channel(colours[i].colour, channel)) * colours[i].count;
  }
  std::array<std::uint8_t, 3> mean{};
  for (int channel = 0; channel < 3; ++channel)
    mean[static_cast<size_t>(channel)] =
        static_cast<std::uint8_t>((sums[channel] + box.pixels / 2) / box.pixels);
  return mean;
}

std::vector<std::array<std::uint8_t, 3>> MedianCut(std::vector<ColourCount> colours,
                                                   size_t maxColours) {
  std::vector<Box> boxes{Measure(colours, 0, colours.size())};
  while (boxes.size() < maxColours) {
    // The box whose pixels stand furthest apart gains most from being halved.
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return static_cast<double>(a.spread) * static_cast<double>(a.pixels) <
             static_cast<double>(b.spread) * static_cast<double>(b.pixels);
    });
    if (widest->spread == 0) break;
    Box first{0, 0};
    Box second{0, 0};
    if (!Split(colours, *widest, first, second)) break;
    *widest = first;
    boxes.push_back(second);
  }
  std::vector<std::array<std::uint8_t, 3>> palette;
  palette.reserve(boxes.size());
  for (const Box& box : boxes)
    palette.push_back(Average(colours, box));
  return palette;
}

std::uint8_t Nearest(const std::vector<std::array<std::uint8_t, 3>>& palette,
                     std::uint32_t colour) {
  int best = 0;
  int bestDistance = 3 * 256 * 256;
  for (size_t i = 0; i < palette.size(); ++i) {
    int distance = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int d = Channel(colour, channel) - palette[i][static_cast<size_t>(channel)];
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

IndexedImage Quantize(const RgbImage& image, int maxColours) {
  IndexedImage indexed;
  indexed.width = image.width;
  indexed.height = image.height;
  if (image.pixels.empty()) return indexed;
  const size_t limit = static_cast<size_t>(std::clamp(maxColours, 1, 256));
  std::vector<ColourCount> colours = Histogram(image);

  std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
  if (colours.size() <= limit) {
    for (const ColourCount& c : colours) {
      indexOf[c.colour] = static_cast<std::uint8_t>(indexed.palette.size());
      indexed.palette.push_back({static_cast<std::uint8_t>(Channel(c.colour, 0)),
                                 static_cast<std::uint8_t>(Channel(c.colour, 1)),
                                 static_cast<std::uint8_t>(Channel(c.colour, 2))});
    }
  } else {
    indexed.palette = MedianCut(colours, limit);
    for (const ColourCount& c : colours)
      indexOf[c.colour] = Nearest(indexed.palette, c.colour);
  }
  indexed.indices.reserve(image.pixels.size());
  for (std::uint32_t pixel : image.pixels)
    indexed.indices.push_back(indexOf.at(pixel & 0xFFFFFF));
  return indexed;
}

}  // namespace pictures
