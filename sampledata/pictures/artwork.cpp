#include "sampledata/pictures/artwork.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "platform/file.h"

namespace pictures {
namespace {

// Banners are drawn in units of a 240 x 40 picture, scaled to the picture's size.
constexpr double kUnitWidth = 240;
constexpr double kUnitHeight = 40;

constexpr std::uint32_t kGrassLight = Rgb(46, 125, 50);
constexpr std::uint32_t kGrassDark = Rgb(39, 108, 43);
constexpr std::uint32_t kHeadAccent = Rgb(232, 184, 58);  // gold

// Pitch lines keep this share of their brightness across the title band.
constexpr double kFadedLines = 0.18;
// The title band's shadow: black at this opacity.
constexpr double kShadow = 0.30;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void SetColour(cairo_t* cr, std::uint32_t colour, double alpha = 1) {
  cairo_set_source_rgba(cr, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0,
                        alpha);
}

void Circle(cairo_t* cr, double x, double y, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
}

void Stripes(cairo_t* cr, double width, double height, double stripeWidth) {
  for (int i = 0; i * stripeWidth < width; ++i) {
    SetColour(cr, i % 2 == 0 ? kGrassLight : kGrassDark);
    cairo_rectangle(cr, i * stripeWidth, 0, stripeWidth, height);
    cairo_fill(cr);
  }
}

// A ball seen from above: white with shading, a dark pentagon in the middle and five around it,
// cut by the edge, with the seams of the white hexagons between them.
void Ball(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_pattern_t* shade =
      cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.35 * r, 0.1 * r, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(shade, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.80, 0.82, 0.84);
  Circle(cr, cx, cy, r);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  cairo_clip(cr);

  const auto at = [&](double distance, double angle) {
    return std::pair{cx + distance * r * std::cos(angle), cy + distance * r * std::sin(angle)};
  };
  const auto pentagon = [&](double distance, double towards, double radius, double turn) {
    const auto [x, y] = at(distance, towards);
    for (int k = 0; k < 5; ++k) {
      const double angle = turn + k * 2 * std::numbers::pi / 5;
      const double px = x + radius * r * std::cos(angle);
      const double py = y + radius * r * std::sin(angle);
      if (k == 0) {
        cairo_move_to(cr, px, py);
      } else {
        cairo_line_to(cr, px, py);
      }
    }
    cairo_close_path(cr);
  };
  const double up = -std::numbers::pi / 2;
  const double fifth = 2 * std::numbers::pi / 5;
  cairo_set_source_rgb(cr, 0.13, 0.13, 0.14);
  cairo_set_line_width(cr, 0.06 * r);
  for (int k = 0; k < 5; ++k) {
    // From each corner of the middle pentagon a seam runs out and forks towards the two
    // pentagons beside it; from each outer pentagon two seams run on to the edge.
    const double corner = up + k * fifth;
    const auto [fx, fy] = at(0.56, corner);
    for (const double side : {-1.0, 1.0}) {
      const auto [ox, oy] = at(0.84, corner + side * fifth / 2);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, fx, fy);
      cairo_line_to(cr, ox, oy);
      const auto [ex, ey] = at(1.1, corner + side * fifth / 2 + side * 0.3);
      cairo_move_to(cr, ox, oy);
      cairo_line_to(cr, ex, ey);
    }
  }
  cairo_stroke(cr);
  pentagon(0, 0, 0.3, up);
  for (int k = 0; k < 5; ++k) {
    const double towards = up + fifth / 2 + k * fifth;
    pentagon(0.84, towards, 0.24, towards + std::numbers::pi);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
  cairo_set_line_width(cr, 0.08 * r);
  Circle(cr, cx, cy, r);
  cairo_stroke(cr);
}

// The lines of a whole pitch squeezed into the banner, in units. Straight lines sit on half
// units, so that on the 240-pixel picture each is one sharp pixel wide.
void PitchLines(cairo_t* cr, std::uint32_t accent) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  const double left = 4.5;
  const double right = 235.5;
  const double top = 3.5;
  const double bottom = 34.5;
  const double middle = 19;
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_move_to(cr, 119.5, top);
  cairo_line_to(cr, 119.5, bottom);
  cairo_stroke(cr);
  Circle(cr, 119.5, middle, 10);
  cairo_stroke(cr);
  Circle(cr, 119.5, middle, 1);
  cairo_fill(cr);

  for (int side = 0; side < 2; ++side) {
    // x measured from this end's goal line, towards the middle.
    const auto x = [&](double fromGoalLine) {
      return side == 0 ? left + fromGoalLine : right - fromGoalLine;
    };
    cairo_move_to(cr, x(0), 9.5);
    cairo_line_to(cr, x(26), 9.5);
    cairo_line_to(cr, x(26), 28.5);
    cairo_line_to(cr, x(0), 28.5);
    cairo_move_to(cr, x(0), 14.5);
    cairo_line_to(cr, x(8), 14.5);
    cairo_line_to(cr, x(8), 23.5);
    cairo_line_to(cr, x(0), 23.5);
    cairo_stroke(cr);
    Circle(cr, x(17), middle, 0.9);
    cairo_fill(cr);
    // The arc of the penalty area: the part of the circle round the spot outside the area.
    cairo_save(cr);
    cairo_rectangle(cr, side == 0 ? x(26.5) : 0, 0, side == 0 ? kUnitWidth : x(26.5), kUnitHeight);
    cairo_clip(cr);
    Circle(cr, x(17), middle, 10);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The goal, its net in the accent colour.
    const double goalLeft = side == 0 ? 1.5 : right;
    cairo_rectangle(cr, goalLeft, 16.5, 3, 5);
    SetColour(cr, accent, 0.7);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
    // Corner arcs, each the quarter towards the inside of the pitch (y grows downwards).
    const double quarter = std::numbers::pi / 2;
    const double topStart = side == 0 ? 0 : quarter;
    const double bottomStart = side == 0 ? -quarter : -2 * quarter;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x(0), top, 2, topStart, topStart + quarter);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x(0), bottom, 2, bottomStart, bottomStart + quarter);
    cairo_stroke(cr);
  }
}

// Corner flags at the bottom corners, in the accent colour.
void Flags(cairo_t* cr, std::uint32_t accent) {
  for (const double x : {4.5, 235.5}) {
    const double direction = x < 120 ? 1 : -1;
    cairo_move_to(cr, x, 34.5);
    cairo_line_to(cr, x, 29);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x, 29);
    cairo_line_to(cr, x + direction * 4, 30.2);
    cairo_line_to(cr, x, 31.4);
    cairo_close_path(cr);
    SetColour(cr, accent);
    cairo_fill(cr);
  }
}

// Opacity of something bright at height y (units): faint across the title band, rising to full
// below it.
cairo_pattern_t* FadeTowardsTheTop(double bandBottom) {
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, kUnitHeight);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, kFadedLines);
  cairo_pattern_add_color_stop_rgba(fade, bandBottom / kUnitHeight, 0, 0, 0, kFadedLines);
  cairo_pattern_add_color_stop_rgba(fade, (bandBottom + 7) / kUnitHeight, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
  return fade;
}

void Shadow(cairo_t* cr, double bandBottom) {
  cairo_pattern_t* shadow = cairo_pattern_create_linear(0, 0, 0, kUnitHeight);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, kShadow);
  cairo_pattern_add_color_stop_rgba(shadow, bandBottom / kUnitHeight, 0, 0, 0, kShadow);
  cairo_pattern_add_color_stop_rgba(shadow, (bandBottom + 10) / kUnitHeight, 0, 0, 0, 0);
  cairo_set_source(cr, shadow);
  cairo_paint(cr);
  cairo_pattern_destroy(shadow);
}

RgbImage PixelsOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  RgbImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(row[x] & 0xFFFFFF);
  }
  return image;
}

void RoundedSquare(cairo_t* cr, double inset, double size, double radius) {
  const double a = inset;
  const double b = size - inset;
  const double half = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, b - radius, a + radius, radius, -half, 0);
  cairo_arc(cr, b - radius, b - radius, radius, 0, half);
  cairo_arc(cr, a + radius, b - radius, radius, half, 2 * half);
  cairo_arc(cr, a + radius, a + radius, radius, 2 * half, 3 * half);
  cairo_close_path(cr);
}

}  // namespace

std::vector<BannerPicture> BannerPictures() {
  struct Design {
    std::string stem;
    std::uint32_t accent;
  };
  const std::vector<Design> designs{
      {"head", kHeadAccent},
      {"head_league_1", Rgb(211, 38, 46)},   // red
      {"head_league_2", Rgb(30, 180, 200)},  // turquoise
      {"head_league_3", Rgb(52, 110, 220)},  // blue
      {"head_league_4", Rgb(150, 70, 200)},  // violet
      {"head_league_5", Rgb(235, 130, 30)},  // orange
      {"head_league_6", Rgb(40, 160, 80)},   // green
      {"head_league_7", Rgb(200, 50, 140)},  // magenta
  };
  std::vector<BannerPicture> pictures;
  for (const Design& design : designs) {
    pictures.push_back({design.stem + "_lo.gif", 240, 40, design.accent});
    pictures.push_back({design.stem + "_hi.gif", 480, 80, design.accent});
  }
  return pictures;
}

int TitleBandHeight(int height) {
  return height * 9 / 20;
}

RgbImage DrawBannerPicture(const BannerPicture& picture) {
  const Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  const Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  cairo_scale(cr, picture.width / kUnitWidth, picture.height / kUnitHeight);
  const double bandBottom = TitleBandHeight(picture.height) * kUnitHeight / picture.height;

  Stripes(cr, kUnitWidth, kUnitHeight, 20);
  // The lines, flags and ball are drawn together, then laid on the grass through the fade.
  cairo_push_group(cr);
  PitchLines(cr, picture.accent);
  Flags(cr, picture.accent);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  Circle(cr, 151.2, 29.6, 4.2);
  cairo_fill(cr);
  Ball(cr, 150, 28.4, 4.2);
  cairo_pop_group_to_source(cr);
  cairo_pattern_t* fade = FadeTowardsTheTop(bandBottom);
  cairo_mask(cr, fade);
  cairo_pattern_destroy(fade);
  Shadow(cr, bandBottom);

  // The accent band along the bottom edge, with a light edge on top.
  SetColour(cr, picture.accent);
  cairo_rectangle(cr, 0, 37, kUnitWidth, 3);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_rectangle(cr, 0, 37, kUnitWidth, 0.5);
  cairo_fill(cr);
  return PixelsOf(surface.get());
}

bool WriteIcon(const std::filesystem::path& path, int size) {
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  const Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  // Drawn on a 128-unit square.
  cairo_scale(cr, size / 128.0, size / 128.0);

  cairo_save(cr);
  RoundedSquare(cr, 4, 128, 22);
  cairo_clip(cr);
  Stripes(cr, 128, 128, 16);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, 15.5, 15.5, 97, 97);
  cairo_move_to(cr, 15.5, 64);
  cairo_line_to(cr, 112.5, 64);
  cairo_stroke(cr);
  Circle(cr, 64, 64, 33);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  Circle(cr, 67, 68, 24);
  cairo_fill(cr);
  Ball(cr, 64, 64, 24);
  cairo_restore(cr);

  RoundedSquare(cr, 6, 128, 20);
  SetColour(cr, kHeadAccent);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);

  cairo_surface_flush(surface.get());
  // Encoded in memory and then put in place whole, as every file the build makes.
  std::string png;
  const auto append = [](void* out, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS)
    return false;
  return platform::ReplaceFile(path.string(), png).Replaced();
}

}  // namespace pictures
