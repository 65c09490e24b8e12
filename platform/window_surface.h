// The backing surfaces of top-level windows: what their device contexts draw on, kept across
// paints, for a display to show and tests to read. A surface is made at the window's client size
// when the window's first device context is obtained, white at first; a resize keeps its
// top-left content and whitens what is new; it goes with the window. Child windows have none.
//
// Beside the pixels each surface keeps a record of the lines drawn through the window's most
// recently obtained device context, so that a test can check a drawing's geometry exactly.
#pragma once

#include <optional>
#include <vector>

#include "platform/gdi.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A copy of a window's backing surface.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row after row

  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The window's surface; empty (0 x 0) for a child window or one never drawn on.
WindowImage WindowPixels(HWND hwnd);
// One pixel of it; std::nullopt outside the surface.
std::optional<COLORREF> WindowPixel(HWND hwnd, int x, int y);

// A line drawn on a window: one LineTo (two points) or one whole Polyline, with its pen. Lines
// that draw nothing (a null pen, a polyline of fewer than two points) are not recorded.
struct DrawnLine {
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF colour = 0;
  std::vector<POINT> points;
};

// The lines drawn through the window's most recently obtained device context, in order.
std::vector<DrawnLine> DrawnLines(HWND hwnd);

// For the window core and the drawing calls.
//
// A new reference to the window's surface at this size (made or resized as needed), nullptr when
// no surface can be made; starts a new record of drawn lines and gives its number in record.
cairo_surface_t* AcquireWindowSurface(HWND hwnd, int width, int height, unsigned long& record);
// A new reference to the window's surface as it stands, nullptr when it has none. Unlike
// AcquireWindowSurface it neither makes nor resizes the surface and leaves the record of drawn
// lines alone: it is how a display copies the pixels to the screen.
cairo_surface_t* PeekWindowSurface(HWND hwnd);
// Resizes the surface if the window has one.
void ResizeWindowSurface(HWND hwnd, int width, int height);
void DropWindowSurface(HWND hwnd);
// Adds to the record if it is still the window's current one.
void RecordDrawnLine(HWND hwnd, unsigned long record, DrawnLine line);

}  // namespace platform
