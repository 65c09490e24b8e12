#include "app/banner_image.h"

#include <algorithm>

#include "data/bootstrap.h"
#include "platform/gdi_scope.h"
#include "platform/image_cache.h"
#include "platform/window.h"

BannerImage::~BannerImage() {
  DropComposed();
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void BannerImage::DropComposed() const {
  if (composed_.bitmap != nullptr) DeleteObject(composed_.bitmap);
  composed_ = {};
}

bool BannerImage::Load(const std::wstring& path) {
  DropComposed();
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = LoadImageFile(path);
  if (bitmap_ == nullptr) return false;
  GetObjectW(bitmap_, sizeof(description_), &description_);
  return true;
}

BannerImage& GeneralBanner() {
  // Never destroyed: it lives for the whole run.
  static BannerImage* holder = new BannerImage;
  return *holder;
}

HBITMAP LoadImageFile(const std::wstring& path) {
  // The league page loads its picture at every opening, and other pages show the same pictures:
  // each file is decoded once while it stays as it was.
  return platform::SharedImageCache().Load(path);
}

bool UsesHighResolutionPictures(HWND mainWindow) {
  RECT client;
  GetClientRect(mainWindow, &client);
  return client.right >= 480;
}

std::wstring ImagePath(std::wstring_view fileName) {
  std::wstring path = ProgramFolder();
  path += L"/images/";
  path += fileName;
  return path;
}

namespace {

// A window wider than the picture continues it in its own colours: the picture's last column,
// row by row, across the band to its right, so the title stays on the banner's ground. The
// band is drawn apart and doubled from column to column, a few copies rather than one a column.
void ExtendBanner(HDC dc, HDC picture, const RECT& client, const BannerImage& holder) {
  const int width = client.right - holder.Width();
  const int height = holder.Height();
  if (width <= 0 || height <= 0 || holder.Width() <= 0) return;
  const platform::MemoryDC band(dc);
  const platform::OwnedObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, width, height));
  if (band.dc() == nullptr || bitmap.get() == nullptr) return;
  const platform::Selection selected(band.dc(), bitmap.get());
  BitBlt(band.dc(), 0, 0, 1, height, picture, holder.Width() - 1, 0, SRCCOPY);
  for (int done = 1; done < width; done *= 2) {
    BitBlt(band.dc(), done, 0, std::min(done, width - done), height, band.dc(), 0, 0, SRCCOPY);
  }
  BitBlt(dc, holder.Width(), 0, width, height, band.dc(), 0, 0, SRCCOPY);
}

// The picture at the top left of dc, the band right of it across the client area and the title
// over both, in white, each line centred, clipped to the picture's height.
void ComposeBanner(HDC dc, const RECT& client, const BannerImage& holder,
                   const std::wstring& title) {
  if (holder.HasBitmap()) {
    const platform::MemoryDC memory(dc);
    const platform::Selection picture(memory.dc(), holder.Bitmap());
    BitBlt(dc, 0, 0, holder.Width(), holder.Height(), memory.dc(), 0, 0, SRCCOPY);
    ExtendBanner(dc, memory.dc(), client, holder);
  }
  RECT titleRect{0, 0, client.right, holder.Height()};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // Without DT_SINGLELINE the vertical centring does not apply: the title starts at the top.
  DrawTextW(dc, title.c_str(), -1, &titleRect, DT_CENTER | DT_VCENTER);
}

}  // namespace

bool BannerImage::CopyBanner(HDC dc, int width, const std::wstring& title) const {
  if (!HasBitmap() || Height() <= 0) return false;
  const int composedWidth = std::max(width, Width());
  const platform::MemoryDC memory(dc);
  if (memory.dc() == nullptr) return false;
  if (composed_.bitmap == nullptr || composed_.width != width || composed_.title != title) {
    DropComposed();
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, composedWidth, Height());
    if (bitmap == nullptr) return false;
    {
      const platform::Selection selected(memory.dc(), bitmap);
      ComposeBanner(memory.dc(), RECT{0, 0, width, Height()}, *this, title);
    }
    composed_ = {bitmap, width, title};
  }
  const platform::Selection selected(memory.dc(), composed_.bitmap);
  return BitBlt(dc, 0, 0, composedWidth, Height(), memory.dc(), 0, 0, SRCCOPY) != FALSE;
}

void DrawBanner(HDC dc, const RECT& client, const BannerImage& holder, const std::wstring& title) {
  // Child windows are cut out of the main window's drawing: a viewer is not painted over. A
  // copied banner covers every pixel of the client's width down to its height, so only what
  // lies below it is whitened first, and the rest when the banner cannot be copied.
  const int below = holder.HasBitmap() ? std::clamp(holder.Height(), 0, client.bottom) : 0;
  PatBlt(dc, 0, below, client.right, client.bottom - below, WHITENESS);
  if (holder.CopyBanner(dc, client.right, title)) return;
  PatBlt(dc, 0, 0, client.right, below, WHITENESS);
  // Without a bitmap (the last load failed) the area of the old size stays white.
  ComposeBanner(dc, client, holder, title);
}

void PaintBanner(HWND mainWindow, const BannerImage& holder, const std::wstring& title,
                 bool fromPaintRequest) {
  const platform::WindowDrawing drawing(mainWindow, fromPaintRequest);
  RECT client;
  GetClientRect(mainWindow, &client);
  DrawBanner(drawing.dc(), client, holder, title);
}
