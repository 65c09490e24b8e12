// Placeholder until the drawing layer lands: no picture decodes, painting only validates.
#include "app/banner_image.h"

#include "data/bootstrap.h"
#include "platform/window.h"

BannerImage::~BannerImage() = default;

bool BannerImage::Load(const std::wstring& path) {
  bitmap_ = LoadImageFile(path);
  return bitmap_ != nullptr;
}

BannerImage& GeneralBanner() {
  static BannerImage* holder = new BannerImage;
  return *holder;
}

HBITMAP LoadImageFile(const std::wstring& /*path*/) {
  return nullptr;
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

void PaintBanner(HWND mainWindow, const BannerImage& /*holder*/, const std::wstring& /*title*/,
                 bool fromPaintRequest) {
  if (fromPaintRequest) {
    PAINTSTRUCT paint;
    BeginPaint(mainWindow, &paint);
    EndPaint(mainWindow, &paint);
    return;
  }
  ReleaseDC(mainWindow, GetDC(mainWindow));
}
