// Banner pictures: decoding into a holder, what a failed load keeps, and the painting of the
// banner on the main window (white area, picture, title, child windows left alone).
#include "app/banner_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_surface.h"
#include "testing/gif_file.h"
#include "testing/pixels.h"
#include "testing/temp_folder.h"

namespace sltest {
namespace {

using platform::WindowImage;
using platform::WindowPixels;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Leaves every message to the default handling, so the test windows have no painting code of their
// own and the banner pixels read back come from the tests' calls.
LRESULT PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The palette holds one colour and the index function is left as GifPicture makes it. A caller can
// build on the result, as the striped picture below does with a second palette entry and its own
// index function.
GifPicture Solid(int width, int height, std::array<std::uint8_t, 3> colour) {
  GifPicture picture;
  picture.width = width;
  picture.height = height;
  picture.palette = {colour};
  return picture;
}

class BannerImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The local static keeps registration to once per process. Registering the same class name
    // again would fail, as when the suite is repeated in one run, so later calls reuse the first
    // result.
    static const bool registered = [] {
      WNDCLASSW windowClass;
      windowClass.lpfnWndProc = &PlainProcedure;
      windowClass.lpszClassName = L"SlBannerTestWindow";
      return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
  }

  // Child windows need no entry in windows_: DestroyWindow on a parent destroys its children too.
  void TearDown() override {
    for (HWND hwnd : windows_)
      DestroyWindow(hwnd);
  }

  // A hidden top-level window with this client size, destroyed after the test.
  HWND Window(int width, int height, DWORD style = 0) {
    const HWND hwnd = CreateWindowExW(0, L"SlBannerTestWindow", L"", style, 0, 0, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void. After a failure the test goes on with a null handle.
    EXPECT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }

  std::wstring Picture(const std::string& name, const GifPicture& picture) {
    EXPECT_TRUE(WriteBytes(folder_ / name, GifBytes(picture)));
    return folder_.Wide(name);
  }

  // Gives the window a known colour that is not white, so white found later must have been
  // painted. Drawing is clipped to the client area, so a width larger than the window's does no
  // harm.
  static void Blacken(HWND hwnd, int width, int height) {
    const HDC dc = GetDC(hwnd);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    ReleaseDC(hwnd, dc);
  }

  TempFolder folder_;
  std::vector<HWND> windows_;
};

TEST_F(BannerImageTest, LoadDecodesThePictureAtItsOwnSizeAndPaintingCopiesItToTheTopLeft) {
  GifPicture picture;
  picture.width = 6;
  picture.height = 3;
  picture.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  picture.index = [](int x, int y) { return (x + y) % 4; };
  // Index 3 is black in the palette but transparent, so the white area must show through it: the
  // pixel at 2, 1 has index (2 + 1) % 4 = 3 and is expected white, not black.
  picture.transparentIndex = 3;
  BannerImage holder;
  ASSERT_TRUE(holder.Load(Picture("p.gif", picture)));
  EXPECT_TRUE(holder.HasBitmap());
  EXPECT_EQ(holder.Width(), 6);
  EXPECT_EQ(holder.Height(), 3);

  const HWND hwnd = Window(20, 10);
  Blacken(hwnd, 20, 10);
  PaintBanner(hwnd, holder, L"", false);
  const WindowImage image = WindowPixels(hwnd);
  const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), kWhite};
  for (int y = 0; y < 10; ++y) {
    // For example, x = 12 in row 1 lies beyond the 6-pixel picture: it takes column 5, index (5 +
    // 1) % 4 = 2, so blue.
    for (int x = 0; x < 20; ++x) {
      // Right of the picture its last column goes on across the window.
      const COLORREF want = y < 3 ? expected[(std::min(x, 5) + y) % 4] : kWhite;
      EXPECT_EQ(image.At(x, y), want) << "at " << x << ", " << y;
    }
  }
}

TEST_F(BannerImageTest, AFailedLoadLeavesNoBitmapAndKeepsTheLastSize) {
  const std::string gif = GifBytes(Solid(30, 12, {0, 255, 0}));
  ASSERT_TRUE(WriteBytes(folder_ / "empty.gif", ""));
  ASSERT_TRUE(WriteBytes(folder_ / "text.gif", "not a picture at all"));
  // 20 bytes hold the GIF signature and screen descriptor (6 + 7 bytes) but end before any image
  // data, so the file starts as a valid GIF and fails later than the text file does.
  ASSERT_TRUE(WriteBytes(folder_ / "cut.gif", gif.substr(0, 20)));
  const std::vector<std::string> badFiles{"missing.gif", "empty.gif", "text.gif", "cut.gif"};
  const std::wstring good = Picture("good.gif", Solid(30, 12, {0, 255, 0}));
  const HWND hwnd = Window(40, 20);

  // Each bad file is tried on a holder that never had a picture and again after a good load, since
  // the size reported afterwards differs: 0 x 0 in the first case, 30 x 12 in the second.
  for (const std::string& bad : badFiles) {
    SCOPED_TRACE(bad);
    BannerImage holder;
    EXPECT_FALSE(holder.Load(folder_.Wide(bad)));
    EXPECT_FALSE(holder.HasBitmap());
    EXPECT_EQ(holder.Width(), 0) << "never held a picture";
    EXPECT_EQ(holder.Height(), 0);

    ASSERT_TRUE(holder.Load(good));
    // Remembered before the failing load, so that the old handle can be probed afterwards:
    // GetObjectW returns 0 for a handle that no longer names an object.
    const HBITMAP first = holder.Bitmap();
    EXPECT_FALSE(holder.Load(folder_.Wide(bad)));
    EXPECT_FALSE(holder.HasBitmap());
    EXPECT_EQ(holder.Width(), 30);
    EXPECT_EQ(holder.Height(), 12);
    BITMAP description;
    EXPECT_EQ(GetObjectW(first, sizeof(description), &description), 0)
        << "the earlier bitmap was deleted";

    Blacken(hwnd, 40, 20);
    PaintBanner(hwnd, holder, L"Premier", false);
    EXPECT_EQ(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).count, 0)
        << "without a picture the banner area stays white";
  }
}

TEST_F(BannerImageTest, PaintingWhitensTheClientAreaButNotItsChildWindows) {
  BannerImage holder;
  ASSERT_TRUE(holder.Load(Picture("green.gif", Solid(30, 10, {0, 255, 0}))));
  const HWND hwnd = Window(100, 60);
  Blacken(hwnd, 100, 60);
  // Created after the blackening and never drawn to, so the black expected in its rows is what the
  // painting left alone.
  ASSERT_NE(CreateWindowExW(0, L"SlBannerTestWindow", nullptr, WS_CHILD | WS_VISIBLE, 0, 20, 100,
                            40, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr),
            nullptr);

  PaintBanner(hwnd, holder, L"", false);
  const WindowImage image = WindowPixels(hwnd);
  // The picture and the band right of it, in the picture's colour.
  EXPECT_EQ(PixelsWhere(image, RECT{0, 0, 100, 10}, Is(kGreen)).count, 1000);
  EXPECT_EQ(PixelsWhere(image, RECT{0, 20, 100, 60}, Is(kBlack)).count, 100 * 40);
  // The total allows no other colour anywhere: 1000 green and 4000 black pixels leave the rows
  // from 10 to 19, between picture and child, all white.
  EXPECT_EQ(PixelsWhere(image, IsNot(kWhite)).count, 1000 + 100 * 40);
}

TEST_F(BannerImageTest, TheTitleIsWhiteCentredLineByLineFromTheTopOfThePicture) {
  BannerImage holder;
  // Black and as wide as the window, so bright pixels in its 40 rows can only be the title. The
  // count stops at row 40 because the white area below would be bright as well.
  ASSERT_TRUE(holder.Load(Picture("black.gif", Solid(240, 40, {0, 0, 0}))));
  const HWND hwnd = Window(240, 100);

  PaintBanner(hwnd, holder, L"Premier", false);
  PixelSet lit = PixelsWhere(WindowPixels(hwnd), RECT{0, 0, 240, 40}, Bright);
  ASSERT_FALSE(lit.Empty());
  EXPECT_LT(lit.top, 6) << "from the top, not centred in the picture's height";
  EXPECT_NEAR(lit.CentreX(), 120, 2);

  PaintBanner(hwnd, holder, L"Premier\nLeague", false);
  lit = PixelsWhere(WindowPixels(hwnd), RECT{0, 0, 240, 40}, Bright);
  EXPECT_EQ(lit.Bands().size(), 2u) << "one band per line";
  EXPECT_NEAR(lit.CentreX(), 120, 2);

  PaintBanner(hwnd, holder, std::wstring(60, L'W'), false);
  lit = PixelsWhere(WindowPixels(hwnd), RECT{0, 0, 240, 40}, Bright);
  EXPECT_LE(lit.left, 4) << "a title wider than the window is cut at both edges";
  EXPECT_GE(lit.right, 235);
}

// The banner is composed once and copied at later paintings: whatever was painted between, a
// painting shows what a holder painting it for the first time shows.
TEST_F(BannerImageTest, APaintingAgainShowsWhatTheFirstPaintingOfItsTitleAndWidthShows) {
  GifPicture picture = Solid(120, 30, {0, 0, 160});
  picture.palette.push_back({200, 0, 0});
  // Cells of 7 x 5 pixels alternate between the two colours. The last column, 119, changes colour
  // every five rows, so the band to its right differs by row too.
  picture.index = [](int x, int y) { return (x / 7 + y / 5) % 2; };
  const std::wstring path = Picture("striped.gif", picture);
  // The reference: a new holder has no earlier painting to copy from. It starts from the same
  // black window as the kept holder does.
  const auto fresh = [&](HWND hwnd, const std::wstring& title) {
    BannerImage holder;
    EXPECT_TRUE(holder.Load(path));
    Blacken(hwnd, 300, 80);
    PaintBanner(hwnd, holder, title, false);
    return WindowPixels(hwnd).pixels;
  };
  // One window is narrower than the 120-pixel picture and the other wider, so the picture is cut
  // in one and continued to the right in the other.
  const HWND narrow = Window(100, 80);
  const HWND wide = Window(300, 80);
  BannerImage kept;
  ASSERT_TRUE(kept.Load(path));
  struct Painting {
    HWND hwnd;
    std::wstring title;
  };
  // Neighbouring entries differ in the title or the window, never both, after a first pair that
  // repeats exactly. Later entries return to an earlier width and title, and the last has no
  // title.
  const std::vector<Painting> paintings = {{wide, L"Premier"},
                                           {wide, L"Premier"},
                                           {wide, L"Bundesliga"},
                                           {narrow, L"Bundesliga"},
                                           {wide, L"Bundesliga"},
                                           {wide, L"Premier"},
                                           {wide, L""}};
  for (const Painting& painting : paintings) {
    const std::vector<COLORREF> expected = fresh(painting.hwnd, painting.title);
    // The reference was painted in this same window, so without blackening it again a painting
    // that did nothing would pass.
    Blacken(painting.hwnd, 300, 80);
    PaintBanner(painting.hwnd, kept, painting.title, false);
    EXPECT_EQ(WindowPixels(painting.hwnd).pixels, expected)
        << platform::ToUtf8(painting.title) << (painting.hwnd == wide ? " wide" : " narrow");
  }
  // A new picture is composed anew.
  ASSERT_TRUE(kept.Load(Picture("green.gif", Solid(120, 30, {0, 255, 0}))));
  PaintBanner(wide, kept, L"Premier", false);
  // Title, width and picture size are as before, so only the new picture can make the difference.
  // This pixel was red in the striped one, (1 / 7 + 28 / 5) % 2 = 1, and it lies at the left edge
  // near the bottom, away from the centred title.
  EXPECT_EQ(platform::WindowPixel(wide, 1, 28), kGreen);
}

TEST_F(BannerImageTest, InAPaintRequestItPaintsBetweenBeginPaintAndEndPaint) {
  BannerImage holder;
  ASSERT_TRUE(holder.Load(Picture("green.gif", Solid(30, 10, {0, 255, 0}))));
  // Visible, unlike the other tests' windows, so that it has a paint request pending.
  const HWND hwnd = Window(100, 60, WS_VISIBLE);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a new window";

  // BeginPaint validates the window. WM_PAINT is reported as long as some area is invalid, and the
  // peek before only looked, so its absence afterwards comes from this call.
  PaintBanner(hwnd, holder, L"", true);
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "validated";
  EXPECT_EQ(platform::WindowPixel(hwnd, 0, 0), kGreen);
}

TEST_F(BannerImageTest, HighResolutionPicturesFromAClientWidthOf480) {
  struct Case {
    int width;
    bool high;
  };
  // 479 and 480 stand on either side of the limit.
  for (const Case c : {Case{240, false}, Case{479, false}, Case{480, true}, Case{640, true}}) {
    EXPECT_EQ(UsesHighResolutionPictures(Window(c.width, 300)), c.high) << c.width;
  }
  platform::SetExecutablePathForTesting(L"/opt/scorelane/scorelane");
  EXPECT_EQ(ImagePath(L"head_lo.gif"), L"/opt/scorelane/images/head_lo.gif");
  // The path is set for the whole process, so it is cleared for the tests that follow. The check
  // before it is an EXPECT, so this line is reached even when that fails.
  platform::SetExecutablePathForTesting(std::nullopt);
}

}  // namespace
}  // namespace sltest
