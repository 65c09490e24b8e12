#include "platform/image.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>

#include "platform/device_context.h"
#include "platform/text.h"

namespace platform {
namespace {

struct PixbufDeleter {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

// One channel of a pixel with coverage alpha (0..255) laid over white.
std::uint32_t OverWhite(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Copies the pixbuf's pixels (8-bit RGB or RGBA) into a new RGB24 surface.
cairo_surface_t* SurfaceOf(const GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != 0;
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < (alpha ? 4 : 3)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const guint8* from = gdk_pixbuf_read_pixels(pixbuf);
  const int fromStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* to = cairo_image_surface_get_data(surface);
  const int toStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const guint8* in = from + y * fromStride;
    auto* out = reinterpret_cast<std::uint32_t*>(to + y * toStride);
    for (int x = 0; x < width; ++x, in += channels) {
      const std::uint32_t a = alpha ? in[3] : 255;
      out[x] = 0xFF000000u | (OverWhite(in[0], a) << 16) | (OverWhite(in[1], a) << 8) |
               OverWhite(in[2], a);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

HBITMAP DecodeImageFile(const std::wstring& path) {
  GError* error = nullptr;
  const std::unique_ptr<GdkPixbuf, PixbufDeleter> pixbuf(
      gdk_pixbuf_new_from_file(ToUtf8(path).c_str(), &error));
  if (error != nullptr) g_error_free(error);
  if (pixbuf == nullptr) return nullptr;
  return AdoptBitmapSurface(SurfaceOf(pixbuf.get()));
}

}  // namespace platform
