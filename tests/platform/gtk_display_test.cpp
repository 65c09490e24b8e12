// The desktop display on a virtual X screen, driven as the program drives it: windows made with
// CreateWindowExW and painted in WM_PAINT, read back from the screen as a user would see them,
// and desktop events (clicks, keys, the close button, menu choices) checked for the messages
// they post. Each wait pumps the thread's messages and GTK's events until a condition holds,
// for a bounded number of rounds.
#include "platform/gtk/gtk_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common_controls.h"
#include "platform/gdi.h"
#include "platform/gtk/gtk_display_testing.h"
#include "platform/gtk/gtk_headers.h"
#include "platform/gtk/screen_geometry.h"
#include "platform/gtk/virtual_keys.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/window.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "testing/xvfb.h"

// The test framework finds this and PrintTo by argument-dependent lookup, so both stand in the
// global namespace beside RECT; inside the unnamed namespace EXPECT_EQ would not see them.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using platform::gtk::testing::ClientAreaOf;
using platform::gtk::testing::ControlWidgetOf;
using platform::gtk::testing::MenuBarButtonsOf;
using platform::gtk::testing::OpenedMenuOf;
using platform::gtk::testing::TopLevelWidgetOf;

// The screen and an empty registry store exist before GTK starts, which is at the first test.
class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The variables are set before the server starts and before any test touches GTK, which reads
    // its environment when it is initialised. NO_AT_BRIDGE keeps GTK from looking for an
    // accessibility bus.
    config_ = std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", folder_.Path().string());
    bridge_ = std::make_unique<ScopedEnvironment>("NO_AT_BRIDGE", "1");
    server_ = std::make_unique<sltest::XvfbServer>();
  }
  void TearDown() override { server_.reset(); }

  // False before SetUp and after TearDown, when server_ is null, as well as when the server failed
  // to start.
  bool Running() const { return server_ && server_->Running(); }

 private:
  // Declared first so that it is destroyed last: config_ restores the variable before the folder
  // it names goes away.
  TempFolder folder_;
  std::unique_ptr<ScopedEnvironment> config_;
  std::unique_ptr<ScopedEnvironment> bridge_;
  std::unique_ptr<sltest::XvfbServer> server_;
};

// Registered during static initialisation, before the tests run. The test framework owns the
// object and deletes it; this pointer only lets the fixture ask whether the screen is running.
DesktopEnvironment* const desktop =
    static_cast<DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new DesktopEnvironment));

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kGreen = RGB(0, 0xC0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// Right and bottom are exclusive, as in every RECT: the mark covers x 40 to 139 and y 60 to 109,
// so (139, 109) is red and (140, 110) is grey.
constexpr RECT kMark{40, 60, 140, 110};  // what the test window paints red on its grey

// The first three are requests that TestWindowProc answers on the window's own thread, so that a
// worker can have GTK inspected without touching it. kFinished is only recorded, and ends the
// message loop of the thread test.
constexpr UINT kTurnGreen = WM_USER + 50;
constexpr UINT kScreenShowsGreen = WM_USER + 51;
constexpr UINT kLabelHidden = WM_USER + 52;
constexpr UINT kFinished = WM_USER + 53;

struct Posted {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// What the test windows saw, on the GTK thread.
struct Record {
  std::vector<Posted> messages;
  int paints = 0;
  // The colour the next WM_PAINT uses for the mark. Changing it shows nothing until the window is
  // invalidated.
  COLORREF mark = kRed;
  // The thread on which kTurnGreen was handled, which need not be the one that sent it.
  std::thread::id sentOn;
};
// Global because the window procedure has no other way to reach the test's state. SetUp resets it
// before each window is made.
Record record;

// One GLib iteration that ends after at most a few milliseconds.
void IterateOnce() {
  bool fired = false;
  // The iteration below may block, so without this timer it would sleep for as long as no event
  // arrives.
  const guint timer = g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  g_main_context_iteration(nullptr, TRUE);
  // A timer that fired has already removed itself, and removing it twice makes GLib complain. One
  // that did not fire must go now, because it holds the address of a local variable.
  if (!fired) g_source_remove(timer);
}

// Each round empties the message queue, tests the condition, then lets GLib run once. With nothing
// happening a round lasts about 5 ms, so 2000 rounds give up after roughly ten seconds. The
// condition runs many times and must bear being repeated.
bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 2000; ++round) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE)
      DispatchMessageW(&msg);
    if (done()) return true;
    IterateOnce();
  }
  // The last iteration may have brought about what was waited for, so the condition gets one more
  // look.
  return done();
}

// What the screen shows of a rectangle of a top-level window's client area, row after row;
// empty while the window is not on screen.
std::vector<std::vector<COLORREF>> ScreenRows(HWND hwnd, const RECT& rect) {
  GtkWidget* area = ClientAreaOf(hwnd);
  GtkWidget* top = TopLevelWidgetOf(hwnd);
  // A mapped widget is also realised, so the GdkWindow asked for its origin below exists.
  if (area == nullptr || top == nullptr || !gtk_widget_get_mapped(top)) return {};
  int windowX = 0;
  int windowY = 0;
  // Two steps lead to screen coordinates: from the client area to the top-level widget, then by
  // that window's origin to the root window. With the window at (0, 52) and the client area in its
  // top left corner, client point (45, 65) is read at (45, 117).
  if (!gtk_widget_translate_coordinates(area, top, rect.left, rect.top, &windowX, &windowY)) {
    return {};
  }
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
  // Reading the root window rather than the widget's own gives what is really visible, including
  // another window lying on top. The covering test depends on that.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), originX + windowX,
                                 originY + windowY, rect.right - rect.left, rect.bottom - rect.top);
  if (pixbuf == nullptr) return {};
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // Rows may be padded: five pixels of three channels fill 15 bytes, yet the next row may start at
  // byte 16. Hence the offset uses the stride and not width times channels.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  std::vector<std::vector<COLORREF>> rows;
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    std::vector<COLORREF>& row = rows.emplace_back();
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
      const guchar* pixel = pixels + y * stride + x * channels;
      row.push_back(RGB(pixel[0], pixel[1], pixel[2]));
    }
  }
  // The pixel memory belongs to the pixbuf, so it is released only after every colour has been
  // copied into rows.
  g_object_unref(pixbuf);
  return rows;
}

// The colour the screen shows at a client point of a top-level window.
std::optional<COLORREF> ScreenColour(HWND hwnd, int x, int y) {
  // A rectangle one pixel wide and high; no rows means the screen could not be read, which becomes
  // nullopt.
  const auto rows = ScreenRows(hwnd, RECT{x, y, x + 1, y + 1});
  if (rows.empty()) return std::nullopt;
  return rows[0][0];
}

bool ShowsAt(HWND hwnd, int x, int y, COLORREF colour) {
  // An empty optional equals no colour, so a window not yet on screen counts as "not yet" and a
  // wait simply goes on.
  return ScreenColour(hwnd, x, y) == colour;
}

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint must enclose the drawing: by the Win32 rules they mark the window
      // as painted, and without them WM_PAINT would keep coming.
      HDC hdc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      HBRUSH grey = CreateSolidBrush(kGrey);
      HBRUSH mark = CreateSolidBrush(record.mark);
      // Grey goes first over the whole client area; in the other order it would wipe out the mark.
      FillRect(hdc, &client, grey);
      FillRect(hdc, &kMark, mark);
      DeleteObject(grey);
      DeleteObject(mark);
      EndPaint(hwnd, &paint);
      // Lets a test tell pixels the display restored by itself from pixels the window was asked to
      // paint again.
      ++record.paints;
      return 0;
    }
    case kTurnGreen:
      record.sentOn = std::this_thread::get_id();
      record.mark = kGreen;
      // This only requests a repaint. The send returns before green is on screen, which is why the
      // worker polls with kScreenShowsGreen afterwards.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case kScreenShowsGreen:
      return ShowsAt(hwnd, kMark.left + 5, kMark.top + 5, kGreen) ? 1 : 0;
    case kLabelHidden: {
      // The sender passes the label's handle in wParam. A label without a widget answers 0, the
      // same as one still visible.
      GtkWidget* label = ControlWidgetOf(reinterpret_cast<HWND>(wParam));
      return label != nullptr && !gtk_widget_get_visible(label) ? 1 : 0;
    }
    default:
      if (message == WM_CLOSE || message == WM_COMMAND || message == WM_KEYDOWN ||
          message == WM_KEYUP || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
          message == kFinished) {
        // Recording does not consume the message: it still goes to DefWindowProcW, which for
        // WM_CLOSE destroys the window.
        record.messages.push_back(Posted{hwnd, message, wParam, lParam});
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

constexpr wchar_t kTestClass[] = L"GtkDisplayTestWindow";
// Shows nothing of its own: what the display shows for it is all white.
constexpr wchar_t kBlankClass[] = L"GtkDisplayBlankWindow";

class GtkDisplayTest : public ::testing::Test {
 protected:
  // The label and progress fixtures inherit this, so a full run calls it once for each suite and
  // registers the same two names again; the results are not checked.
  static void SetUpTestSuite() {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.lpszClassName = kTestClass;
    RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kBlankClass;
    RegisterClassW(&windowClass);
  }

  void SetUp() override {
    // A failed assertion here skips the test body but not TearDown, which therefore has to cope
    // with main_ still being null.
    ASSERT_TRUE(desktop->Running()) << "Xvfb did not start";
    ASSERT_TRUE(platform::gtk::ScreenAvailable());
    // Must come before the window is created, since its first messages and paints already write to
    // the record.
    record = Record{};
    main_ = CreateWindowExW(0, kTestClass, L"Scorelane", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    // Every test starts from a window whose mark is visibly red. Without this wait, paint counts
    // and pixel checks would depend on how fast the first painting arrived.
    ASSERT_TRUE(PumpUntil([this] { return ShowsAt(main_, kMark.left + 5, kMark.top + 5, kRed); }))
        << "the main window's painting never reached the screen";
  }

  void TearDown() override {
    // The close test has already destroyed its window by the time it gets here.
    if (IsWindow(main_) != FALSE) DestroyWindow(main_);
    // The condition holds at once, so this only dispatches what is still queued, without a GLib
    // iteration, and leaves no old messages for the next test.
    PumpUntil([] { return true; });
  }

  // Takes edges relative to the client area of main_, while CreateWindowExW wants a size: {20,
  // 200, 300, 240} becomes 280 by 40 at (20, 200). WS_CHILD is added here; visibility is up to the
  // caller.
  HWND Child(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect) {
    return CreateWindowExW(0, className, text, WS_CHILD | style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, main_, nullptr, nullptr,
                           nullptr);
  }

  // Copies in order of arrival, so front() is the oldest one since the record was last cleared.
  std::vector<Posted> Messages(UINT message) const {
    std::vector<Posted> found;
    for (const Posted& posted : record.messages) {
      if (posted.message == message) found.push_back(posted);
    }
    return found;
  }

  // A message already recorded satisfies this at once. Clear record.messages before waiting for a
  // second one of the same kind.
  bool PumpUntilPosted(UINT message) {
    return PumpUntil([this, message] { return !Messages(message).empty(); });
  }

  HWND main_ = nullptr;
};

TEST_F(GtkDisplayTest, PaintedPixelsStayOnScreenAcrossCoveringWithoutAskingTheWindowAgain) {
  const RECT client = [this] {
    RECT r;
    GetClientRect(main_, &r);
    return r;
  }();
  EXPECT_EQ(client.right, 480);
  // The default window reaches from y 52 down to the screen's 640, which leaves 588 rows.
  EXPECT_EQ(client.bottom, 640 - 52);
  EXPECT_TRUE(ShowsAt(main_, kMark.left - 5, kMark.top - 5, kGrey));
  EXPECT_TRUE(ShowsAt(main_, kMark.right - 1, kMark.bottom - 1, kRed));
  EXPECT_TRUE(ShowsAt(main_, kMark.right, kMark.bottom, kGrey));
  // Taken only after the painting is known to be on screen, so a late first paint cannot disturb
  // the comparison at the end.
  const int paints = record.paints;

  // A fresh window that never draws shows white where it lies over the mark.
  RECT screen;
  GetWindowRect(main_, &screen);
  // Placed at the main window's corner, 200 by 150 is enough to lie over the probed point (45,
  // 65).
  const HWND cover = CreateWindowExW(0, kBlankClass, L"cover", WS_VISIBLE, screen.left, screen.top,
                                     200, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(PumpUntil([this] { return ShowsAt(main_, kMark.left + 5, kMark.top + 5, kWhite); }))
      << "the covering window did not show white";

  DestroyWindow(cover);
  EXPECT_TRUE(PumpUntil([this] { return ShowsAt(main_, kMark.left + 5, kMark.top + 5, kRed); }))
      << "the mark did not come back when uncovered";
  EXPECT_TRUE(ShowsAt(main_, kMark.left - 5, kMark.top - 5, kGrey));
  // An unchanged count shows that the uncovered pixels came back without another WM_PAINT to the
  // window.
  EXPECT_EQ(record.paints, paints);
}

TEST_F(GtkDisplayTest, MovingTheWindowResizesItsClientAreaAndKeepsThePixels) {
  MoveWindow(main_, 0, 52, 480, 400, TRUE);
  GtkWidget* area = ClientAreaOf(main_);
  // GTK assigns sizes during its own layout, after MoveWindow has returned, so the allocation has
  // to be waited for.
  EXPECT_TRUE(PumpUntil([area] {
    return gtk_widget_get_allocated_width(area) == 480 &&
           gtk_widget_get_allocated_height(area) == 400;
  }));
  EXPECT_TRUE(PumpUntil([this] { return ShowsAt(main_, kMark.left + 5, kMark.top + 5, kRed); }));
}

TEST_F(GtkDisplayTest, TheDesktopSizesTheMainWindowAndTheCoreLearnsItsNewClientArea) {
  GtkWidget* window = TopLevelWidgetOf(main_);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(window)));
  // As a window manager sizes it, once larger and once smaller than it was made.
  for (const auto& size : {std::pair{700, 600}, {300, 250}}) {
    const int width = size.first;
    const int height = size.second;
    gtk_window_resize(GTK_WINDOW(window), width, height);
    // Lives outside the condition so that a failed wait can print the last size the core reported.
    RECT client{};
    EXPECT_TRUE(PumpUntil([&] {
      GetClientRect(main_, &client);
      return client.right == width && client.bottom == height;
    })) << client.right
        << " x " << client.bottom;
    GtkWidget* area = ClientAreaOf(main_);
    EXPECT_TRUE(PumpUntil([&] {
      return gtk_widget_get_allocated_width(area) == width &&
             gtk_widget_get_allocated_height(area) == height;
    }));
  }
  // What the painting left stays where it was drawn.
  EXPECT_TRUE(PumpUntil([this] { return ShowsAt(main_, kMark.left + 5, kMark.top + 5, kRed); }));
}

struct LabelCase {
  DWORD style;
  const wchar_t* text;
  // The expected outcome for the scan of the text's pixels, not an input to the label.
  bool centred;
};

class GtkLabelTest : public GtkDisplayTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GtkLabelTest, ALabelFillsItsRectangleWhiteWithBlackTextPlacedByItsStyle) {
  const LabelCase& c = GetParam();
  // Lies well below the mark, so whatever surrounds the label is plain grey.
  constexpr RECT kRect{20, 200, 300, 240};
  const HWND label = Child(kStaticClassName, c.text, WS_VISIBLE | c.style, kRect);
  ASSERT_NE(label, nullptr);
  GtkWidget* widget = ControlWidgetOf(label);
  ASSERT_TRUE(widget != nullptr && GTK_IS_LABEL(widget));
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(widget)), platform::ToUtf8(c.text));

  // Two opposite corners, away from the text, must be white before the scan below; otherwise the
  // mark's grey surroundings might be read instead of the finished label.
  ASSERT_TRUE(PumpUntil([&] {
    return ShowsAt(main_, kRect.right - 2, kRect.bottom - 2, kWhite) &&
           ShowsAt(main_, kRect.left + 1, kRect.top + 1, kWhite);
  }));
  EXPECT_TRUE(ShowsAt(main_, kRect.right + 1, kRect.bottom + 1, kGrey));
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  EXPECT_EQ(allocation.x, kRect.left);
  EXPECT_EQ(allocation.y, kRect.top);
  EXPECT_EQ(allocation.width, kRect.right - kRect.left);
  EXPECT_EQ(allocation.height, kRect.bottom - kRect.top);

  // Where the dark pixels of the text lie across the label.
  int left = kRect.right;
  int right = kRect.left;
  const auto rows = ScreenRows(main_, kRect);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRect.bottom - kRect.top));
  for (const auto& row : rows) {
    for (size_t x = 0; x < row.size(); ++x) {
      // Only pixels dark in both red and green count as text. White background and the lighter
      // fringes of smoothed letters are passed over.
      if (GetRValue(row[x]) > 0x60 || GetGValue(row[x]) > 0x60) continue;
      left = std::min(left, kRect.left + static_cast<int>(x));
      right = std::max(right, kRect.left + static_cast<int>(x));
    }
  }
  ASSERT_LT(left, right) << "no text on screen";
  // The middle is 160. Centred text running from 130 to 190 has its own middle there, with 6
  // pixels of tolerance; left-aligned text must start before 30 and end before 160.
  const int middle = (kRect.left + kRect.right) / 2;
  if (c.centred) {
    EXPECT_NEAR((left + right) / 2, middle, 6);
  } else {
    EXPECT_LT(left, kRect.left + 10);
    EXPECT_LT(right, middle);
  }

  // These changes are checked without pumping: on the GTK thread they reach the widget before the
  // call returns.
  SetWindowTextW(label, L"Connecting");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget)), "Connecting");
  ShowWindow(label, SW_HIDE);
  EXPECT_FALSE(gtk_widget_get_visible(widget));
  DestroyWindow(label);
  // Asked by handle, because the widget pointer from above may no longer be valid once the label
  // is destroyed.
  EXPECT_EQ(ControlWidgetOf(label), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return ShowsAt(main_, kRect.left + 1, kRect.top + 1, kGrey); }));
}

INSTANTIATE_TEST_SUITE_P(Styles, GtkLabelTest,
                         ::testing::Values(LabelCase{SS_LEFT, L"Update", false},
                                           LabelCase{SS_CENTER, L"Update", true}),
                         [](const auto& testInfo) {
                           // Both cases have the same text, so the alignment is what keeps the
                           // test names distinct.
                           return std::string(testInfo.param.centred ? "Centred" : "Left");
                         });

struct ProgressCase {
  int minimum;
  int maximum;
  int position;
  // The position's share of the range, limited to 0 to 1: 15 in 10 to 20 gives 5 / 10 = 0.5, and 9
  // in 0 to 4 gives 1.0. An empty or reversed range gives 0.0 instead of a division by zero.
  double fraction;
};

class GtkProgressTest : public GtkDisplayTest,
                        public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(GtkProgressTest, AProgressBarShowsItsPositionWithinItsRangeAtItsPlace) {
  const ProgressCase& c = GetParam();
  constexpr RECT kRect{10, 53, 230, 66};
  const HWND bar = Child(kProgressClassName, L"", WS_VISIBLE, kRect);
  ASSERT_NE(bar, nullptr);
  GtkWidget* widget = ControlWidgetOf(bar);
  ASSERT_TRUE(widget != nullptr && GTK_IS_PROGRESS_BAR(widget));
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)), 0.0);

  // Both limits travel in one LPARAM, the minimum in the low 16 bits and the maximum in the high
  // 16: 10 to 20 is 0x0014000A.
  SendMessageW(bar, PBM_SETRANGE, 0,
               MAKELPARAM(static_cast<WORD>(c.minimum), static_cast<WORD>(c.maximum)));
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(c.position), 0);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)), c.fraction);

  // A widget reports a width of 1 until GTK has laid it out, so anything larger means the
  // allocation can be read.
  ASSERT_TRUE(PumpUntil([widget] { return gtk_widget_get_allocated_width(widget) > 1; }));
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  EXPECT_EQ(allocation.x, kRect.left);
  EXPECT_EQ(allocation.y, kRect.top);
  EXPECT_EQ(allocation.width, kRect.right - kRect.left);
}

INSTANTIATE_TEST_SUITE_P(Ranges, GtkProgressTest,
                         ::testing::Values(ProgressCase{0, 4, 1, 0.25},
                                           ProgressCase{10, 20, 15, 0.5},
                                           ProgressCase{0, 4, 9, 1.0},  // kept within the range
                                           ProgressCase{0, 0, 0, 0.0},  // an empty range
                                           ProgressCase{5, 3, 4, 0.0}),
                         [](const auto& testInfo) {
                           const ProgressCase& c = testInfo.param;
                           // Gives names such as From10To20At15. Test names may hold only letters,
                           // digits and underscores, so a negative value would need another
                           // spelling.
                           return "From" + std::to_string(c.minimum) + "To" +
                                  std::to_string(c.maximum) + "At" + std::to_string(c.position);
                         });

// A range beyond 16 bits, as an update of more than 65535 entries needs it.
TEST_F(GtkDisplayTest, AProgressBarTakesARangeBeyondSixteenBits) {
  const HWND bar = Child(kProgressClassName, L"", WS_VISIBLE, RECT{10, 53, 230, 66});
  ASSERT_NE(bar, nullptr);
  GtkWidget* widget = ControlWidgetOf(bar);
  ASSERT_TRUE(widget != nullptr && GTK_IS_PROGRESS_BAR(widget));
  // Here each limit has a parameter of its own. Packed into 16 bits, 70000 would turn into 4464;
  // kept whole, 52500 / 70000 is 0.75.
  SendMessageW(bar, PBM_SETRANGE32, 0, 70000);
  SendMessageW(bar, PBM_SETPOS, 52500, 0);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)), 0.75);
  SendMessageW(bar, PBM_SETPOS, 90000, 0);  // kept within the range
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)), 1.0);
}

TEST_F(GtkDisplayTest, AMenuBarShowsItsVisibleButtonsBelowTheClientAreaAndPostsTheChoices) {
  platform::ResourceTable resources;
  resources.menuBars[108] = platform::MenuBarTemplate{};
  platform::SetProgramResources(resources);
  SHMENUBARINFO info;
  info.cbSize = 32;
  info.hwndParent = main_;
  info.nToolBarId = 108;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  const HWND bar = info.hwndMB;

  // The separator counts as an item, so "Overview" ends up at index 2 of the opened menu.
  const HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 121, L"Bundesliga");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING, 120, L"Overview");
  struct Button {
    int command;
    const wchar_t* label;
    BYTE state;
    HMENU popup;
  };
  const std::vector<Button> buttons = {
      {101, L"Back", TBSTATE_ENABLED, nullptr},
      {102, L"Hidden", TBSTATE_ENABLED | TBSTATE_HIDDEN, nullptr},
      {103, L"Leagues", TBSTATE_ENABLED, popup},
      {104, L"Update", TBSTATE_ENABLED, nullptr},
  };
  for (const Button& button : buttons) {
    TBBUTTON entry;
    entry.idCommand = button.command;
    entry.fsState = button.state;
    // A button with a popup is marked as a drop-down and carries the menu handle in dwData;
    // clicking it opens the menu instead of posting its own command.
    entry.fsStyle = button.popup != nullptr ? TBSTYLE_DROPDOWN : TBSTYLE_BUTTON;
    entry.dwData = reinterpret_cast<DWORD_PTR>(button.popup);
    entry.iString = reinterpret_cast<INT_PTR>(button.label);
    // An index of -1 adds the button at the end, so the bar keeps the order of the list.
    SendMessageW(bar, TB_INSERTBUTTON, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&entry));
  }

  // The hidden button is left out, so indices here differ from those in buttons: 1 is "Leagues"
  // and 2 is "Update".
  const std::vector<GtkWidget*> shown = MenuBarButtonsOf(bar);
  std::vector<std::string> labels;
  for (GtkWidget* button : shown)
    labels.push_back(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button)))));
  EXPECT_EQ(labels, (std::vector<std::string>{"Back", "Leagues", "Update"}));
  ASSERT_EQ(shown.size(), 3u);

  // The row lies right below the client area, as high as a menu bar, its buttons sharing it.
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(shown[2]) > 1; }));
  GtkWidget* area = ClientAreaOf(main_);
  for (size_t i = 0; i < shown.size(); ++i) {
    int x = 0;
    int y = 0;
    // Measured from the client area's corner. Three buttons share 480 pixels, giving x 0, 160 and
    // 320, and y 588 is the first row below the client area.
    gtk_widget_translate_coordinates(shown[i], area, 0, 0, &x, &y);
    EXPECT_EQ(x, static_cast<int>(i) * 160) << labels[i];
    EXPECT_EQ(y, 640 - 52) << labels[i];
    EXPECT_EQ(gtk_widget_get_allocated_width(shown[i]), 160) << labels[i];
    EXPECT_EQ(gtk_widget_get_allocated_height(shown[i]), 52) << labels[i];
  }

  gtk_button_clicked(GTK_BUTTON(shown[2]));
  ASSERT_TRUE(PumpUntilPosted(WM_COMMAND));
  EXPECT_EQ(Messages(WM_COMMAND).front().hwnd, main_);
  EXPECT_EQ(Messages(WM_COMMAND).front().wParam, 104u);

  // Without this, the wait below would be satisfied by the command of the first click.
  record.messages.clear();
  gtk_button_clicked(GTK_BUTTON(shown[1]));
  GtkWidget* menu = OpenedMenuOf(bar);
  ASSERT_NE(menu, nullptr);
  GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(menu))));
  ASSERT_EQ(g_list_length(items), 3u);
  EXPECT_TRUE(GTK_IS_SEPARATOR(g_list_nth_data(items, 1)));
  GtkWidget* overview = GTK_WIDGET(g_list_nth_data(items, 2));
  gchar* text = nullptr;
  // g_object_get hands out a copy of the string, which the caller must free.
  g_object_get(overview, "text", &text, nullptr);
  EXPECT_STREQ(text, "Overview");
  g_free(text);
  gtk_button_clicked(GTK_BUTTON(overview));
  // Frees only the list; the items themselves belong to the menu.
  g_list_free(items);
  ASSERT_TRUE(PumpUntilPosted(WM_COMMAND));
  EXPECT_EQ(Messages(WM_COMMAND).front().wParam, 120u);

  // The row goes with the bar, and the window is as high as its client area again.
  DestroyWindow(bar);
  EXPECT_TRUE(MenuBarButtonsOf(bar).empty());
  GtkWidget* window = TopLevelWidgetOf(main_);
  EXPECT_TRUE(PumpUntil([window] { return gtk_widget_get_allocated_height(window) == 640 - 52; }));
}

TEST_F(GtkDisplayTest, TheDesktopCloseButtonPostsCloseAndTheWindowGoesWithTheCore) {
  GtkWidget* window = TopLevelWidgetOf(main_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::ToUtf8(L"Scorelane"), gtk_window_get_title(GTK_WINDOW(window)));
  gtk_window_close(GTK_WINDOW(window));
  // The condition is tested only after DispatchMessageW has returned, so DefWindowProcW has
  // already destroyed the window when this wait ends.
  ASSERT_TRUE(PumpUntilPosted(WM_CLOSE));
  EXPECT_EQ(Messages(WM_CLOSE).front().hwnd, main_);
  // The test procedure lets DefWindowProcW destroy the window, and the desktop window goes too.
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(TopLevelWidgetOf(main_), nullptr);
}

// A synthetic event from the desktop, delivered as GTK delivers a real one.
void SendKey(GtkWidget* window, GdkEventType type, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free drops a reference to the window, so the event needs one of its own; otherwise
  // the widget would lose its reference.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = keyval;
  // The modifiers held before this event, as GDK reports them: pressing Control carries none, and
  // releasing it carries GDK_CONTROL_MASK.
  event->key.state = state;
  event->key.send_event = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(window))));
  // Runs the handlers before returning, so their direct effects can be checked right after the
  // call. Posted messages still need pumping.
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void SendClick(GtkWidget* area, GdkEventType type, int x, int y) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
  event->button.button = GDK_BUTTON_PRIMARY;
  // Relative to the GdkWindow of the given widget, not to the screen.
  event->button.x = x;
  event->button.y = y;
  event->button.send_event = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(area))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

TEST_F(GtkDisplayTest, KeysAndClicksBecomeTheMessagesOfTheFocusedWindow) {
  GtkWidget* window = TopLevelWidgetOf(main_);
  // A child of a class the display does not show still gets the keys while it has the focus.
  const HWND child = Child(kTestClass, L"", WS_VISIBLE, RECT{0, 0, 10, 10});
  SetFocus(child);

  SendKey(window, GDK_KEY_PRESS, GDK_KEY_Control_L, GdkModifierType(0));
  // A negative value means the key is down, as the top bit of the 16-bit result is set. The state
  // changes with the event itself, before the posted key messages are dispatched.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  SendKey(window, GDK_KEY_PRESS, GDK_KEY_q, GDK_CONTROL_MASK);
  SendKey(window, GDK_KEY_RELEASE, GDK_KEY_q, GDK_CONTROL_MASK);
  SendKey(window, GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  // All queued messages are dispatched before the condition is tested, so both key presses are
  // recorded by the time a release is found.
  ASSERT_TRUE(PumpUntilPosted(WM_KEYUP));
  const std::vector<Posted> downs = Messages(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_CONTROL));
  // Letters arrive as their upper-case codes, whether or not Shift is held.
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(downs[1].hwnd, child);

  // With the focus nowhere in the window, the window itself gets them.
  record.messages.clear();
  SetFocus(nullptr);
  SendKey(window, GDK_KEY_PRESS, GDK_KEY_Return, GdkModifierType(0));
  ASSERT_TRUE(PumpUntilPosted(WM_KEYDOWN));
  EXPECT_EQ(Messages(WM_KEYDOWN).front().hwnd, main_);
  EXPECT_EQ(Messages(WM_KEYDOWN).front().wParam, static_cast<WPARAM>(VK_RETURN));

  GtkWidget* area = ClientAreaOf(main_);
  SendClick(area, GDK_BUTTON_PRESS, 30, 40);
  // One pixel away from the press, so that the two messages cannot be confused by their position.
  SendClick(area, GDK_BUTTON_RELEASE, 31, 41);
  ASSERT_TRUE(PumpUntilPosted(WM_LBUTTONUP));
  ASSERT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Messages(WM_LBUTTONDOWN).front().wParam, MK_LBUTTON);
  // x is in the low word and y in the high one: (30, 40) is 0x0028001E.
  EXPECT_EQ(Messages(WM_LBUTTONDOWN).front().lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(Messages(WM_LBUTTONUP).front().lParam, MAKELPARAM(31, 41));
}

TEST_F(GtkDisplayTest, AnotherThreadsSendsRunOnTheWaitingGtkThreadWhichKeepsPainting) {
  const HWND label = Child(kStaticClassName, L"Update", WS_VISIBLE, RECT{10, 300, 200, 330});
  const std::thread::id gtkThread = std::this_thread::get_id();
  std::atomic<bool> sawGreen{false};
  std::atomic<bool> sawHidden{false};
  std::thread worker([&] {
    SendMessageW(main_, kTurnGreen, 0, 0);
    // Each send waits for the GTK thread's answer. The limit on polls ends the loop even if green
    // never appears, so the test fails instead of hanging.
    for (int poll = 0; poll < 5000 && !sawGreen; ++poll)
      sawGreen = SendMessageW(main_, kScreenShowsGreen, 0, 0) != 0;
    // A change made on this thread reaches the widget on the GTK thread.
    ShowWindow(label, SW_HIDE);
    for (int poll = 0; poll < 5000 && !sawHidden; ++poll)
      sawHidden = SendMessageW(main_, kLabelHidden, reinterpret_cast<WPARAM>(label), 0) != 0;
    // Posted whether or not the polls succeeded, because the loop below would otherwise go on
    // waiting.
    PostMessageW(main_, kFinished, 0, 0);
  });
  MSG msg;
  // Nothing here iterates GLib, unlike PumpUntil: GetMessageW itself has to serve the worker's
  // sends and let GTK paint while it waits.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageW(&msg);
    if (msg.message == kFinished) break;
  }
  // The worker uses local variables by reference, so it must have ended before they are read here
  // and go out of scope.
  worker.join();
  EXPECT_EQ(record.sentOn, gtkThread);
  EXPECT_TRUE(sawGreen) << "the repaint never reached the screen while the thread waited";
  EXPECT_TRUE(sawHidden);
}

struct KeyCase {
  guint keyval;
  // 0 stands for a key that has no code in the mapping, such as F1 or the space bar.
  int key;
};

TEST(VirtualKeyTest, DesktopKeysBecomeThePlatformsKeyCodes) {
  // Several desktop keys may share one code: left and right Control both give VK_CONTROL, and the
  // keypad's Enter gives VK_RETURN. The keypad's digits and signs keep codes of their own.
  const std::vector<KeyCase> cases = {
      {GDK_KEY_a, 'A'},
      {GDK_KEY_z, 'Z'},
      {GDK_KEY_Q, 'Q'},  // with Shift or Caps Lock
      {GDK_KEY_0, '0'},
      {GDK_KEY_9, '9'},
      {GDK_KEY_Return, VK_RETURN},
      {GDK_KEY_KP_Enter, VK_RETURN},
      {GDK_KEY_Escape, VK_ESCAPE},
      {GDK_KEY_Tab, VK_TAB},
      {GDK_KEY_ISO_Left_Tab, VK_TAB},  // Tab with Shift
      {GDK_KEY_BackSpace, VK_BACK},
      {GDK_KEY_Left, VK_LEFT},
      {GDK_KEY_Up, VK_UP},
      {GDK_KEY_Right, VK_RIGHT},
      {GDK_KEY_Down, VK_DOWN},
      {GDK_KEY_F5, VK_F5},
      {GDK_KEY_Shift_R, VK_SHIFT},
      {GDK_KEY_Control_L, VK_CONTROL},
      {GDK_KEY_Control_R, VK_CONTROL},
      {GDK_KEY_Alt_L, VK_MENU},
      {GDK_KEY_plus, VK_OEM_PLUS},   // its own key on some layouts
      {GDK_KEY_equal, VK_OEM_PLUS},  // plus with Shift on others
      {GDK_KEY_minus, VK_OEM_MINUS},
      {GDK_KEY_KP_Add, VK_ADD},
      {GDK_KEY_KP_Subtract, VK_SUBTRACT},
      {GDK_KEY_KP_0, VK_NUMPAD0},
      {GDK_KEY_F1, 0},
      {GDK_KEY_odiaeresis, 0},
      {GDK_KEY_space, 0},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(platform::gtk::VirtualKeyOf(c.keyval), c.key) << gdk_keyval_name(c.keyval);
}

struct GeometryCase {
  const char* name;
  DWORD type;  // REG_NONE: no value at all
  DWORD width;
  int screenWidth;
  int menuBarHeight;
};

TEST(ScreenGeometryTest, TheScreenWidthValueChoosesTheSmallScreenOnlyWhenItSays240) {
  const std::vector<GeometryCase> cases = {
      {"no value", REG_NONE, 0, 480, 52},     {"240", REG_DWORD, 240, 240, 26},
      {"480", REG_DWORD, 480, 480, 52},       {"another width", REG_DWORD, 320, 480, 52},
      {"not a number", REG_SZ, 240, 480, 52},
  };
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Platform\\Display", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const GeometryCase& c : cases) {
    // Removes the previous case's value so that none carries over; in the first case there is
    // normally nothing to delete, and the result is ignored.
    RegDeleteValueW(key, L"ScreenWidth");
    if (c.type == REG_DWORD) {
      RegSetValueExW(key, L"ScreenWidth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.width),
                     sizeof(c.width));
    } else if (c.type == REG_SZ) {
      // The digits say 240 but the type is a string, so the large screen is still expected: the
      // value's type counts as well as its content. The size written includes the terminating
      // null.
      const wchar_t text[] = L"240";
      RegSetValueExW(key, L"ScreenWidth", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     sizeof(text));
    }
    const platform::gtk::ScreenGeometry geometry = platform::gtk::ReadScreenGeometry();
    // The screen is always 3 to 4: 240 gives 320 and 480 gives 640. The default window is the
    // screen less a strip at the top as high as the menu bar, for example {0, 26, 240, 320}.
    const int height = c.screenWidth * 4 / 3;
    EXPECT_EQ(geometry.screen, (RECT{0, 0, c.screenWidth, height})) << c.name;
    EXPECT_EQ(geometry.menuBarHeight, c.menuBarHeight) << c.name;
    EXPECT_EQ(geometry.defaultWindow, (RECT{0, c.menuBarHeight, c.screenWidth, height})) << c.name;
  }
  // The store is shared by all tests of this program, so a value left behind could change the
  // screen size for a later one.
  RegDeleteValueW(key, L"ScreenWidth");
  RegCloseKey(key);
}

}  // namespace
