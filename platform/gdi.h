// Drawing: the handheld platform's graphics calls, with its names and values, drawn with cairo
// and pango. A device context draws on one target: a top-level window's backing surface (from
// GetDC or BeginPaint, platform/window.h) or, for a memory context, the bitmap selected into it.
//
// - A window's backing surface has the client size, starts white, keeps what was drawn across
//   paints, and keeps its top-left content when the window is resized. A window device context
//   never draws over the window's visible child windows: their rectangles at the time the
//   context was obtained are cut out of its clip. Child windows have no surface of their own
//   (their native peers show them), so drawing through a child's context does nothing.
// - Objects (bitmaps, pens, brushes, the font) are handles that stay valid until DeleteObject;
//   a stale or null handle makes every call fail quietly. An object cannot be deleted while it
//   is selected into a device context; stock objects are never deleted.
// - Lines follow the platform's rules: a 1-pixel pen sets whole pixels, LineTo draws up to but
//   not including its end point and moves the current position there; dash patterns run on
//   along a path and restart at MoveToEx.
// - DrawTextW breaks lines only at line ends (CR, LF, CR LF); without DT_SINGLELINE every line is
//   aligned on its own and the text starts at the top (DT_VCENTER and DT_BOTTOM apply only to a
//   single line). A '&' is a prefix character: it is dropped ("&&" gives one '&') unless
//   DT_NOPREFIX is given; the character after it is not underlined. Text is clipped to the
//   rectangle unless DT_NOCLIP. The default font is a sans-serif face 13 pixels high.
//
// Every call belongs to the thread that uses the device context; object handles may be shared.
// What was drawn on a window can be read back through platform/window_surface.h.
#pragma once

#include "platform/win_types.h"

using COLORREF = DWORD;
// Any drawing object handle: HBITMAP, HPEN, HBRUSH, HFONT.
using HGDIOBJ = void*;
struct PenObject;
using HPEN = PenObject*;
struct FontObject;
using HFONT = FontObject*;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
         (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) {
  return static_cast<BYTE>(colour & 0xFF);
}
constexpr BYTE GetGValue(COLORREF colour) {
  return static_cast<BYTE>((colour >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF colour) {
  return static_cast<BYTE>((colour >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A bitmap's description, as GetObjectW gives it.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;  // bytes per scan line
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;  // null: the bits are the device's, not the program's
};

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Device contexts. A memory context starts with a 1 x 1 stock bitmap selected, whatever hdc is
// (nullptr means the screen).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Objects. A compatible bitmap is a colour bitmap of the display's format (32 bits per pixel),
// black at first; a width or height below 1 gives nullptr. SelectObject returns the object of
// the same kind selected before, nullptr on failure; a memory context accepts a bitmap that is
// not selected elsewhere, window contexts accept none.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// A bitmap's BITMAP record into buffer (size bytes at least sizeof(BITMAP)); the bytes written,
// sizeof(BITMAP) for a null buffer, 0 for anything else.
int GetObjectW(HGDIOBJ object, int size, void* buffer);

// Fills and copies. Each returns FALSE when the context has nothing to draw on.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// Text. SetBkMode returns the previous mode (0 on failure), SetTextColor and SetBkColor the
// previous colour (CLR_INVALID on failure). DrawTextW takes count -1 for a NUL-terminated text
// and returns the height of the text (0 on failure); with DT_CALCRECT it draws nothing and sets
// the rectangle's right and bottom to fit the text.
int SetBkMode(HDC hdc, int mode);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
int DrawTextW(HDC hdc, const wchar_t* text, int count, RECT* rect, UINT format);

// Lines with the selected pen. Polyline needs two points at least.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
