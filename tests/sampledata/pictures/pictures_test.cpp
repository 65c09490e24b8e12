// The pictures the build put into the program folder's images/: each banner the pages ask for
// decodes at the size of its resolution, white titles read over the top of every banner, each
// league has an accent of its own, the high-resolution banners show what the low ones show, the
// icon decodes, and the files are what the maker draws now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/banner_image.h"
#include "pages/league_banner.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/temp_folder.h"
#include "tests/sampledata/pictures/decoded_picture.h"

namespace sltest {
namespace {

using platform::WindowImage;

const std::filesystem::path kBuildFolder = SCORELANE_BUILD_FOLDER;

struct Banner {
  std::wstring path;
  bool high;
  int league;  // 0: the general head picture
};

// WCAG's relative luminance of a colour, and the contrast of white text on it.
double Luminance(COLORREF colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) +
         0.0722 * linear(GetBValue(colour));
}
double WhiteContrast(COLORREF colour) {
  return 1.05 / (Luminance(colour) + 0.05);
}

int ChannelDistance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

// The mean colour of a square block of pixels.
COLORREF BlockMean(const WindowImage& image, int left, int top, int size) {
  long sums[3] = {0, 0, 0};
  for (int y = top; y < top + size; ++y) {
    for (int x = left; x < left + size; ++x) {
      sums[0] += GetRValue(image.At(x, y));
      sums[1] += GetGValue(image.At(x, y));
      sums[2] += GetBValue(image.At(x, y));
    }
  }
  const long n = static_cast<long>(size) * size;
  return RGB(static_cast<BYTE>(sums[0] / n), static_cast<BYTE>(sums[1] / n),
             static_cast<BYTE>(sums[2] / n));
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The program's folder is the build folder, as for the program built there.
class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetExecutablePathForTesting(
        platform::FromUtf8((kBuildFolder / "scorelane").string()));
  }
  void TearDown() override {
    platform::SetExecutablePathForTesting(std::nullopt);
    for (HWND hwnd : windows_)
      DestroyWindow(hwnd);
  }

  // Every banner by the names the pages give it, on a narrow and on a wide window.
  std::vector<Banner> PageBanners() {
    std::vector<Banner> banners;
    for (const int clientWidth : {240, 480}) {
      const HWND hwnd = Window(clientWidth);
      const bool high = UsesHighResolutionPictures(hwnd);
      banners.push_back({ImagePath(high ? L"head_hi.gif" : L"head_lo.gif"), high, 0});
      for (int league = 1; league <= 4; ++league)
        banners.push_back({LeaguePicturePath(hwnd, league), high, league});
    }
    return banners;
  }

  static WindowImage Decoded(const Banner& banner) {
    std::optional<WindowImage> image = DecodedPicture(banner.path);
    if (!image) {
      ADD_FAILURE() << platform::ToUtf8(banner.path) << " does not decode";
      return {};
    }
    return *image;
  }

 private:
  HWND Window(int width) {
    DecodedPicture(L"");  // registers the window class
    const HWND hwnd = CreateWindowExW(0, L"SlPicturesTestWindow", L"", 0, 0, 0, width, 320, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }

  std::vector<HWND> windows_;
};

TEST_F(PicturesTest, EveryBannerThePagesLoadDecodesAtTheSizeOfItsResolution) {
  for (const Banner& banner : PageBanners()) {
    SCOPED_TRACE(platform::ToUtf8(banner.path));
    BannerImage holder;
    ASSERT_TRUE(holder.Load(banner.path));
    EXPECT_EQ(holder.Width(), banner.high ? 480 : 240);
    EXPECT_EQ(holder.Height(), banner.high ? 80 : 40);
  }
}

TEST_F(PicturesTest, WhiteTitlesReadOverTheTopOfEveryBanner) {
  // Titles start at the top in the default font, 13 pixels high: one line fills 17 rows.
  constexpr int kTitleRows = 17;
  constexpr double kReadable = 4.5;
  for (const Banner& banner : PageBanners()) {
    SCOPED_TRACE(platform::ToUtf8(banner.path));
    const WindowImage image = Decoded(banner);
    ASSERT_GE(image.height, kTitleRows);
    double worst = 21;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < kTitleRows; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const double contrast = WhiteContrast(image.At(x, y));
        if (contrast >= worst) continue;
        worst = contrast;
        worstX = x;
        worstY = y;
      }
    }
    EXPECT_GE(worst, kReadable) << "at " << worstX << ", " << worstY;
    // Below the title the pitch lines shine at full strength: the picture is not a dark slab.
    int bright = 0;
    for (int y = image.height / 2; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x)
        bright += Luminance(image.At(x, y)) > 0.7 ? 1 : 0;
    }
    EXPECT_GT(bright, image.width / 2);
  }
}

TEST_F(PicturesTest, EachLeagueHasAnAccentOfItsOwnAlongTheBottomEdge) {
  const std::vector<Banner> banners = PageBanners();
  for (const Banner& a : banners) {
    for (const Banner& b : banners) {
      if (a.high != b.high || a.league >= b.league) continue;
      SCOPED_TRACE(platform::ToUtf8(a.path) + " and " + platform::ToUtf8(b.path));
      const WindowImage first = Decoded(a);
      const WindowImage second = Decoded(b);
      ASSERT_EQ(first.width, second.width);
      const int x = first.width / 2;
      const int y = first.height - 1;
      EXPECT_GE(ChannelDistance(first.At(x, y), second.At(x, y)), 60);
      EXPECT_LE(ChannelDistance(first.At(x, first.height / 2), second.At(x, second.height / 2)), 12)
          << "the pitch is the same";
    }
  }
}

TEST_F(PicturesTest, HighResolutionBannersShowTheLowResolutionPictureInFinerDetail) {
  const std::vector<Banner> banners = PageBanners();
  for (const Banner& low : banners) {
    if (low.high) continue;
    const auto high = std::find_if(banners.begin(), banners.end(), [&](const Banner& b) {
      return b.high && b.league == low.league;
    });
    ASSERT_NE(high, banners.end());
    SCOPED_TRACE(platform::ToUtf8(high->path));
    const WindowImage small = Decoded(low);
    const WindowImage large = Decoded(*high);
    ASSERT_EQ(large.width, 2 * small.width);
    int worst = 0;
    for (int y = 0; y + 8 <= small.height; y += 8) {
      for (int x = 0; x + 8 <= small.width; x += 8)
        worst = std::max(
            worst, ChannelDistance(BlockMean(small, x, y, 8), BlockMean(large, 2 * x, 2 * y, 16)));
    }
    EXPECT_LE(worst, 24);
  }
}

TEST_F(PicturesTest, TheIconDecodesAtIconSizeWithTransparentCorners) {
  const auto icon = DecodedPicture(ImagePath(L"scorelane.png"));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 128);
  EXPECT_EQ(icon->height, 128);
  const COLORREF white = RGB(255, 255, 255);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {127, 0}, {0, 127}, {127, 127}})
    EXPECT_EQ(icon->At(x, y), white) << "corner " << x << ", " << y << " is transparent";
  EXPECT_LT(Luminance(icon->At(64, 64)), 0.1) << "the ball's middle patch";
  EXPECT_GT(ChannelDistance(icon->At(12, 64), white), 60) << "the pitch";
}

TEST(PicturesMakerTest, TheBuildsPicturesAreWhatTheMakerDrawsNow) {
  TempFolder folder;
  const std::string command =
      std::string(SCORELANE_PICTURES_MAKER) + " '" + (folder / "images").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "images")) {
    const std::filesystem::path built = kBuildFolder / "images" / entry.path().filename();
    SCOPED_TRACE(built.string());
    ++files;
    ASSERT_TRUE(std::filesystem::exists(built));
    EXPECT_TRUE(Bytes(entry.path()) == Bytes(built)) << "drawn again, the picture differs";
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace sltest
