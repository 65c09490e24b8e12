// Drawing through device contexts: window backing surfaces and their child-window clip, fills
// and copies, drawing objects and their lifetimes, lines with their pixel rules and dash
// patterns, and text placement.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_surface.h"
#include "testing/pixels.h"
#include "tests/platform/window_test_support.h"

namespace platform {

// For comparing records of drawn lines.
bool operator==(const DrawnLine& a, const DrawnLine& b) {
  // POINT has no equality of its own, so points are compared by coordinate. The sizes are checked
  // first because the loop indexes b.points by a's length. The operator stands in platform so that
  // argument-dependent lookup finds it when GoogleTest compares vectors of lines.
  if (a.penStyle != b.penStyle || a.penWidth != b.penWidth || a.colour != b.colour) return false;
  if (a.points.size() != b.points.size()) return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  }
  return true;
}

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; without
// it a line would be shown as raw bytes.
void PrintTo(const DrawnLine& line, std::ostream* os) {
  *os << "{style " << line.penStyle << ", width " << line.penWidth << ", colour " << line.colour
      << ":";
  for (const POINT& p : line.points)
    *os << " (" << p.x << "," << p.y << ")";
  *os << "}";
}

}  // namespace platform

namespace sltest {
namespace {

using platform::DrawnLines;
using platform::WindowImage;
using platform::WindowPixel;
using platform::WindowPixels;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

using Points = std::set<std::pair<int, int>>;

// Runs draw on a window device context of hwnd, released afterwards.
template <typename Draw>
void DrawOn(HWND hwnd, Draw draw) {
  // The assertion returns from this helper only, so a caller goes on after a failure. An assertion
  // inside draw likewise leaves just the lambda, and ReleaseDC still runs.
  const HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  draw(dc);
  ReleaseDC(hwnd, dc);
}

class GdiTest : public WindowTest {
 protected:
  // A hidden top-level window: it is drawn on all the same, and never asks to be painted.
  HWND Window(int width, int height) {
    const HWND hwnd = Create(0, nullptr, 0, L"", RECT{0, 0, width, height});
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }

  // A window whose surface is all black, for drawing white or coloured things on.
  HWND BlackWindow(int width, int height) {
    const HWND hwnd = Window(width, height);
    DrawOn(hwnd, [&](HDC dc) { PatBlt(dc, 0, 0, width, height, BLACKNESS); });
    return hwnd;
  }
};

TEST_F(GdiTest, WindowSurfaceStartsWhiteKeepsWhatWasDrawnAndFollowsTheWindowsSize) {
  const HWND hwnd = Window(40, 30);
  EXPECT_EQ(WindowPixels(hwnd).width, 0) << "no surface before the first device context";

  DrawOn(hwnd, [](HDC dc) { EXPECT_TRUE(PatBlt(dc, 5, 5, 10, 10, BLACKNESS)); });
  WindowImage image = WindowPixels(hwnd);
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 30);
  const PixelSet black = PixelsWhere(image, Is(kBlack));
  EXPECT_EQ(black.count, 100);
  // PixelSet's bounds are inclusive: ten pixels from 5 end at 14.
  EXPECT_EQ((std::vector{black.left, black.top, black.right, black.bottom}),
            (std::vector{5, 5, 14, 14}));
  EXPECT_EQ(PixelsWhere(image, Is(kWhite)).count, 40 * 30 - 100);

  PAINTSTRUCT paint;
  BeginPaint(hwnd, &paint);
  EndPaint(hwnd, &paint);
  EXPECT_EQ(WindowPixel(hwnd, 5, 5), kBlack) << "kept across paints";

  // Shrinking the height to 12 cuts the black square to rows 5 to 11, so (14, 11) is its last
  // remaining corner, while columns 40 to 59 are newly added.
  MoveWindow(hwnd, 0, 0, 60, 12, FALSE);
  image = WindowPixels(hwnd);
  ASSERT_EQ(image.width, 60);
  ASSERT_EQ(image.height, 12);
  EXPECT_EQ(image.At(14, 11), kBlack) << "the top-left content stays";
  EXPECT_EQ(image.At(50, 5), kWhite) << "what is new is white";
  EXPECT_EQ(WindowPixel(hwnd, 60, 0), std::nullopt);
  EXPECT_EQ(WindowPixel(hwnd, -1, 0), std::nullopt);

  DestroyWindow(hwnd);
  EXPECT_EQ(WindowPixels(hwnd).width, 0);
  EXPECT_EQ(WindowPixel(hwnd, 0, 0), std::nullopt);
}

TEST_F(GdiTest, WindowDrawingLeavesVisibleChildWindowsAlone) {
  const HWND parent = BlackWindow(100, 100);
  ASSERT_NE(Create(WS_CHILD | WS_VISIBLE, parent, 1, L"", RECT{10, 10, 60, 50}), nullptr);
  const HWND hidden = Create(WS_CHILD, parent, 2, L"", RECT{70, 70, 90, 90});
  ASSERT_NE(hidden, nullptr);

  DrawOn(parent, [](HDC dc) {
    // The parent was black, so whatever this whitening skips stays black and marks the clipped
    // area.
    EXPECT_TRUE(PatBlt(dc, 0, 0, 100, 100, WHITENESS));
    MoveToEx(dc, 0, 30, nullptr);
    LineTo(dc, 100, 30);
  });
  const WindowImage image = WindowPixels(parent);
  const PixelSet black = PixelsWhere(image, Is(kBlack));
  // Rows 10 to 49 come from the untouched child area. Alone it would span columns 10 to 59; the
  // line in row 30 widens the bounds to 0 and 99, with 100 excluded as the end point.
  EXPECT_EQ((std::vector{black.left, black.top, black.right, black.bottom}),
            (std::vector{0, 10, 99, 49}))
      << "the line runs on both sides of the child";
  EXPECT_EQ(PixelsWhere(image, RECT{10, 10, 60, 50}, Is(kBlack)).count, 50 * 40);
  EXPECT_EQ(PixelsWhere(image, RECT{70, 70, 90, 90}, Is(kWhite)).count, 20 * 20)
      << "a hidden child is drawn over";

  // Child windows have no surface of their own; the screen has none either.
  const HDC childDc = GetDC(hidden);
  EXPECT_FALSE(PatBlt(childDc, 0, 0, 5, 5, BLACKNESS));
  ReleaseDC(hidden, childDc);
  EXPECT_EQ(WindowPixels(hidden).width, 0);
  const HDC screen = GetDC(nullptr);
  EXPECT_FALSE(PatBlt(screen, 0, 0, 5, 5, BLACKNESS));
  ReleaseDC(nullptr, screen);
}

// One line on a white 40 x 10 window. expected lists every pixel that must differ from white, so
// an extra pixel fails as surely as a missing one.
struct LineCase {
  const char* name;
  int style;
  POINT from;
  POINT to;
  Points expected;
};

class LineTest : public GdiTest, public ::testing::WithParamInterface<LineCase> {};

// Both ends are included, unlike a drawn line's: a line from x = 2 to 7 gives Row(y, 2, 6). With
// toX below fromX the set is empty.
Points Row(int y, int fromX, int toX) {
  Points points;
  for (int x = fromX; x <= toX; ++x)
    points.emplace(x, y);
  return points;
}

Points Join(Points a, const Points& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_P(LineTest, SetsWholePixelsUpToButNotIncludingTheEndPoint) {
  const LineCase& c = GetParam();
  const HWND hwnd = Window(40, 10);
  DrawOn(hwnd, [&](HDC dc) {
    const HPEN pen = CreatePen(c.style, 1, kBlack);
    ASSERT_NE(pen, nullptr);
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, c.from.x, c.from.y, nullptr);
    EXPECT_TRUE(LineTo(dc, c.to.x, c.to.y));
    // MoveToEx hands back the position it replaces, which is how the end point is read.
    POINT position;
    MoveToEx(dc, 0, 0, &position);
    EXPECT_EQ(std::make_pair(position.x, position.y), std::make_pair(c.to.x, c.to.y))
        << "LineTo moves the current position to its end point";
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(pen));
  });
  EXPECT_EQ(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).points, c.expected);
}

// The start point is drawn and the end point is not, so leftwards from 7 to 2 covers 3 to 7. A
// dash period is 18 pixels on and 6 off: 0 to 17, then 24 to 39. Dots are 3 on, 3 off. Going left
// from 44, the first dot is 44 to 42 and off the surface, the gap is 41 to 39, and 38 to 36 and 32
// to 31 are visible. Going up from 12, the dot 12 to 10 is below the surface, 9 to 7 is a gap and
// 6 to 4 is drawn.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"Rightwards", PS_SOLID, {2, 5}, {7, 5}, Row(5, 2, 6)},
        LineCase{"Leftwards", PS_SOLID, {7, 5}, {2, 5}, Row(5, 3, 7)},
        LineCase{"Downwards", PS_SOLID, {3, 1}, {3, 4}, Points{{3, 1}, {3, 2}, {3, 3}}},
        LineCase{"Diagonal", PS_SOLID, {0, 0}, {3, 3}, Points{{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"ZeroLength", PS_SOLID, {4, 4}, {4, 4}, Points{}},
        LineCase{"ClippedAtTheEdge", PS_SOLID, {-5, 1}, {3, 1}, Row(1, 0, 2)},
        LineCase{
            "DashesOf18WithGapsOf6", PS_DASH, {0, 2}, {40, 2}, Join(Row(2, 0, 17), Row(2, 24, 39))},
        LineCase{"DotsOf3WithGapsOf3", PS_DOT, {0, 0}, {10, 0}, Join(Row(0, 0, 2), Row(0, 6, 8))},
        LineCase{"NullPen", PS_NULL, {0, 0}, {10, 0}, Points{}},
        // The pattern counts the pixels off the surface too.
        LineCase{"DottedLeftwardsFromOffTheSurface",
                 PS_DOT,
                 {44, 3},
                 {30, 3},
                 Points{{38, 3}, {37, 3}, {36, 3}, {32, 3}, {31, 3}}},
        LineCase{"DottedUpwardsFromOffTheSurface",
                 PS_DOT,
                 {5, 12},
                 {5, 0},
                 Points{{5, 6}, {5, 5}, {5, 4}}},
        LineCase{"BesideTheSurface", PS_SOLID, {-1, 0}, {-1, 9}, Points{}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

TEST_F(GdiTest, DashPatternRunsOnAlongLineToAndRestartsAtMoveTo) {
  const HWND hwnd = Window(40, 10);
  DrawOn(hwnd, [](HDC dc) {
    const HPEN pen = CreatePen(PS_DASH, 1, kBlack);
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, 0, 0, nullptr);
    // These three calls draw one 30-pixel run. The dash covers 0 to 17 and the gap 18 to 23,
    // across the joins at 10 and 20, and the next dash starts at 24. Restarting at each call would
    // leave no gap at all.
    LineTo(dc, 10, 0);
    LineTo(dc, 20, 0);
    LineTo(dc, 30, 0);
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 10, 5);
    // Moving to the point already reached still restarts the pattern: 0 to 9 is drawn, then a
    // fresh dash covers 10 to 27, and 28 and 29 fall in its gap. Running on would have put the gap
    // at 18.
    MoveToEx(dc, 10, 5, nullptr);
    LineTo(dc, 30, 5);
    SelectObject(dc, previous);
    DeleteObject(pen);
  });
  const Points expected = Join(Join(Row(0, 0, 17), Row(0, 24, 29)), Row(5, 0, 27));
  EXPECT_EQ(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).points, expected);
}

TEST_F(GdiTest, PolylineJoinsItsPointsAndNeedsTwo) {
  const HWND hwnd = Window(20, 20);
  DrawOn(hwnd, [](HDC dc) {
    const POINT corner[] = {{2, 2}, {6, 2}, {6, 5}};
    EXPECT_TRUE(Polyline(dc, corner, 3));
    const POINT single[] = {{15, 15}};
    EXPECT_FALSE(Polyline(dc, single, 1));
    EXPECT_FALSE(Polyline(dc, corner, 0));
  });
  // The corner (6, 2) is left out by the first segment and drawn as the start of the second. The
  // last point, (6, 5), stays white. The refused calls add nothing, so (15, 15) is white too.
  const Points expected = Join(Row(2, 2, 5), Points{{6, 2}, {6, 3}, {6, 4}});
  EXPECT_EQ(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).points, expected);
}

TEST_F(GdiTest, DrawnLinesRecordWhatTheLatestDeviceContextDrew) {
  const HWND hwnd = Window(50, 50);
  DrawOn(hwnd, [](HDC dc) {
    const HPEN dash = CreatePen(PS_DASH, 1, kBlack);
    const HPEN wide = CreatePen(PS_DASH, 3, kRed);  // wide pens have no pattern
    const HGDIOBJ previous = SelectObject(dc, dash);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    SelectObject(dc, wide);
    const POINT path[] = {{5, 10}, {25, 10}, {25, 30}};
    Polyline(dc, path, 3);
    // Neither a one-point polyline nor a line drawn with the null pen reaches the record.
    Polyline(dc, path, 1);
    SelectObject(dc, GetStockObject(NULL_PEN));
    LineTo(dc, 40, 40);
    SelectObject(dc, previous);
    DeleteObject(dash);
    DeleteObject(wide);
  });
  // The wide pen is recorded as PS_SOLID although it was created as PS_DASH, and the three-point
  // path stays one entry, not two.
  const std::vector<platform::DrawnLine> expected{
      {PS_DASH, 1, kBlack, {{1, 2}, {30, 2}}},
      {PS_SOLID, 3, kRed, {{5, 10}, {25, 10}, {25, 30}}},
  };
  EXPECT_EQ(DrawnLines(hwnd), expected);
  const WindowImage image = WindowPixels(hwnd);
  EXPECT_EQ(image.At(15, 9), kRed) << "three pixels wide";
  EXPECT_EQ(image.At(15, 11), kRed);
  EXPECT_EQ(image.At(15, 13), kWhite);

  DrawOn(hwnd, [](HDC) {});
  EXPECT_TRUE(DrawnLines(hwnd).empty()) << "a new device context starts a new record";
}

TEST_F(GdiTest, ObjectsAreSelectedOneContextAtATimeAndDeletedOnlyWhenFree) {
  const HDC first = CreateCompatibleDC(nullptr);
  const HDC second = CreateCompatibleDC(first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  const HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 3);
  ASSERT_NE(bitmap, nullptr);
  BITMAP description;
  EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description),
            static_cast<int>(sizeof(BITMAP)));
  // A row of 4 pixels at 32 bits takes 16 bytes.
  EXPECT_EQ(
      (std::vector<long>{description.bmType, description.bmWidth, description.bmHeight,
                         description.bmWidthBytes, description.bmPlanes, description.bmBitsPixel}),
      (std::vector<long>{0, 4, 3, 16, 1, 32}));
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectW(bitmap, 4, &description), 0) << "buffer too small";

  // The object selected before is kept so that it can be put back; that is what frees the bitmap
  // for deletion below.
  const HGDIOBJ initial = SelectObject(first, bitmap);
  EXPECT_NE(initial, nullptr) << "a memory context starts with a stock bitmap";
  EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "already selected into another context";
  EXPECT_FALSE(DeleteObject(bitmap)) << "selected";
  EXPECT_EQ(SelectObject(first, initial), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "deleted";
  EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description), 0);
  EXPECT_FALSE(DeleteObject(bitmap));

  // Deleting a context gives its selections up.
  const HBITMAP kept = CreateCompatibleBitmap(second, 2, 2);
  SelectObject(second, kept);
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_FALSE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(kept));

  // Pens and brushes: the previous one comes back; stock objects survive deletion.
  const HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  EXPECT_EQ(SelectObject(first, pen), GetStockObject(BLACK_PEN));
  // Deleting a stock object reports success and changes nothing: the same pen is selected again in
  // the next line.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(SelectObject(first, GetStockObject(BLACK_PEN)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(first, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteDC(first));

  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_EQ(CreatePen(42, 1, kBlack), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr) << "no such context";
  const HDC probe = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(probe, 0, 4), nullptr);
  EXPECT_EQ(SelectObject(probe, nullptr), nullptr);
  DeleteDC(probe);
}

TEST_F(GdiTest, WindowContextsTakeNoBitmapAndAreNotDeletedAsMemoryOnes) {
  const HWND hwnd = Window(10, 10);
  const HDC dc = GetDC(hwnd);
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
  // Only memory contexts accept a bitmap, and the two kinds end differently: ReleaseDC for a
  // window's, DeleteDC for a memory one. Each call refuses the other kind and leaves it usable, so
  // the proper call still succeeds afterwards.
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(ReleaseDC(hwnd, memory), 0) << "a memory context is not released";
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiTest, BitBltCopiesOnlyThePartThatLiesOnTheSource) {
  const HWND hwnd = Window(40, 40);
  DrawOn(hwnd, [](HDC dc) {
    const HDC memory = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);  // black at first
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const HBRUSH red = CreateSolidBrush(kRed);
    // Columns 0 and 1 become red, 2 and 3 stay black, so the two halves show which part of the
    // bitmap was copied.
    const RECT left{0, 0, 2, 4};
    EXPECT_NE(FillRect(memory, &left, red), 0);

    EXPECT_TRUE(BitBlt(dc, 10, 10, 4, 4, memory, 0, 0, SRCCOPY));
    // From (2, 2) only 2 x 2 of the requested 6 x 6 pixels lie on the bitmap. They land at (20, 0)
    // to (21, 1), and the call still succeeds.
    EXPECT_TRUE(BitBlt(dc, 20, 0, 6, 6, memory, 2, 2, SRCCOPY));
    // Reads back what the first copy put at (10, 10), so it has to come after it.
    EXPECT_TRUE(BitBlt(dc, 0, 20, 4, 4, dc, 10, 10, SRCCOPY)) << "within one surface";
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));

    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteObject(red);
    DeleteDC(memory);
  });
  const WindowImage image = WindowPixels(hwnd);
  EXPECT_EQ(PixelsWhere(image, RECT{10, 10, 12, 14}, Is(kRed)).count, 8);
  EXPECT_EQ(PixelsWhere(image, RECT{12, 10, 14, 14}, Is(kBlack)).count, 8);
  EXPECT_EQ(PixelsWhere(image, RECT{0, 20, 2, 24}, Is(kRed)).count, 8);
  EXPECT_EQ(PixelsWhere(image, RECT{2, 20, 4, 24}, Is(kBlack)).count, 8);
  const PixelSet offset = PixelsWhere(image, RECT{16, 0, 30, 8}, IsNot(kWhite));
  EXPECT_EQ(offset.points, (Points{{20, 0}, {21, 0}, {20, 1}, {21, 1}}))
      << "the source's lower-right 2 x 2 pixels; the rest is off the source and untouched";
  EXPECT_EQ(PixelsWhere(image, IsNot(kWhite)).count, 16 + 16 + 4);
}

TEST_F(GdiTest, FillsUseTheBrushOrTheRasterOperation) {
  const HWND hwnd = Window(30, 10);
  DrawOn(hwnd, [](HDC dc) {
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT rect{0, 0, 5, 5};
    EXPECT_NE(FillRect(dc, &rect, brush), 0);
    const RECT hollow{0, 5, 5, 10};
    // The null brush counts as a brush: the call succeeds and paints nothing, whereas a null
    // handle makes FillRect return 0.
    EXPECT_NE(FillRect(dc, &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    const HGDIOBJ previous = SelectObject(dc, brush);
    // From x = 15 a width of -5 covers columns 10 to 14, with the selected brush because of
    // PATCOPY.
    EXPECT_TRUE(PatBlt(dc, 15, 0, -5, 5, PATCOPY)) << "a negative width extends leftwards";
    EXPECT_FALSE(PatBlt(dc, 20, 0, 5, 5, SRCCOPY)) << "needs a source";
    EXPECT_EQ(FillRect(dc, &rect, nullptr), 0);
    SelectObject(dc, previous);
    DeleteObject(brush);
  });
  const WindowImage image = WindowPixels(hwnd);
  EXPECT_EQ(PixelsWhere(image, RECT{0, 0, 5, 5}, Is(RGB(1, 2, 3))).count, 25);
  EXPECT_EQ(PixelsWhere(image, RECT{10, 0, 15, 5}, Is(RGB(1, 2, 3))).count, 25);
  EXPECT_EQ(PixelsWhere(image, IsNot(kWhite)).count, 50);
}

// A whitening writes only what is not known to be white already: every kind of drawing since
// must count, or the whitening leaves it standing. Each drawing follows a whole whitening.
TEST_F(GdiTest, WhiteningAgainCoversWhateverWasDrawnSince) {
  const auto blackRect = [](HDC dc, RECT rect) {
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  const auto line = [](HDC dc, int width, POINT a, POINT b) {
    const HPEN pen = CreatePen(PS_SOLID, width, kBlack);
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
  };
  const auto text = [](HDC dc, UINT format) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    RECT rect{2, 2, 38, 20};
    DrawTextW(dc, L"Abc", -1, &rect, format);
  };
  const std::vector<std::pair<const char*, std::function<void(HDC)>>> drawings = {
      {"a fill",
       [&](HDC dc) {
         blackRect(dc, RECT{5, 5, 9, 9});
       }},
      {"a band, then a fill in what stayed white below it",
       [&](HDC dc) {
         blackRect(dc, RECT{0, 10, 40, 12});
         blackRect(dc, RECT{30, 30, 32, 32});
       }},
      {"a thin line",
       [&](HDC dc) {
         line(dc, 1, POINT{3, 20}, POINT{30, 24});
       }},
      {"a wide line",
       [&](HDC dc) {
         line(dc, 5, POINT{20, 3}, POINT{20, 30});
       }},
      {"a copy",
       [&](HDC dc) {
         // Ends with the copy as the only thing left: the corner is blackened, copied to (25, 25),
         // blackened again and whitened. A copy that did not count as drawing could therefore not
         // hide behind the fills around it.
         blackRect(dc, RECT{0, 0, 2, 2});
         PatBlt(dc, 0, 0, 40, 40, WHITENESS);
         blackRect(dc, RECT{0, 0, 3, 3});
         BitBlt(dc, 25, 25, 3, 3, dc, 0, 0, SRCCOPY);
         blackRect(dc, RECT{0, 0, 3, 3});
         PatBlt(dc, 0, 0, 3, 3, WHITENESS);
       }},
      {"text", [&](HDC dc) { text(dc, DT_LEFT); }},
      {"text not clipped", [&](HDC dc) { text(dc, DT_LEFT | DT_NOCLIP); }},
  };
  for (const auto& [name, draw] : drawings) {
    // A new window for each drawing, so that nothing known about an earlier surface carries over.
    const HWND hwnd = Window(40, 40);
    DrawOn(hwnd, [&draw = draw](HDC dc) {
      PatBlt(dc, 0, 0, 40, 40, WHITENESS);
      draw(dc);
    });
    // Without this check a drawing that did nothing would pass the test below.
    EXPECT_GT(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).count, 0) << name << " drew";
    DrawOn(hwnd, [](HDC dc) {
      // The first whitening covers rows 0 to 19 only, so the second must still find what lies
      // lower, such as the copy at rows 25 to 27. Taking the whole surface as white after the
      // partial one would leave it standing.
      PatBlt(dc, 0, 0, 40, 20, WHITENESS);
      PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    });
    EXPECT_EQ(PixelsWhere(WindowPixels(hwnd), IsNot(kWhite)).count, 0) << name;
    DestroyWindow(hwnd);
  }
}

// White text on a black window.
class GdiTextTest : public GdiTest {
 protected:
  HWND hwnd_ = nullptr;

  void SetUp() override {
    // The base has to be set up first, since BlackWindow creates a window through it.
    GdiTest::SetUp();
    hwnd_ = BlackWindow(200, 100);
  }

  // rect is a copy, so DrawTextW can be given it as writable without touching the caller's.
  // Drawing adds to the surface: a test that calls this twice still has the first text there.
  int Draw(const std::wstring& text, RECT rect, UINT format) {
    int height = 0;
    DrawOn(hwnd_, [&](HDC dc) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kWhite);
      height = DrawTextW(dc, text.c_str(), -1, &rect, format);
    });
    return height;
  }

  PixelSet Lit() const { return PixelsWhere(WindowPixels(hwnd_), Bright); }

  // The size DT_CALCRECT gives the text.
  std::pair<int, int> Measured(const std::wstring& text, UINT format) {
    // Starting from an empty rectangle at the origin makes right and bottom the width and height.
    RECT rect{0, 0, 0, 0};
    DrawOn(hwnd_, [&](HDC dc) { DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT); });
    return {rect.right, rect.bottom};
  }
};

TEST_F(GdiTextTest, WithoutSingleLineEachLineIsCentredAndTheTextStartsAtTheTop) {
  // DT_VCENTER works only together with DT_SINGLELINE, so the text starts at the top here. The
  // returned height is that of both lines, not of the 80-pixel rectangle.
  const int height = Draw(L"Premier\nB", RECT{0, 0, 200, 80}, DT_CENTER | DT_VCENTER);
  EXPECT_EQ(height, Measured(L"Premier\nB", 0).second);
  EXPECT_EQ(height, 2 * Measured(L"Premier", 0).second);

  const PixelSet lit = Lit();
  const auto bands = lit.Bands();
  ASSERT_EQ(bands.size(), 2u) << "two lines";
  EXPECT_LT(bands[0].first, 6) << "not centred vertically";
  EXPECT_LT(bands[1].second, height);
  // The bands give one crop per line, so each line's centre is checked on its own. Centring the
  // block as a whole would leave B at the left of Premier.
  const PixelSet first =
      PixelsWhere(WindowPixels(hwnd_), RECT{0, 0, 200, bands[0].second + 1}, Bright);
  const PixelSet second =
      PixelsWhere(WindowPixels(hwnd_), RECT{0, bands[1].first, 200, 100}, Bright);
  EXPECT_NEAR(first.CentreX(), 100, 2);
  EXPECT_NEAR(second.CentreX(), 100, 2);
  EXPECT_LT(second.right - second.left, first.right - first.left);
}

TEST_F(GdiTextTest, SingleLineTextCanBeCentredVertically) {
  Draw(L"Premier", RECT{0, 0, 200, 80}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  const PixelSet lit = Lit();
  ASSERT_FALSE(lit.Empty());
  EXPECT_NEAR(lit.CentreY(), 40, 4);
  EXPECT_NEAR(lit.CentreX(), 100, 2);

  Draw(L"Premier", RECT{0, 0, 200, 80}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  // The centred text from the first call is still on the surface, so only the lower right part is
  // examined.
  const PixelSet corner = PixelsWhere(WindowPixels(hwnd_), RECT{100, 60, 200, 80}, Bright);
  EXPECT_GT(corner.right, 190);
  EXPECT_GT(corner.bottom, 70);
}

TEST_F(GdiTextTest, TextIsClippedToItsRectangleUnlessToldOtherwise) {
  // Six rows are less than a line's height and 80 columns less than the text's width, so there is
  // something to cut both sideways and below.
  const RECT rect{40, 10, 120, 16};
  Draw(L"WWWWWWWWWWWWWWWWWWWWWWWW", rect, DT_CENTER);
  const PixelSet lit = Lit();
  ASSERT_FALSE(lit.Empty());
  EXPECT_EQ(lit.count, PixelsWhere(WindowPixels(hwnd_), rect, Bright).count) << "all inside";
  EXPECT_LE(lit.left, rect.left + 4) << "a line wider than the rectangle is cut at both edges";
  EXPECT_GE(lit.right, rect.right - 5);

  // Drawn over the clipped text, which stays inside rect; the pixels beyond it can only come from
  // this call.
  Draw(L"WWWWWWWWWWWWWWWWWWWWWWWW", rect, DT_CENTER | DT_NOCLIP);
  EXPECT_LT(Lit().left, rect.left - 10);
  EXPECT_GT(Lit().bottom, rect.bottom);
}

TEST_F(GdiTextTest, AmpersandsArePrefixCharactersUnlessNoPrefixIsGiven) {
  struct Case {
    std::wstring text;
    UINT format;
    std::wstring sameAs;
  };
  // A single & marks the next character and takes no room, && stands for one &, and DT_NOPREFIX
  // leaves & as it is. sameAs is measured with DT_NOPREFIX, so it is the text literally shown.
  const std::vector<Case> cases{
      {L"&Premier", 0, L"Premier"},
      {L"Pre&&mier", 0, L"Pre&mier"},
      {L"Pre&mier", DT_NOPREFIX, L"Pre&mier"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Measured(c.text, c.format), Measured(c.sameAs, DT_NOPREFIX))
        << platform::ToUtf8(c.text);
  }
  EXPECT_GT(Measured(L"Pre&mier", DT_NOPREFIX).first, Measured(L"Pre&mier", 0).first);
}

TEST_F(GdiTextTest, OpaqueTextFillsItsLinesWithTheBackgroundColour) {
  DrawOn(hwnd_, [](HDC dc) {
    // Each setter returns the value it replaces, which shows the defaults: opaque, a white
    // background and black text.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << "opaque by default";
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetBkColor(dc, kRed), kWhite);
    EXPECT_EQ(SetTextColor(dc, kBlack), kBlack);
    RECT rect{0, 0, 200, 50};
    EXPECT_GT(DrawTextW(dc, L"Premier", -1, &rect, DT_LEFT), 0);
    EXPECT_EQ(DrawTextW(dc, nullptr, -1, &rect, DT_LEFT), 0);
  });
  // The fill begins at the rectangle's corner and stops with the line of text, short of row 50:
  // the lines are filled, not the rectangle.
  const PixelSet red = PixelsWhere(WindowPixels(hwnd_), Is(kRed));
  EXPECT_EQ(red.left, 0);
  EXPECT_EQ(red.top, 0);
  EXPECT_LT(red.bottom, 50);
}

}  // namespace
}  // namespace sltest
