/*
 * Turns a picture file into packed 0xRRGGBB pixels and judges from them what a window on a
 * screenshot shows. LoadPicture supplies the Picture that BannerMatch lays over the screenshot at
 * the window's origin, and ShowsOverview joins that share with the count from HeaderRowPixels.
 * Banner pixels may differ a little, heading pixels must match exactly.
 */
#include "testing/screen_pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>

namespace sltest {
namespace {

// Equal within what scaling and colour rounding on the way to the screen may change.
bool Close(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    // Each channel is judged alone: 0x64 against 0x70 differs by 12 and passes, 13 fails.
    if (std::abs(ca - cb) > 12) return false;
  }
  return true;
}

}  // namespace

Picture LoadPicture(const std::filesystem::path& file) {
  Picture picture;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  if (pixbuf == nullptr) return picture;
  picture.width = gdk_pixbuf_get_width(pixbuf);
  picture.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const guchar* p = data + y * stride + x * channels;
      std::uint32_t r = p[0];
      std::uint32_t g = p[1];
      std::uint32_t b = p[2];
      if (channels == 4 && p[3] < 128) r = g = b = 255;
      picture.pixels.push_back((r << 16) | (g << 8) | b);
    }
  }
  g_object_unref(pixbuf);
  return picture;
}

double BannerMatch(const Screenshot& shot, const ScreenRect& window, const Picture& picture) {
  // A picture that failed to load has height 0 and would lead to 0 / 0 below.
  if (picture.height == 0) return 0;
  int same = 0;
  int all = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < 8; ++x) {
      ++all;
      const int sx = window.x + x;
      const int sy = window.y + y;
      // Points past the right or bottom edge still count in all, so a window partly off the screen
      // scores lower.
      if (sx < shot.width && sy < shot.height && Close(shot.At(sx, sy), picture.At(x, y))) {
        ++same;
      }
    }
  }
  return static_cast<double>(same) / all;
}

int HeaderRowPixels(const Screenshot& shot, const ScreenRect& window, int top) {
  return shot.Count(window.x, window.y + top, window.x + kClientWidth, window.y + kClientHeight,
                    kHeaderRowColour);
}

bool ShowsOverview(const Screenshot& shot, const ScreenRect& window, const Picture& banner) {
  // For a banner 50 high, 400 points are compared and at least 361 must be close.
  return BannerMatch(shot, window, banner) > 0.9 &&
         HeaderRowPixels(shot, window, banner.height) > 200;
}

}  // namespace sltest
