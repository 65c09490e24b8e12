// Owners of drawing handles (platform/gdi.h): each acquires in its constructor and gives back
// in its destructor, so a drawing function releases everything on every path, in reverse order
// of acquisition: a selection is undone before the object is deleted, and the object before the
// device context it was drawn on is released.
#pragma once

#include "platform/gdi.h"
#include "platform/window.h"

namespace platform {

// A device context of a window for one drawing: between BeginPaint and EndPaint inside a paint
// request, else from GetDC until ReleaseDC.
class WindowDrawing {
 public:
  WindowDrawing(HWND window, bool fromPaintRequest)
      : window_(window),
        fromPaintRequest_(fromPaintRequest),
        dc_(fromPaintRequest ? BeginPaint(window, &paint_) : GetDC(window)) {}
  ~WindowDrawing() {
    if (fromPaintRequest_) {
      EndPaint(window_, &paint_);
    } else if (dc_ != nullptr) {
      ReleaseDC(window_, dc_);
    }
  }
  WindowDrawing(const WindowDrawing&) = delete;
  WindowDrawing& operator=(const WindowDrawing&) = delete;

  HDC dc() const { return dc_; }

 private:
  HWND window_;
  bool fromPaintRequest_;
  PAINTSTRUCT paint_;
  HDC dc_;
};

// A memory device context, deleted at the end of the scope.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  HDC dc() const { return dc_; }

 private:
  HDC dc_;
};

// A drawing object made for one drawing, deleted at the end of the scope.
template <typename Handle>
class OwnedObject {
 public:
  explicit OwnedObject(Handle object) : object_(object) {}
  ~OwnedObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  OwnedObject(const OwnedObject&) = delete;
  OwnedObject& operator=(const OwnedObject&) = delete;

  Handle get() const { return object_; }

 private:
  Handle object_;
};

// An object selected into a device context; the one it replaced is selected back at the end of
// the scope.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace platform
