/*
 * Drives and watches an X display from outside, over a connection of its own. It copies the root
 * window into 0xRRGGBB pixels, finds windows by title, and injects pointer and key events through
 * XTest. The waits poll with fresh screenshots or window walks, and the screenshot waits hand
 * their picture back through last, which TabToNextField carries from one wait to the next. When
 * the display cannot be opened display_ stays null, and methods that talk to the server check it
 * first. Input calls end with XSync: the server has then handled the events, but the program on
 * screen may not have reacted yet, so a wait should follow.
 */
#include "testing/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <functional>
#include <thread>

namespace sltest {
namespace {

// The component of a pixel under one of the image's masks, scaled to 8 bits.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no lowest set bit, and the search below would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0)
    ++shift;
  // For a 5-6-5 screen the green mask 0x07E0 gives a shift of 5 and a maximum of 63, so 63 becomes
  // 255 and 32 becomes 129.
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long maximum = mask >> shift;
  return static_cast<std::uint32_t>(value * 255 / maximum);
}

// A window whose program has just ended goes with its connection, which holding the server
// does not stop: asking about it then is an error that would end this process. Such a window
// is simply not there any more.
int IgnoreGoneWindow(::Display* /*display*/, XErrorEvent* /*error*/) {
  // Xlib ignores the value; returning at all is what matters, since the default handler exits the
  // process. The failed request then reports failure to its caller.
  return 0;
}

// Visits a window before its children, depth first. If the window has gone, its subtree is skipped
// and the walk continues with its siblings.
void ForEachWindow(::Display* display, Window window, const std::function<void(Window)>& visit) {
  visit(window);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i)
    ForEachWindow(display, children[i], visit);
  if (children != nullptr) XFree(children);
}

}  // namespace

// Right and bottom are exclusive, and the area is clipped to the picture, so one wholly outside
// gives 0.
int Screenshot::Count(int left, int top, int right, int bottom, std::uint32_t colour) const {
  int found = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
      if (At(x, y) == colour) ++found;
    }
  }
  return found;
}

bool Screenshot::SavePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return false;
  // This format keeps each pixel in 32 bits with the top byte unused, so the 0xRRGGBB values can
  // be stored as they are.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is in bytes and is cairo's to choose, so each row's start is computed from it and
  // not from the width.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x)
      row[x] = At(x, y);
  }
  // Tells cairo that the pixels were changed behind its back; this pairs with the flush before the
  // direct writes.
  cairo_surface_mark_dirty(surface);
  const bool saved = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return saved;
}

XScreen::XScreen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// A failure at any step gives a Screenshot without pixels.
Screenshot XScreen::Capture() {
  Screenshot shot;
  if (display_ == nullptr) return shot;
  const Window root = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, root, &attributes) == 0) return shot;
  XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // XGetPixel hides the image's byte order and depth; the masks then say where each colour
      // sits.
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                  static_cast<std::size_t>(x)] = (Channel(pixel, image->red_mask) << 16) |
                                                 (Channel(pixel, image->green_mask) << 8) |
                                                 Channel(pixel, image->blue_mask);
    }
  }
  // Frees the pixel data along with the image structure.
  XDestroyImage(image);
  return shot;
}

// On a timeout last still holds the newest capture, so a caller can inspect or save what was on
// screen. With a limit of zero no capture is made and last stays as it was.
bool XScreen::WaitForShot(const std::function<bool(const Screenshot&)>& check,
                          std::chrono::milliseconds limit, Screenshot& last) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    last = Capture();
    if (check(last)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Still means that two captures 250 ms apart are identical, so success takes at least that long
// and a change undone in between goes unnoticed. last is written only on success.
bool XScreen::WaitForStill(std::chrono::milliseconds limit, Screenshot& last) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Screenshot before = Capture();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Screenshot now = Capture();
    if (now.pixels == before.pixels) {
      last = std::move(now);
      return true;
    }
    before = std::move(now);
  }
  return false;
}

bool XScreen::TabToNextField(
    const std::function<bool(const Screenshot& before, const Screenshot& now)>& changed,
    Screenshot& last) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // last must show the screen before the key press when this is called. It is copied because
    // WaitForShot overwrites it; after a failed attempt the newest capture becomes the picture to
    // compare with.
    const Screenshot before = last;
    PressKey("Tab");
    // A Tab without visible effect is pressed again after 8 seconds, three times at most, so
    // giving up takes about 24 seconds.
    if (WaitForShot([&](const Screenshot& now) { return changed(before, now); },
                    std::chrono::seconds(8), last)) {
      return WaitForStill(std::chrono::seconds(30), last);
    }
  }
  return false;
}

std::optional<ScreenRect> XScreen::WaitForWindowTitled(const std::string& title,
                                                       std::optional<int> width,
                                                       std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<ScreenRect> windows = WindowsTitled(title);
    // With a width given, a window found under the title is not enough: the wait goes on until the
    // first match has exactly that width, as when a program resizes itself after opening.
    if (!windows.empty() && (!width || windows.front().width == *width)) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::vector<ScreenRect> XScreen::WindowsTitled(const std::string& title) {
  std::vector<ScreenRect> found;
  if (display_ == nullptr) return found;
  const Window root = DefaultRootWindow(display_);
  // A window the program destroys between the listing of its parent and the questions about it
  // would be an X error, which ends this process; with the server held, nothing changes during
  // the walk.
  XSync(display_, False);
  // The handler is shared by the whole process, so it is replaced only for the walk. The sync
  // above delivers errors of earlier requests to the old handler first.
  const auto previous = XSetErrorHandler(IgnoreGoneWindow);
  XGrabServer(display_);
  ForEachWindow(display_, root, [&](Window window) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) == 0 || name == nullptr) return;
    const bool matches = title == name;
    // Xlib allocated the name, so it is freed before any of the returns below.
    XFree(name);
    XWindowAttributes attributes;
    if (!matches || XGetWindowAttributes(display_, window, &attributes) == 0) return;
    // Viewable means that the window and all its ancestors are mapped; a hidden window with the
    // right title is left out.
    if (attributes.map_state != IsViewable) return;
    int x = 0;
    int y = 0;
    Window child = 0;
    // A window's own x and y are relative to its parent, which may be a window manager's frame, so
    // its corner is translated to root coordinates to match the screenshots.
    XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
    found.push_back({x, y, attributes.width, attributes.height, window});
  });
  // The release is only queued until the sync sends it. The sync also brings in late errors while
  // they are still ignored, so it must come before the old handler returns.
  XUngrabServer(display_);
  XSync(display_, False);
  XSetErrorHandler(previous);
  return found;
}

void XScreen::MovePointer(int x, int y) {
  if (display_ == nullptr) return;
  // The -1 means the screen the pointer is on. The last argument of the XTest calls is a delay in
  // milliseconds, and CurrentTime is 0, so events go out at once.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
}

void XScreen::Click(int x, int y) {
  if (display_ == nullptr) return;
  MovePointer(x, y);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

// A keysym is turned into the physical key that carries it, without its modifiers: "A" presses the
// same key as "a". PressShiftedKey holds Shift for the other case.
void XScreen::PressKey(const std::string& keysym, bool control) {
  if (display_ == nullptr) return;
  const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str()));
  const KeyCode ctrl = XKeysymToKeycode(display_, XStringToKeysym("Control_L"));
  if (control) XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, True, CurrentTime);
  XTestFakeKeyEvent(display_, key, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
  XSync(display_, False);
}

void XScreen::PressChord(const std::vector<std::string>& keysyms) {
  if (display_ == nullptr) return;
  std::vector<KeyCode> keys;
  for (const std::string& keysym : keysyms)
    keys.push_back(XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str())));
  for (const KeyCode key : keys)
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
  // Releasing in reverse keeps modifiers listed first down around the others: Control_L, Shift_L,
  // s is released as s, Shift_L, Control_L.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key)
    XTestFakeKeyEvent(display_, *key, False, CurrentTime);
  XSync(display_, False);
}

// Asks as a window manager's close button does, so the program can still save, prompt or refuse;
// the window may remain after this returns.
void XScreen::AskToClose(const ScreenRect& window) {
  if (display_ == nullptr || window.window == 0) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window.window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window.window, False, NoEventMask, &event);
  XSync(display_, False);
}

// The ScreenRect passed in keeps its old numbers, and a window manager may alter the request, so
// look the window up again for its real place and size.
void XScreen::MoveResize(const ScreenRect& window, int x, int y, int width, int height) {
  if (display_ == nullptr || window.window == 0) return;
  XMoveResizeWindow(display_, window.window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(display_, False);
}

bool XScreen::Resizable(const ScreenRect& window) {
  if (display_ == nullptr || window.window == 0) return false;
  XSizeHints hints{};
  long supplied = 0;
  // A window without size hints sets no limits and counts as resizable. One whose minimum and
  // maximum are both 640 by 480 does not; differing in one dimension is enough.
  if (XGetWMNormalHints(display_, window.window, &hints, &supplied) == 0) return true;
  const bool bounded = (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0;
  return !bounded || hints.min_width != hints.max_width || hints.min_height != hints.max_height;
}

void XScreen::PressShiftedKey(const std::string& keysym, bool control) {
  if (display_ == nullptr) return;
  const KeyCode shift = XKeysymToKeycode(display_, XStringToKeysym("Shift_L"));
  XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  // PressKey syncs its own events, but Shift stays down until the release below, which therefore
  // needs a sync too.
  PressKey(keysym, control);
  XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  XSync(display_, False);
}

}  // namespace sltest
