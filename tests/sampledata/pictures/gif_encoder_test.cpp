// The GIF encoder and the palette: pictures written by them decode with the program's own
// decoder to the same pixels (exactly with up to 256 colours, closely with more), through code
// width changes and table clears; pictures that cannot be written give no bytes.
#include "sampledata/pictures/gif_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "sampledata/pictures/palette.h"
#include "testing/temp_folder.h"
#include "tests/sampledata/pictures/decoded_picture.h"

namespace sltest {
namespace {

using pictures::IndexedImage;
using pictures::RgbImage;

// Pixels are appended row by row, so (x, y) lands at y * width + x. The function is called once
// per pixel in that order, which matters when it draws random numbers.
RgbImage Picture(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  RgbImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(colour(x, y));
  }
  return image;
}

// Colour number n of a set of distinct, well spread colours.
std::uint32_t Distinct(int n) {
  // The last channel is n itself for 0 to 255, so 256 numbers give 256 different colours; 1 gives
  // (37, 118, 1). From 256 on the colours repeat.
  return pictures::Rgb((n * 37) & 0xFF, (n * 101 + 17) & 0xFF, n & 0xFF);
}

struct RoundTrip {
  const char* name;
  RgbImage picture;
  int tolerance;  // per channel; 0: exact
};

std::vector<RoundTrip> RoundTrips() {
  // A fixed seed gives the generator the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(20070519);
  std::uniform_int_distribution<int> anyOf256(0, 255);
  std::vector<int> noise(200 * 150);
  for (int& n : noise)
    n = anyOf256(random);
  std::uniform_int_distribution<int> anyOf5(0, 4);
  std::vector<int> fewNoise(61 * 37);
  for (int& n : fewNoise)
    n = anyOf5(random);
  // The lambdas capture the noise vectors by reference; this holds because Picture calls them
  // before the function returns. The gradient has 256 * 64 different colours and so must lose
  // some, hence its tolerance of 12 per channel.
  return {
      {"one pixel", Picture(1, 1, [](int, int) { return pictures::Rgb(12, 200, 77); }), 0},
      {"two colours, odd size",
       Picture(7, 5, [](int x, int y) { return (x + y) % 2 ? Distinct(1) : Distinct(2); }), 0},
      {"three colours: a table of four", Picture(9, 4, [](int x, int) { return Distinct(x % 3); }),
       0},
      {"five colours at random: a table of eight",
       Picture(61, 37, [&](int x, int y) { return Distinct(fewNoise[y * 61 + x]); }), 0},
      {"exactly 256 colours, each once",
       Picture(16, 16, [](int x, int y) { return Distinct(y * 16 + x); }), 0},
      {"256 colours at random: the table fills and is cleared many times",
       Picture(200, 150, [&](int x, int y) { return Distinct(noise[y * 200 + x]); }), 0},
      {"one colour over a large area: long strings",
       Picture(640, 400, [](int, int) { return pictures::Rgb(0, 0, 0); }), 0},
      {"white and black stripes, one row high",
       Picture(300, 7, [](int, int y) { return y % 2 ? 0xFFFFFFu : 0u; }), 0},
      {"a smooth gradient of 16384 colours is reduced to 256",
       Picture(256, 64, [](int x, int y) { return pictures::Rgb(x, y * 4, 255 - x / 2); }), 12},
  };
}

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RoundTrip& trip, std::ostream* out) {
  *out << trip.name;
}

class GifRoundTripTest : public ::testing::TestWithParam<RoundTrip> {
 protected:
  TempFolder folder_;
};

TEST_P(GifRoundTripTest, DecodesToThePixelsWritten) {
  const RgbImage& picture = GetParam().picture;
  const IndexedImage indexed = pictures::Quantize(picture);
  ASSERT_LE(indexed.palette.size(), 256u);
  ASSERT_TRUE(pictures::WriteGif(folder_ / "p.gif", indexed));

  const auto decoded = DecodedPicture(folder_.Wide("p.gif"));
  ASSERT_TRUE(decoded.has_value()) << "the decoder refused the file";
  // The sizes are asserted before the loops, which read both pictures at the same coordinates.
  ASSERT_EQ(decoded->width, picture.width);
  ASSERT_EQ(decoded->height, picture.height);
  int worst = 0;
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t want = picture.At(x, y);
      const COLORREF got = decoded->At(x, y);
      // COLORREF keeps red in its lowest byte, so the two values are compared channel by channel
      // through their own accessors. The largest of the three differences counts.
      const int difference = std::max({std::abs(pictures::RedOf(want) - GetRValue(got)),
                                       std::abs(pictures::GreenOf(want) - GetGValue(got)),
                                       std::abs(pictures::BlueOf(want) - GetBValue(got))});
      worst = std::max(worst, difference);
      // The count rises only when the tolerance is exceeded, since && stops before ++wrong
      // otherwise. The first three bad pixels are reported one by one, the rest only counted.
      if (difference > GetParam().tolerance && ++wrong <= 3)
        ADD_FAILURE() << "at " << x << ", " << y << ": off by " << difference;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels beyond the tolerance; the worst is off by " << worst;
}

// The case's name, each run of other characters than letters and digits made one underscore.
std::string CaseName(const ::testing::TestParamInfo<RoundTrip>& trip) {
  std::string name;
  bool gap = false;
  for (const char c : std::string(trip.param.name)) {
    // The cast is needed because isalnum is undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      gap = true;
      continue;
    }
    // The underscore is written only when another letter or digit follows, so none stands at the
    // start or the end: "two colours, odd size" becomes "two_colours_odd_size". GoogleTest needs
    // such names, and they must differ from each other.
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifRoundTripTest, ::testing::ValuesIn(RoundTrips()), CaseName);

TEST(GifEncoderTest, PicturesThatCannotBeWrittenGiveNoBytes) {
  IndexedImage good;
  good.width = 2;
  good.height = 2;
  good.palette = {{0, 0, 0}, {255, 255, 255}};
  good.indices = {0, 1, 1, 0};
  // The unspoiled picture must encode, or the refusals below would prove nothing.
  ASSERT_FALSE(pictures::EncodeGif(good).empty());

  struct Case {
    const char* name;
    std::function<void(IndexedImage&)> spoil;
  };
  // Each case breaks one rule and keeps the rest where it can: the height of 70000, above the
  // 16-bit limit of 65535, comes with 2 * 70000 indices so that their count still fits. Index 2 is
  // the first one beyond a palette of two.
  const std::vector<Case> cases{
      {"no width", [](IndexedImage& p) { p.width = 0, p.indices.clear(); }},
      {"too high for 16 bits",
       [](IndexedImage& p) { p.height = 70000, p.indices.assign(2 * 70000, 0); }},
      {"no palette", [](IndexedImage& p) { p.palette.clear(); }},
      {"257 colours", [](IndexedImage& p) { p.palette.resize(257); }},
      {"an index short", [](IndexedImage& p) { p.indices.pop_back(); }},
      {"an index beyond the palette", [](IndexedImage& p) { p.indices[3] = 2; }},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    // A fresh copy, so that faults do not add up from case to case.
    IndexedImage bad = good;
    c.spoil(bad);
    EXPECT_TRUE(pictures::EncodeGif(bad).empty()) << c.name;
    EXPECT_FALSE(pictures::WriteGif(folder / "bad.gif", bad)) << c.name;
  }
  // The picture is valid here; only the missing folder makes the write fail.
  EXPECT_FALSE(pictures::WriteGif(folder / "no-such-folder" / "p.gif", good));
}

TEST(PaletteTest, TooManyColoursAreSharedOutNearTheirPixelsWithinTheLimit) {
  // Four flat areas with a little noise in each: four colours must land near the four areas.
  const std::uint32_t areas[] = {pictures::Rgb(200, 30, 30), pictures::Rgb(30, 200, 30),
                                 pictures::Rgb(30, 30, 200), pictures::Rgb(230, 230, 230)};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(-6, 6);
  const RgbImage noisy = Picture(40, 40, [&](int x, int y) {
    // Each area is 20 by 20 pixels: (25, 5) takes area 1 and (5, 25) takes area 2.
    const std::uint32_t c = areas[(x / 20) + 2 * (y / 20)];
    // With a jitter of at most 6 the channels stay between 24 and 236, so none leaves the range of
    // a byte.
    return pictures::Rgb(pictures::RedOf(c) + jitter(random), pictures::GreenOf(c) + jitter(random),
                         pictures::BlueOf(c) + jitter(random));
  });
  const IndexedImage four = pictures::Quantize(noisy, 4);
  ASSERT_EQ(four.palette.size(), 4u);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const auto& colour = four.palette[four.indices[static_cast<size_t>(y * 40 + x)]];
      const std::uint32_t area = areas[(x / 20) + 2 * (y / 20)];
      // The bound equals the jitter: a colour averaged from the pixels of one area cannot be
      // further away, while one mixed from two areas would be.
      EXPECT_NEAR(colour[0], pictures::RedOf(area), 6) << x << ", " << y;
      EXPECT_NEAR(colour[1], pictures::GreenOf(area), 6) << x << ", " << y;
      EXPECT_NEAR(colour[2], pictures::BlueOf(area), 6) << x << ", " << y;
    }
  }

  // A limit of 0 is raised to 1, but a picture without pixels still gets an empty palette.
  const IndexedImage one = pictures::Quantize(noisy, 0);
  EXPECT_EQ(one.palette.size(), 1u) << "at least one colour";
  EXPECT_TRUE(pictures::Quantize(RgbImage{}).palette.empty());
}

}  // namespace
}  // namespace sltest
