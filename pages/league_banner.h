// The banner of the league, table and games pages: the league's picture with its name, and the
// viewer below it. Each page keeps its own, so each decodes a league's picture for itself.
#pragma once

#include <string>

#include "app/banner_image.h"
#include "platform/win_types.h"

// The league's banner picture in the program's images folder: the "_hi" one on a client area
// 480 pixels wide or more, else the "_lo" one.
std::wstring LeaguePicturePath(HWND mainWindow, int league);

class CLeagueBanner {
 public:
  // Brings the banner up to date for the league and shows it: the title is looked up again when
  // the league differs from the one shown before, the picture too, or at every opening when
  // reloadPicture. Paints the banner at once and returns the viewer created below it.
  HWND Open(HWND mainWindow, int league, bool reloadPicture);

  const BannerImage& Image() const { return image_; }
  const std::wstring& Text() const { return text_; }
  int League() const { return league_; }

 private:
  BannerImage image_;
  std::wstring text_;
  int league_ = 0;  // no league has been shown yet
};
