// Inside the platform layer only: what a device context and the drawing objects are. The window
// core (platform/window.cpp) makes window device contexts; the drawing calls (platform/gdi.cpp)
// make memory ones and draw through both. Handles are the objects' addresses; a registry knows
// which are alive, so a stale handle is refused rather than followed.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/gdi.h"

// Base of every drawing object. The registry's lock guards `selections`.
struct GdiObject {
  enum class Kind { kBitmap, kPen, kBrush, kFont };

  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  const Kind kind;
  bool stock = false;
  int selections = 0;  // device contexts that have it selected
};

struct BitmapObject : GdiObject {
  // Takes over the reference to surface (a CAIRO_FORMAT_RGB24 image surface).
  explicit BitmapObject(cairo_surface_t* s);
  ~BitmapObject() override;

  cairo_surface_t* surface;
  int width;
  int height;
};

struct PenObject : GdiObject {
  PenObject(int s, int w, COLORREF c) : GdiObject(Kind::kPen), style(s), width(w), colour(c) {}
  int style;
  int width;
  COLORREF colour;
};

struct BrushObject : GdiObject {
  BrushObject(COLORREF c, bool h) : GdiObject(Kind::kBrush), colour(c), hollow(h) {}
  COLORREF colour;
  bool hollow;  // NULL_BRUSH: fills nothing
};

// Only the default font exists.
struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::kFont) {}
};

struct DeviceContext {
  // A window's context draws on the window's backing surface (none for the screen or a child
  // window); a memory context on its selected bitmap.
  // Takes over the reference to surface; record numbers the window's record of drawn lines.
  static std::unique_ptr<DeviceContext> ForWindow(HWND window, cairo_surface_t* surface,
                                                  unsigned long record, std::vector<RECT> excluded);
  static std::unique_ptr<DeviceContext> ForMemory();

  DeviceContext();
  ~DeviceContext();  // drops the surface reference and the selections
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // What drawing goes to; nullptr when there is nothing to draw on.
  cairo_surface_t* Target() const;

  HWND window = nullptr;
  bool memory = false;
  cairo_surface_t* windowSurface = nullptr;  // own reference
  unsigned long record = 0;
  std::vector<RECT> excluded;      // visible child windows, client coordinates
  BitmapObject* bitmap = nullptr;  // memory contexts only
  PenObject* pen = nullptr;
  BrushObject* brush = nullptr;
  FontObject* font = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position;
  int dashPhase = 0;  // pixels of the dash pattern used since the last MoveToEx
};

namespace platform {

// Makes a bitmap object of a decoded picture; takes over the reference to surface.
HBITMAP AdoptBitmapSurface(cairo_surface_t* surface);

// The live device contexts (window and memory ones alike).
HDC AddDeviceContext(std::unique_ptr<DeviceContext> dc);
// Removes and returns the context if it is a live one; for window contexts only when it is a
// context of hwnd (nullptr: of the screen).
std::unique_ptr<DeviceContext> TakeWindowDeviceContext(HWND hwnd, HDC hdc);
std::unique_ptr<DeviceContext> TakeMemoryDeviceContext(HDC hdc);
// The live context, or nullptr. Only the thread using the context calls this.
DeviceContext* FindDeviceContext(HDC hdc);

}  // namespace platform
