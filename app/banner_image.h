// The banners across the top of some pages: a picture from the program folder's "images"
// folder with a title written over it in white. A BannerImage holds one decoded picture for the
// whole run; its width and height keep their last values when a later load fails (0 before the
// first successful load).
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/win_types.h"

class BannerImage {
 public:
  BannerImage() = default;
  ~BannerImage();
  BannerImage(const BannerImage&) = delete;
  BannerImage& operator=(const BannerImage&) = delete;

  // Drops the bitmap held and decodes the file. True when a bitmap was made; otherwise the
  // holder has no bitmap and its description keeps its previous values.
  bool Load(const std::wstring& path);

  HBITMAP Bitmap() const { return bitmap_; }
  bool HasBitmap() const { return bitmap_ != nullptr; }
  int Width() const { return description_.bmWidth; }
  int Height() const { return description_.bmHeight; }

  // Copies the banner of this picture with the title, for a client area width pixels wide, to
  // the top left of dc: the picture, the band that continues it and the title are composed once
  // and kept for the next drawing of the same title at the same width (pages are opened again
  // and again with the same banner). False, with nothing drawn, without a picture or when the
  // composed banner cannot be made.
  bool CopyBanner(HDC dc, int width, const std::wstring& title) const;

 private:
  // The banner last composed with this picture; dropped with the picture.
  struct Composed {
    HBITMAP bitmap = nullptr;  // owned
    int width = 0;             // of the client area it was composed for
    std::wstring title;
  };
  void DropComposed() const;

  HBITMAP bitmap_ = nullptr;
  BITMAP description_;  // of the last bitmap made
  mutable Composed composed_;
};

// The general holder, shared by the overview ("main") and the team graph: both show the general
// head picture, decoded once per run.
BannerImage& GeneralBanner();

// Decodes a picture file (GIF, or any format the decoder knows) into a new bitmap of its own
// size, or nullptr; a file unchanged since it was last decoded is copied from the process's
// image cache (platform/image_cache.h) instead.
HBITMAP LoadImageFile(const std::wstring& path);

// True when the window's client area is 480 pixels wide or more: the "_hi" pictures are used.
bool UsesHighResolutionPictures(HWND mainWindow);

// ProgramFolder() + "/images/" + fileName.
std::wstring ImagePath(std::wstring_view fileName);

// Draws the banner on the main window: the client area filled white (child windows are not
// painted over), the picture at (0, 0), and the title in white, each line centred, from the top
// of the picture's height, clipped to it. Inside a paint request (fromPaintRequest) it paints
// between BeginPaint and EndPaint, else on a window device context.
void PaintBanner(HWND mainWindow, const BannerImage& holder, const std::wstring& title,
                 bool fromPaintRequest);

// PaintBanner's drawing on a device context of the main window whose client rectangle is
// client, for pages that draw more after the banner in the same context.
void DrawBanner(HDC dc, const RECT& client, const BannerImage& holder, const std::wstring& title);
