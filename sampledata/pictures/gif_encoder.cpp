#include "sampledata/pictures/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace pictures {
namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using GifWriter = std::unique_ptr<GifFileType, GifCloser>;

struct ColourMapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapFreer>;

constexpr int kColourResolution = 8;  // bits per channel of the palette's colours

bool Writable(const IndexedImage& image) {
  if (image.width < 1 || image.width > 0xFFFF || image.height < 1 || image.height > 0xFFFF)
    return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  if (image.indices.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return false;
  return std::all_of(image.indices.begin(), image.indices.end(),
                     [&](std::uint8_t index) { return index < image.palette.size(); });
}

// The palette padded with black to the next power of two (GIF needs at least two entries).
ColourMap ColourTable(const IndexedImage& image) {
  size_t entries = 2;
  while (entries < image.palette.size())
    entries *= 2;
  std::vector<GifColorType> colours(entries, GifColorType{0, 0, 0});
  for (size_t i = 0; i < image.palette.size(); ++i)
    colours[i] = GifColorType{image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  return ColourMap(GifMakeMapObject(static_cast<int>(entries), colours.data()));
}

// giflib's sink: appends what it writes to the string the file was opened with.
int AppendTo(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return count;
}

bool PutImage(GifFileType* gif, const IndexedImage& image, const ColorMapObject& table) {
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, image.width, image.height, kColourResolution, 0, &table) != GIF_OK)
    return false;
  if (EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) != GIF_OK)
    return false;
  // EGifPutLine masks the line it is given in place, so it gets a copy of the indices.
  std::vector<GifPixelType> indices(image.indices.begin(), image.indices.end());
  for (int y = 0; y < image.height; ++y) {
    GifPixelType* row = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    if (EGifPutLine(gif, row, image.width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

std::string EncodeGif(const IndexedImage& image) {
  if (!Writable(image)) return {};
  const ColourMap table = ColourTable(image);
  if (table == nullptr) return {};
  std::string out;
  GifWriter gif(EGifOpen(&out, AppendTo, nullptr));
  if (gif == nullptr || !PutImage(gif.get(), image, *table)) return {};
  // Closing writes the trailer, so its outcome is the file's.
  if (EGifCloseFile(gif.release(), nullptr) != GIF_OK) return {};
  return out;
}

bool WriteGif(const std::filesystem::path& path, const IndexedImage& image) {
  const std::string bytes = EncodeGif(image);
  if (bytes.empty()) return false;
  return platform::ReplaceFile(path.string(), bytes).Replaced();
}

}  // namespace pictures
