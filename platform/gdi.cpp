#include "platform/gdi.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/device_context.h"
#include "platform/mutex.h"
#include "platform/text.h"
#include "platform/window_surface.h"

BitmapObject::BitmapObject(cairo_surface_t* s)
    : GdiObject(Kind::kBitmap),
      surface(s),
      width(cairo_image_surface_get_width(s)),
      height(cairo_image_surface_get_height(s)) {}

BitmapObject::~BitmapObject() {
  cairo_surface_destroy(surface);
}

namespace {

using Lock = platform::MutexLock;

// The live objects and device contexts. Keys are the handles: an object's address as its own
// type, converted to void*, exactly as the caller holds it.
struct Registry {
  platform::Mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects SL_GUARDED_BY(mutex);
  std::unordered_map<HDC, std::unique_ptr<DeviceContext>> contexts SL_GUARDED_BY(mutex);
  std::unordered_map<int, GdiObject*> stock SL_GUARDED_BY(mutex);
  // What a new memory context holds.
  BitmapObject* defaultBitmap SL_GUARDED_BY(mutex) = nullptr;
};

template <typename T>
T* AddLocked(Registry& r, std::unique_ptr<T> object) SL_REQUIRES(r.mutex) {
  T* added = object.get();
  r.objects.emplace(static_cast<const void*>(added), std::move(object));
  return added;
}

template <typename T>
void AddStock(Registry& r, int index, std::unique_ptr<T> object) SL_REQUIRES(r.mutex) {
  object->stock = true;
  r.stock[index] = AddLocked(r, std::move(object));
}

cairo_surface_t* NewBitmapSurface(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

Registry* NewRegistry() {
  auto* r = new Registry;
  // No other thread sees the registry yet; the lock costs nothing and says what is guarded.
  Lock lock(r->mutex);
  AddStock(*r, WHITE_BRUSH, std::make_unique<BrushObject>(RGB(255, 255, 255), false));
  AddStock(*r, BLACK_BRUSH, std::make_unique<BrushObject>(RGB(0, 0, 0), false));
  AddStock(*r, NULL_BRUSH, std::make_unique<BrushObject>(RGB(0, 0, 0), true));
  AddStock(*r, WHITE_PEN, std::make_unique<PenObject>(PS_SOLID, 1, RGB(255, 255, 255)));
  AddStock(*r, BLACK_PEN, std::make_unique<PenObject>(PS_SOLID, 1, RGB(0, 0, 0)));
  AddStock(*r, NULL_PEN, std::make_unique<PenObject>(PS_NULL, 1, RGB(0, 0, 0)));
  AddStock(*r, SYSTEM_FONT, std::make_unique<FontObject>());
  auto bitmap = std::make_unique<BitmapObject>(NewBitmapSurface(1, 1));
  bitmap->stock = true;
  r->defaultBitmap = AddLocked(*r, std::move(bitmap));
  return r;
}

// Never destroyed: holders of bitmaps delete them at process exit.
Registry& TheRegistry() {
  static Registry* registry = NewRegistry();
  return *registry;
}

GdiObject* FindObjectLocked(Registry& r, const void* handle) SL_REQUIRES(r.mutex) {
  const auto it = r.objects.find(handle);
  return it == r.objects.end() ? nullptr : it->second.get();
}

// The handle of an object: its address as its own type.
HGDIOBJ HandleOf(GdiObject* object) {
  if (object == nullptr) return nullptr;
  switch (object->kind) {
    case GdiObject::Kind::kBitmap:
      return static_cast<BitmapObject*>(object);
    case GdiObject::Kind::kPen:
      return static_cast<PenObject*>(object);
    case GdiObject::Kind::kBrush:
      return static_cast<BrushObject*>(object);
    case GdiObject::Kind::kFont:
      return static_cast<FontObject*>(object);
  }
  return nullptr;
}

// Puts object into slot, moving the selection count; returns the previous object's handle.
template <typename T>
HGDIOBJ SwapLocked(T*& slot, T* object) {
  T* previous = slot;
  if (previous != nullptr) --previous->selections;
  slot = object;
  ++object->selections;
  return HandleOf(previous);
}

void SelectDefaults(DeviceContext& dc) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  SwapLocked(dc.pen, static_cast<PenObject*>(r.stock[BLACK_PEN]));
  SwapLocked(dc.brush, static_cast<BrushObject*>(r.stock[WHITE_BRUSH]));
  SwapLocked(dc.font, static_cast<FontObject*>(r.stock[SYSTEM_FONT]));
  if (dc.memory) SwapLocked(dc.bitmap, r.defaultBitmap);
}

// ---- Cairo helpers.

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

void SetColour(cairo_t* cr, COLORREF colour) {
  cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                       GetBValue(colour) / 255.0);
}

// A cairo context on the device context's target, clipped to what the context may draw on:
// the whole target less the child windows cut out of it. nullptr without a target.
Cairo ContextFor(const DeviceContext& dc) {
  cairo_surface_t* target = dc.Target();
  if (target == nullptr) return nullptr;
  Cairo cr(cairo_create(target));
  if (dc.excluded.empty()) return cr;
  const cairo_rectangle_int_t whole{0, 0, cairo_image_surface_get_width(target),
                                    cairo_image_surface_get_height(target)};
  cairo_region_t* region = cairo_region_create_rectangle(&whole);
  for (const RECT& r : dc.excluded) {
    const cairo_rectangle_int_t cut{r.left, r.top, r.right - r.left, r.bottom - r.top};
    cairo_region_subtract_rectangle(region, &cut);
  }
  for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
    cairo_rectangle_int_t part;
    cairo_region_get_rectangle(region, i, &part);
    cairo_rectangle(cr.get(), part.x, part.y, part.width, part.height);
  }
  cairo_region_destroy(region);
  cairo_clip(cr.get());
  return cr;
}

// ---- What is known to be white.
//
// A page's banner paint whitens the whole client area, though most of it was whitened by the
// paint before and not drawn on since (the viewer covered it). Each target keeps one rectangle
// known to hold white pixels (bytes 0xFF, as cairo writes white), and every call here that
// writes on a target keeps it true; a whitening writes only what lies outside it. Targets are
// written on only through these calls once they are made (window surfaces are made and resized
// as new surfaces), so a rectangle kept is never stale.

const cairo_user_data_key_t kKnownWhiteKey{};

constexpr COLORREF kWhite = RGB(255, 255, 255);

int Area(const cairo_rectangle_int_t& r) {
  return r.width <= 0 || r.height <= 0 ? 0 : r.width * r.height;
}

cairo_rectangle_int_t Intersection(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top};
}

cairo_rectangle_int_t WholeOf(cairo_surface_t* target) {
  return {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
}

cairo_rectangle_int_t* KnownWhiteSlot(cairo_surface_t* target) {
  void* data = cairo_surface_get_user_data(target, &kKnownWhiteKey);
  if (data != nullptr) return static_cast<cairo_rectangle_int_t*>(data);
  auto* slot = new cairo_rectangle_int_t{0, 0, 0, 0};
  const auto destroy = [](void* p) { delete static_cast<cairo_rectangle_int_t*>(p); };
  if (cairo_surface_set_user_data(target, &kKnownWhiteKey, slot, destroy) != CAIRO_STATUS_SUCCESS) {
    delete slot;
    return nullptr;
  }
  return slot;
}

cairo_rectangle_int_t KnownWhite(cairo_surface_t* target) {
  const void* data = cairo_surface_get_user_data(target, &kKnownWhiteKey);
  if (data == nullptr) return {0, 0, 0, 0};
  return Intersection(*static_cast<const cairo_rectangle_int_t*>(data), WholeOf(target));
}

// The drawing may have written anywhere within drawn: what stays known white is the largest
// of the parts of the rectangle that lie above, below, left or right of it.
void Drawn(cairo_surface_t* target, const cairo_rectangle_int_t& drawn) {
  void* data = cairo_surface_get_user_data(target, &kKnownWhiteKey);
  if (data == nullptr) return;
  auto& known = *static_cast<cairo_rectangle_int_t*>(data);
  const cairo_rectangle_int_t hit = Intersection(known, drawn);
  if (Area(hit) == 0) return;
  const int right = known.x + known.width;
  const int bottom = known.y + known.height;
  const cairo_rectangle_int_t parts[] = {
      {known.x, known.y, known.width, hit.y - known.y},
      {known.x, hit.y + hit.height, known.width, bottom - (hit.y + hit.height)},
      {known.x, known.y, hit.x - known.x, known.height},
      {hit.x + hit.width, known.y, right - (hit.x + hit.width), known.height},
  };
  cairo_rectangle_int_t kept{0, 0, 0, 0};
  for (const cairo_rectangle_int_t& part : parts) {
    if (Area(part) > Area(kept)) kept = part;
  }
  known = kept;
}

void DrawnAnywhere(cairo_surface_t* target) {
  Drawn(target, WholeOf(target));
}

// Writes white bytes straight into the target: what cairo's fill writes, at the speed of a
// memset. Only what is not known white yet and not cut out for a child window is written.
void Whiten(const DeviceContext& dc, cairo_surface_t* target, const cairo_rectangle_int_t& area) {
  cairo_region_t* region = cairo_region_create_rectangle(&area);
  for (const RECT& r : dc.excluded) {
    const cairo_rectangle_int_t cut{r.left, r.top, r.right - r.left, r.bottom - r.top};
    cairo_region_subtract_rectangle(region, &cut);
  }
  const cairo_rectangle_int_t known = KnownWhite(target);
  if (Area(known) > 0) cairo_region_subtract_rectangle(region, &known);
  const int count = cairo_region_num_rectangles(region);
  if (count > 0) {
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int i = 0; i < count && data != nullptr; ++i) {
      cairo_rectangle_int_t part;
      cairo_region_get_rectangle(region, i, &part);
      for (int row = part.y; row < part.y + part.height; ++row) {
        std::memset(data + static_cast<std::ptrdiff_t>(row) * stride + part.x * 4, 0xFF,
                    static_cast<size_t>(part.width) * 4);
      }
    }
    cairo_surface_mark_dirty(target);
  }
  cairo_region_destroy(region);
  // With nothing cut out, the whole area is white now.
  if (dc.excluded.empty() && Area(area) > Area(known)) {
    if (cairo_rectangle_int_t* slot = KnownWhiteSlot(target)) *slot = area;
  }
}

bool FillArea(const DeviceContext& dc, int x, int y, int width, int height, COLORREF colour) {
  cairo_surface_t* target = dc.Target();
  if (target == nullptr) return false;
  const cairo_rectangle_int_t area = Intersection({x, y, width, height}, WholeOf(target));
  if (cairo_image_surface_get_format(target) == CAIRO_FORMAT_RGB24 && colour == kWhite) {
    if (Area(area) > 0) Whiten(dc, target, area);
    return true;
  }
  const Cairo cr = ContextFor(dc);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  SetColour(cr.get(), colour);
  cairo_rectangle(cr.get(), x, y, width, height);
  cairo_fill(cr.get());
  Drawn(target, area);
  return true;
}

// ---- Lines.

// Writes single pixels of the target, within its clip.
class PixelWriter {
 public:
  explicit PixelWriter(const DeviceContext& dc) : dc_(dc), surface_(dc.Target()) {
    cairo_surface_flush(surface_);
    data_ = cairo_image_surface_get_data(surface_);
    width_ = cairo_image_surface_get_width(surface_);
    height_ = cairo_image_surface_get_height(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
  }
  ~PixelWriter() { cairo_surface_mark_dirty(surface_); }
  PixelWriter(const PixelWriter&) = delete;
  PixelWriter& operator=(const PixelWriter&) = delete;

  static std::uint32_t PixelOf(COLORREF colour) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
  }

  void Set(int x, int y, COLORREF colour) { SetPixel(x, y, PixelOf(colour)); }

  // The pixel's place in memory, for a writer without child windows cut out; nullptr when the
  // pixel is off the target or such a writer has none.
  std::uint32_t* PlainAddress(int x, int y) const {
    if (data_ == nullptr || !dc_.excluded.empty()) return nullptr;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return reinterpret_cast<std::uint32_t*>(data_ + y * stride_) + x;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The distance between rows, in pixels.
  int RowPixels() const { return stride_ / 4; }

  void SetPixel(int x, int y, std::uint32_t pixel) {
    if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    for (const RECT& r : dc_.excluded) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return;
    }
    reinterpret_cast<std::uint32_t*>(data_ + y * stride_)[x] = pixel;
  }

 private:
  const DeviceContext& dc_;
  cairo_surface_t* surface_;
  unsigned char* data_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

// Whether the pixel at this place of a pen's pattern is set: dashes of 18 pixels with gaps of
// 6, dots of 3 with gaps of 3.
bool PatternOn(int style, int phase) {
  switch (style) {
    case PS_DASH:
      return phase % 24 < 18;
    case PS_DOT:
      return phase % 6 < 3;
    default:
      return true;
  }
}

// A pen's pattern as runs: the first on pixels of every period are set.
struct Pattern {
  int period = 1;
  int on = 1;
};

Pattern PatternOf(int style) {
  switch (style) {
    case PS_DASH:
      return {24, 18};
    case PS_DOT:
      return {6, 3};
    default:
      return {};
  }
}

// A 1-pixel line along one axis, from a up to but not including b: the same pixels as the
// general step below, a few instructions each rather than many; graph grids are all such lines.
void StraightSegment(PixelWriter& writer, POINT a, POINT b, const PenObject& pen, int& phase) {
  const bool horizontal = a.y == b.y;
  const int steps = horizontal ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
  const int step = horizontal ? (a.x < b.x ? 1 : -1) : (a.y < b.y ? 1 : -1);
  const Pattern pattern = PatternOf(pen.style);
  const std::uint32_t pixel = PixelWriter::PixelOf(pen.colour);
  // The steps that lie on the target, when nothing is cut out: written without a check each.
  const int along = horizontal ? a.x : a.y;
  const int across = horizontal ? a.y : a.x;
  const int length = horizontal ? writer.Width() : writer.Height();
  const int first = std::clamp(step > 0 ? -along : along - length + 1, 0, steps);
  const int last = std::clamp(step > 0 ? length - along : along + 1, first, steps);
  const POINT start =
      horizontal ? POINT{a.x + step * first, across} : POINT{across, a.y + step * first};
  if (std::uint32_t* at = first < last ? writer.PlainAddress(start.x, start.y) : nullptr) {
    // Run by run of the pattern: a dash along a row is one fill, a solid line one run.
    const std::ptrdiff_t stride = horizontal ? step : step * writer.RowPixels();
    const bool solid = pattern.on == pattern.period;
    int place = solid ? 0 : (phase + first) % pattern.period;
    std::ptrdiff_t offset = 0;  // from at, of the step i
    for (int i = first; i < last;) {
      const bool on = place < pattern.on;
      const int run =
          solid ? last - i : std::min((on ? pattern.on : pattern.period) - place, last - i);
      if (on && stride == 1) {
        std::fill_n(at + offset, run, pixel);
      } else if (on && stride == -1) {
        std::fill_n(at + offset - (run - 1), run, pixel);
      } else if (on) {
        for (int k = 0; k < run; ++k)
          at[offset + k * stride] = pixel;
      }
      offset += stride * run;
      i += run;
      place += run;
      if (place == pattern.period) place = 0;
    }
    phase += steps;
    return;
  }
  int place = phase % pattern.period;
  int x = a.x;
  int y = a.y;
  for (int i = 0; i < steps; ++i) {
    if (place < pattern.on) writer.SetPixel(x, y, pixel);
    if (++place == pattern.period) place = 0;
    if (horizontal) {
      x += step;
    } else {
      y += step;
    }
  }
  phase += steps;
}

// A 1-pixel line from a up to but not including b.
void ThinSegment(PixelWriter& writer, POINT a, POINT b, const PenObject& pen, int& phase) {
  if (a.x == b.x || a.y == b.y) {
    StraightSegment(writer, a, b, pen, phase);
    return;
  }
  const int dx = std::abs(b.x - a.x);
  const int dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x;
  int y = a.y;
  while (x != b.x || y != b.y) {
    if (PatternOn(pen.style, phase)) writer.Set(x, y, pen.colour);
    ++phase;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Draws the path with the context's pen and records it; phase carries the dash pattern.
void DrawPath(DeviceContext& dc, std::span<const POINT> points, int& phase) {
  const PenObject& pen = *dc.pen;
  if (pen.style == PS_NULL || points.size() < 2) return;
  {
    const auto [minX, maxX] = std::ranges::minmax(points, {}, &POINT::x);
    const auto [minY, maxY] = std::ranges::minmax(points, {}, &POINT::y);
    // A wide pen's round ends reach half its width past the points, and a pixel further.
    const int reach = pen.width + 1;
    Drawn(dc.Target(), {minX.x - reach, minY.y - reach, maxX.x - minX.x + 2 * reach + 1,
                        maxY.y - minY.y + 2 * reach + 1});
  }
  if (pen.width <= 1) {
    PixelWriter writer(dc);
    for (size_t i = 1; i < points.size(); ++i)
      ThinSegment(writer, points[i - 1], points[i], pen, phase);
  } else if (const Cairo cr = ContextFor(dc)) {
    SetColour(cr.get(), pen.colour);
    cairo_set_line_width(cr.get(), pen.width);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr.get(), points[0].x + 0.5, points[0].y + 0.5);
    for (size_t i = 1; i < points.size(); ++i)
      cairo_line_to(cr.get(), points[i].x + 0.5, points[i].y + 0.5);
    cairo_stroke(cr.get());
  }
  if (dc.window != nullptr && dc.windowSurface != nullptr) {
    platform::RecordDrawnLine(
        dc.window, dc.record,
        platform::DrawnLine{pen.style, pen.width, pen.colour,
                            std::vector<POINT>(points.begin(), points.end())});
  }
}

// ---- Text.

const PangoFontDescription* DefaultFont() {
  static PangoFontDescription* font = [] {
    PangoFontDescription* description = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(description, 13 * PANGO_SCALE);
    return description;
  }();
  return font;
}

std::wstring WithoutPrefixes(std::wstring_view text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      shown += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == L'&') {
      shown += L'&';
      ++i;
    }
  }
  return shown;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c != L'\r' && c != L'\n') {
      lines.back() += c;
      continue;
    }
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    lines.emplace_back();
  }
  return lines;
}

std::wstring OnOneLine(std::wstring text) {
  std::ranges::replace(text, L'\r', L' ');
  std::ranges::replace(text, L'\n', L' ');
  return text;
}

struct TextLine {
  PangoLayout* layout = nullptr;  // owned by the layouts kept
  int width = 0;
  int height = 0;
};

// Lines laid out once per text: a banner's title is drawn at every paint of its page, and
// laying a line out (font lookup, shaping) costs more than drawing it. All share one pango
// context, set up once for an image surface drawn on untransformed, as every target here is:
// bringing it in step with each cairo context would count as a change and lay every line out
// anew. Pango is not for two threads at once: the kept lines are used under the lock.
class KeptLayouts {
 public:
  static KeptLayouts& Instance() {
    // Never destroyed: drawing may happen on other threads at exit.
    static KeptLayouts* kept = new KeptLayouts;
    return *kept;
  }

  platform::Mutex& Mutex() SL_RETURN_CAPABILITY(mutex_) { return mutex_; }

  // Within Mutex(): the line for text. Valid until the next Forget().
  TextLine LineFor(const std::wstring& text) SL_REQUIRES(mutex_) {
    auto it = layouts_.find(text);
    if (it == layouts_.end()) {
      Layout layout(pango_layout_new(context_));
      pango_layout_set_font_description(layout.get(), DefaultFont());
      const std::string utf8 = platform::ToUtf8(text);
      pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
      it = layouts_.emplace(text, std::move(layout)).first;
    }
    TextLine line;
    line.layout = it->second.get();
    PangoRectangle logical;
    pango_layout_get_pixel_extents(line.layout, nullptr, &logical);
    line.width = logical.width;
    line.height = logical.height;
    return line;
  }

  // Within Mutex(), before a drawing takes its lines: keeps the number of kept lines bounded.
  void Forget() SL_REQUIRES(mutex_) {
    if (layouts_.size() > kMostKept) layouts_.clear();
  }

 private:
  static constexpr std::size_t kMostKept = 256;

  KeptLayouts() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    const Surface scratch(NewBitmapSurface(1, 1));
    const Cairo cr(cairo_create(scratch.get()));
    pango_cairo_update_context(cr.get(), context_);
  }

  platform::Mutex mutex_;
  PangoContext* context_;
  std::unordered_map<std::wstring, Layout> layouts_ SL_GUARDED_BY(mutex_);
};

int AlignedX(const RECT& rect, int width, UINT format) {
  if ((format & DT_CENTER) != 0) return rect.left + (rect.right - rect.left - width) / 2;
  if ((format & DT_RIGHT) != 0) return rect.right - width;
  return rect.left;
}

int FirstLineY(const RECT& rect, int height, UINT format) {
  if ((format & DT_SINGLELINE) == 0) return rect.top;
  if ((format & DT_VCENTER) != 0) return rect.top + (rect.bottom - rect.top - height) / 2;
  if ((format & DT_BOTTOM) != 0) return rect.bottom - height;
  return rect.top;
}

}  // namespace

// ---- Device contexts.

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext() {
  {
    Registry& r = TheRegistry();
    Lock lock(r.mutex);
    if (bitmap != nullptr) --bitmap->selections;
    if (pen != nullptr) --pen->selections;
    if (brush != nullptr) --brush->selections;
    if (font != nullptr) --font->selections;
  }
  if (windowSurface != nullptr) cairo_surface_destroy(windowSurface);
}

std::unique_ptr<DeviceContext> DeviceContext::ForWindow(HWND window, cairo_surface_t* surface,
                                                        unsigned long record,
                                                        std::vector<RECT> excluded) {
  auto dc = std::make_unique<DeviceContext>();
  dc->window = window;
  dc->windowSurface = surface;
  dc->record = record;
  dc->excluded = std::move(excluded);
  SelectDefaults(*dc);
  return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::ForMemory() {
  auto dc = std::make_unique<DeviceContext>();
  dc->memory = true;
  SelectDefaults(*dc);
  return dc;
}

cairo_surface_t* DeviceContext::Target() const {
  if (memory) return bitmap != nullptr ? bitmap->surface : nullptr;
  return windowSurface;
}

namespace platform {

HBITMAP AdoptBitmapSurface(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  return AddLocked(r, std::make_unique<BitmapObject>(surface));
}

HDC AddDeviceContext(std::unique_ptr<DeviceContext> dc) {
  const HDC handle = dc.get();
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  r.contexts.emplace(handle, std::move(dc));
  return handle;
}

std::unique_ptr<DeviceContext> TakeWindowDeviceContext(HWND hwnd, HDC hdc) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  const auto it = r.contexts.find(hdc);
  if (it == r.contexts.end() || it->second->memory || it->second->window != hwnd) return nullptr;
  std::unique_ptr<DeviceContext> dc = std::move(it->second);
  r.contexts.erase(it);
  return dc;
}

std::unique_ptr<DeviceContext> TakeMemoryDeviceContext(HDC hdc) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  const auto it = r.contexts.find(hdc);
  if (it == r.contexts.end() || !it->second->memory) return nullptr;
  std::unique_ptr<DeviceContext> dc = std::move(it->second);
  r.contexts.erase(it);
  return dc;
}

DeviceContext* FindDeviceContext(HDC hdc) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  const auto it = r.contexts.find(hdc);
  return it == r.contexts.end() ? nullptr : it->second.get();
}

}  // namespace platform

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && platform::FindDeviceContext(hdc) == nullptr) return nullptr;
  return platform::AddDeviceContext(DeviceContext::ForMemory());
}

BOOL DeleteDC(HDC hdc) {
  // The context's destructor drops its selections: the bitmap it held can be deleted now.
  return platform::TakeMemoryDeviceContext(hdc) != nullptr ? TRUE : FALSE;
}

// ---- Objects.

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (platform::FindDeviceContext(hdc) == nullptr || width < 1 || height < 1) return nullptr;
  return platform::AdoptBitmapSurface(NewBitmapSurface(width, height));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return nullptr;
  // Width 0 means one pixel; patterns exist only for 1-pixel pens, wider ones are solid.
  const int penWidth = std::max(width, 1);
  const int penStyle = penWidth > 1 && style != PS_NULL ? PS_SOLID : style;
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  return AddLocked(r, std::make_unique<PenObject>(penStyle, penWidth, colour));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  return AddLocked(r, std::make_unique<BrushObject>(colour, false));
}

HGDIOBJ GetStockObject(int object) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  const auto it = r.stock.find(object);
  return it == r.stock.end() ? nullptr : HandleOf(it->second);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return nullptr;
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  GdiObject* found = FindObjectLocked(r, object);
  if (found == nullptr) return nullptr;
  switch (found->kind) {
    case GdiObject::Kind::kBitmap: {
      auto* bitmap = static_cast<BitmapObject*>(found);
      if (!dc->memory) return nullptr;
      // A bitmap can be in one memory context at a time; the 1 x 1 stock one is in all.
      if (!bitmap->stock && bitmap->selections > 0 && dc->bitmap != bitmap) return nullptr;
      return SwapLocked(dc->bitmap, bitmap);
    }
    case GdiObject::Kind::kPen:
      return SwapLocked(dc->pen, static_cast<PenObject*>(found));
    case GdiObject::Kind::kBrush:
      return SwapLocked(dc->brush, static_cast<BrushObject*>(found));
    case GdiObject::Kind::kFont:
      return SwapLocked(dc->font, static_cast<FontObject*>(found));
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  Registry& r = TheRegistry();
  std::unique_ptr<GdiObject> deleted;
  Lock lock(r.mutex);
  const auto it = r.objects.find(object);
  if (it == r.objects.end()) return FALSE;
  if (it->second->stock) return TRUE;
  if (it->second->selections > 0) return FALSE;
  deleted = std::move(it->second);
  r.objects.erase(it);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  Registry& r = TheRegistry();
  Lock lock(r.mutex);
  GdiObject* found = FindObjectLocked(r, object);
  if (found == nullptr || found->kind != GdiObject::Kind::kBitmap) return 0;
  constexpr int kSize = static_cast<int>(sizeof(BITMAP));
  if (buffer == nullptr) return kSize;
  if (size < kSize) return 0;
  const auto* bitmap = static_cast<BitmapObject*>(found);
  BITMAP description;
  description.bmType = 0;
  description.bmWidth = bitmap->width;
  description.bmHeight = bitmap->height;
  description.bmWidthBytes = bitmap->width * 4;
  description.bmPlanes = 1;
  description.bmBitsPixel = 32;
  description.bmBits = nullptr;
  *static_cast<BITMAP*>(buffer) = description;
  return kSize;
}

// ---- Fills and copies.

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  const DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return FALSE;
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  switch (rop) {
    case WHITENESS:
      return FillArea(*dc, x, y, width, height, RGB(255, 255, 255)) ? TRUE : FALSE;
    case BLACKNESS:
      return FillArea(*dc, x, y, width, height, RGB(0, 0, 0)) ? TRUE : FALSE;
    case PATCOPY:
      if (dc->Target() == nullptr) return FALSE;
      if (dc->brush->hollow) return TRUE;
      return FillArea(*dc, x, y, width, height, dc->brush->colour) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  if (rop != SRCCOPY) return PatBlt(hdc, x, y, width, height, rop);
  const DeviceContext* dc = platform::FindDeviceContext(hdc);
  const DeviceContext* from = platform::FindDeviceContext(source);
  if (dc == nullptr || from == nullptr || width < 0 || height < 0) return FALSE;
  cairo_surface_t* target = dc->Target();
  cairo_surface_t* sourceSurface = from->Target();
  if (target == nullptr || sourceSurface == nullptr) return FALSE;
  // Only the part that lies on the source is copied; the rest of the destination is untouched.
  const int left = std::max(sourceX, 0);
  const int top = std::max(sourceY, 0);
  const int right = std::min(sourceX + width, cairo_image_surface_get_width(sourceSurface));
  const int bottom = std::min(sourceY + height, cairo_image_surface_get_height(sourceSurface));
  if (right <= left || bottom <= top) return TRUE;
  Surface copy;
  if (sourceSurface == target) {
    // Cairo may not read and write one surface in the same operation.
    copy.reset(NewBitmapSurface(cairo_image_surface_get_width(target),
                                cairo_image_surface_get_height(target)));
    if (copy == nullptr) return FALSE;
    const Cairo duplicate(cairo_create(copy.get()));
    cairo_set_source_surface(duplicate.get(), target, 0, 0);
    cairo_paint(duplicate.get());
    sourceSurface = copy.get();
  }
  Drawn(target, {x + (left - sourceX), y + (top - sourceY), right - left, bottom - top});
  const Cairo cr = ContextFor(*dc);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), sourceSurface, x - sourceX, y - sourceY);
  cairo_rectangle(cr.get(), x + (left - sourceX), y + (top - sourceY), right - left, bottom - top);
  cairo_fill(cr.get());
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr || rect == nullptr) return 0;
  COLORREF colour = 0;
  {
    Registry& r = TheRegistry();
    Lock lock(r.mutex);
    const GdiObject* found = FindObjectLocked(r, brush);
    if (found == nullptr || found->kind != GdiObject::Kind::kBrush) return 0;
    const auto* b = static_cast<const BrushObject*>(found);
    if (b->hollow) return 1;
    colour = b->colour;
  }
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  return FillArea(*dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  colour)
             ? 1
             : 0;
}

// ---- Text.

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->bkColour, colour & 0x00FFFFFF);
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->textColour, colour & 0x00FFFFFF);
}

int DrawTextW(HDC hdc, const wchar_t* text, int count, RECT* rect, UINT format) {
  const DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  const bool measureOnly = (format & DT_CALCRECT) != 0;
  if (!measureOnly && dc->Target() == nullptr) return 0;

  const std::wstring_view given =
      count < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<size_t>(count));
  std::wstring shown = (format & DT_NOPREFIX) != 0 ? std::wstring(given) : WithoutPrefixes(given);
  const std::vector<std::wstring> lineTexts =
      (format & DT_SINGLELINE) != 0 ? std::vector{OnOneLine(std::move(shown))} : SplitLines(shown);

  KeptLayouts& kept = KeptLayouts::Instance();
  const Lock textLock(kept.Mutex());
  kept.Forget();
  std::vector<TextLine> lines;
  int height = 0;
  int width = 0;
  for (const std::wstring& lineText : lineTexts) {
    lines.push_back(kept.LineFor(lineText));
    height += lines.back().height;
    width = std::max(width, lines.back().width);
  }
  if (measureOnly) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }

  if ((format & DT_NOCLIP) == 0) {
    Drawn(dc->Target(),
          {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
  } else {
    DrawnAnywhere(dc->Target());
  }
  const Cairo cr = ContextFor(*dc);
  if ((format & DT_NOCLIP) == 0) {
    cairo_rectangle(cr.get(), rect->left, rect->top, rect->right - rect->left,
                    rect->bottom - rect->top);
    cairo_clip(cr.get());
  }
  int y = FirstLineY(*rect, height, format);
  for (const TextLine& line : lines) {
    const int x = AlignedX(*rect, line.width, format);
    if (dc->bkMode == OPAQUE) {
      SetColour(cr.get(), dc->bkColour);
      cairo_rectangle(cr.get(), x, y, line.width, line.height);
      cairo_fill(cr.get());
    }
    SetColour(cr.get(), dc->textColour);
    cairo_move_to(cr.get(), x, y);
    pango_cairo_show_layout(cr.get(), line.layout);
    y += line.height;
  }
  return height;
}

// ---- Lines.

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  dc->position = POINT{x, y};
  dc->dashPhase = 0;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr) return FALSE;
  const POINT from = dc->position;
  dc->position = POINT{x, y};
  if (dc->Target() == nullptr) return FALSE;
  const POINT segment[] = {from, dc->position};
  DrawPath(*dc, segment, dc->dashPhase);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = platform::FindDeviceContext(hdc);
  if (dc == nullptr || points == nullptr || count < 2 || dc->Target() == nullptr) return FALSE;
  // A polyline neither uses nor moves the current position; its pattern starts afresh.
  int phase = 0;
  DrawPath(*dc, std::span<const POINT>(points, static_cast<std::size_t>(count)), phase);
  return TRUE;
}
