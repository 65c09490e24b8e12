// The program's pictures, drawn: the banners across the top of the overview, league, table,
// games, my-team and team-graph pages, and the application icon. Banners are a mown pitch seen
// from above (green stripes, white lines, a ball) with an accent colour of their own along the
// bottom edge: gold for the general head picture, one colour per league. They carry no text;
// the program writes its title over the top of the picture in white, so the pitch lines fade out
// towards the top and a shadow darkens the title band. Each banner is six times as wide as high
// and drawn to its size, so the "_hi" pictures are the "_lo" ones at twice the resolution.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sampledata/pictures/rgb_image.h"

namespace pictures {

struct BannerPicture {
  std::string fileName;  // in the program's images folder
  int width = 0;
  int height = 0;
  std::uint32_t accent = 0;  // 0xRRGGBB
};

// Every banner the pages load: head_lo.gif and head_hi.gif, then head_league_N_lo.gif and
// head_league_N_hi.gif for the leagues of the sample: 1 to 4 and La Liga, Serie A and Ligue 1
// (5 to 7).
std::vector<BannerPicture> BannerPictures();

// The rows from the top of a banner of this height that titles are written over: darkened, so
// white text reads on every pixel of them.
int TitleBandHeight(int height);

// The banner at the picture's size.
RgbImage DrawBannerPicture(const BannerPicture& picture);

constexpr int kIconSize = 128;
constexpr const char* kIconFileName = "scorelane.png";

// The application icon: a ball on a striped pitch in a rounded square with transparent corners,
// size pixels square, written as PNG. False when the file cannot be written.
bool WriteIcon(const std::filesystem::path& path, int size = kIconSize);

}  // namespace pictures
