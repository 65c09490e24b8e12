#include "platform/window_surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/mutex.h"

namespace platform {
namespace {

struct SurfaceEntry {
  cairo_surface_t* surface = nullptr;  // the table's own reference
  unsigned long record = 0;
  std::vector<DrawnLine> lines;
};

struct SurfaceTable {
  platform::Mutex mutex;
  std::map<HWND, SurfaceEntry> entries SL_GUARDED_BY(mutex);
  unsigned long nextRecord SL_GUARDED_BY(mutex) = 1;
};

// Never destroyed: windows of threads that outlive main() may still be drawn on.
SurfaceTable& TheTable() {
  static SurfaceTable* table = new SurfaceTable;
  return *table;
}

using Lock = platform::MutexLock;

cairo_surface_t* NewWhiteSurface(int width, int height) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 0), std::max(height, 0));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// A white surface of the new size with the old one's top-left content; the old one stays as it
// is for device contexts still drawing on it.
cairo_surface_t* Resized(cairo_surface_t* old, int width, int height) {
  cairo_surface_t* surface = NewWhiteSurface(width, height);
  if (surface == nullptr) return nullptr;
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, old, 0, 0);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(old),
                  cairo_image_surface_get_height(old));
  cairo_fill(cr);
  cairo_destroy(cr);
  return surface;
}

bool HasSize(cairo_surface_t* surface, int width, int height) {
  return cairo_image_surface_get_width(surface) == std::max(width, 0) &&
         cairo_image_surface_get_height(surface) == std::max(height, 0);
}

// Brings the entry's surface to the size; false when no surface could be made.
bool FitLocked(SurfaceEntry& entry, int width, int height) {
  if (entry.surface != nullptr && HasSize(entry.surface, width, height)) return true;
  cairo_surface_t* surface = entry.surface == nullptr ? NewWhiteSurface(width, height)
                                                      : Resized(entry.surface, width, height);
  if (surface == nullptr) return false;
  if (entry.surface != nullptr) cairo_surface_destroy(entry.surface);
  entry.surface = surface;
  return true;
}

COLORREF FromPixel(std::uint32_t pixel) {
  return RGB(static_cast<BYTE>((pixel >> 16) & 0xFF), static_cast<BYTE>((pixel >> 8) & 0xFF),
             static_cast<BYTE>(pixel & 0xFF));
}

}  // namespace

WindowImage WindowPixels(HWND hwnd) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it == table.entries.end() || it->second.surface == nullptr) return {};
  cairo_surface_t* surface = it->second.surface;
  cairo_surface_flush(surface);
  WindowImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(FromPixel(row[x]));
  }
  return image;
}

std::optional<COLORREF> WindowPixel(HWND hwnd, int x, int y) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it == table.entries.end() || it->second.surface == nullptr) return std::nullopt;
  cairo_surface_t* surface = it->second.surface;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
      y >= cairo_image_surface_get_height(surface)) {
    return std::nullopt;
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto* row =
      reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
  return FromPixel(row[x]);
}

std::vector<DrawnLine> DrawnLines(HWND hwnd) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  return it == table.entries.end() ? std::vector<DrawnLine>{} : it->second.lines;
}

cairo_surface_t* AcquireWindowSurface(HWND hwnd, int width, int height, unsigned long& record) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  SurfaceEntry& entry = table.entries[hwnd];
  if (!FitLocked(entry, width, height)) return nullptr;
  entry.record = table.nextRecord++;
  entry.lines.clear();
  record = entry.record;
  return cairo_surface_reference(entry.surface);
}

cairo_surface_t* PeekWindowSurface(HWND hwnd) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it == table.entries.end() || it->second.surface == nullptr) return nullptr;
  return cairo_surface_reference(it->second.surface);
}

void ResizeWindowSurface(HWND hwnd, int width, int height) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it != table.entries.end()) FitLocked(it->second, width, height);
}

void DropWindowSurface(HWND hwnd) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it == table.entries.end()) return;
  if (it->second.surface != nullptr) cairo_surface_destroy(it->second.surface);
  table.entries.erase(it);
}

void RecordDrawnLine(HWND hwnd, unsigned long record, DrawnLine line) {
  SurfaceTable& table = TheTable();
  Lock lock(table.mutex);
  const auto it = table.entries.find(hwnd);
  if (it == table.entries.end() || it->second.record != record) return;
  it->second.lines.push_back(std::move(line));
}

}  // namespace platform
