#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/device_context.h"
#include "platform/display.h"
#include "platform/mutex.h"
#include "platform/window_surface.h"

namespace {

using platform::Display;

// The one lock of the window core: it guards the table of windows and classes, the focus and
// the foreground, every thread's queue and the answer of every sent message. Its destructor does
// nothing, so threads that outlive main() may still take it.
platform::Mutex gCoreMutex;
static_assert(std::is_trivially_destructible_v<platform::Mutex>);

struct ThreadQueue;

// A call of SendMessageW waiting for another thread's window procedure.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result SL_GUARDED_BY(gCoreMutex) = 0;
  bool done SL_GUARDED_BY(gCoreMutex) = false;
  std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
  std::thread::id thread;
  std::unique_ptr<platform::Waiter> waiter;  // set before the queue is shared, never replaced
  std::deque<MSG> posted SL_GUARDED_BY(gCoreMutex);
  std::deque<std::shared_ptr<SentMessage>> incoming SL_GUARDED_BY(gCoreMutex);
  bool quitPosted SL_GUARDED_BY(gCoreMutex) = false;
  int quitCode SL_GUARDED_BY(gCoreMutex) = 0;
  bool alive SL_GUARDED_BY(gCoreMutex) = true;  // false once the thread has ended
};

struct WindowClass {
  std::wstring name;
  UINT style = 0;
  WNDPROC proc = nullptr;
};

struct Window {
  std::wstring className;
  WNDPROC proc = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  HWND parent = nullptr;  // parent of a child window, owner of a top-level one
  bool child = false;
  int controlId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect;  // parent's client coordinates for a child, screen coordinates otherwise
  std::wstring text;
  bool invalid = false;
  bool erase = false;
  RECT invalidRect;
  bool destroying = false;  // DestroyWindow has begun; the handle stays valid until it ends
};

// Handles are keys of the window table, never addresses: a stale handle finds nothing, and no
// handle is given out twice. They are multiples of 4 so that the lowest bit stays free for
// SetForegroundWindow's flag.
constexpr std::uintptr_t kHandleStep = 4;
constexpr std::uintptr_t kFirstHandle = 0x10000;

HWND ToHandle(std::uintptr_t key) {
  return reinterpret_cast<HWND>(key);
}
std::uintptr_t ToKey(HWND hwnd) {
  return reinterpret_cast<std::uintptr_t>(hwnd);
}

struct State {
  std::map<std::uintptr_t, Window> windows SL_GUARDED_BY(gCoreMutex);  // in creation order
  std::vector<WindowClass> classes SL_GUARDED_BY(gCoreMutex);
  std::uintptr_t nextHandle SL_GUARDED_BY(gCoreMutex) = kFirstHandle;
  ATOM nextAtom SL_GUARDED_BY(gCoreMutex) = 0xC000;
  HWND focus SL_GUARDED_BY(gCoreMutex) = nullptr;
  HWND foreground SL_GUARDED_BY(gCoreMutex) = nullptr;
};

// Never destroyed: a thread that outlives main() may still post or send.
State& TheState() {
  static State* state = new State;
  return *state;
}

// Never called with the state's lock held: the backend's construction registers classes.
Display& TheDisplay() {
  static Display& display = platform::GetDisplay();
  return display;
}

using Lock = platform::MutexLock;

DWORD NowMilliseconds() {
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<std::wint_t>(x)) == std::towlower(static_cast<std::wint_t>(y));
  });
}

bool IsEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{} : r;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

RECT ClientRectOf(const Window& w) {
  return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

bool OnOwnThread(const Window& w) {
  return w.queue->thread == std::this_thread::get_id();
}

// ---- Helpers that expect the state's lock to be held.

Window* FindLocked(State& s, HWND hwnd) SL_REQUIRES(gCoreMutex) {
  const auto it = s.windows.find(ToKey(hwnd));
  return it == s.windows.end() ? nullptr : &it->second;
}

const WindowClass* FindClassLocked(const State& s, std::wstring_view name) SL_REQUIRES(gCoreMutex) {
  for (const WindowClass& c : s.classes) {
    if (EqualNoCase(c.name, name)) return &c;
  }
  return nullptr;
}

bool VisibleLocked(State& s, const Window& w) SL_REQUIRES(gCoreMutex) {
  for (const Window* cur = &w; cur != nullptr; cur = FindLocked(s, cur->parent)) {
    if ((cur->style & WS_VISIBLE) == 0) return false;
    if (!cur->child) return true;
  }
  return false;  // a child whose parent is gone
}

// Adds part of the client area (all of it for nullptr) to what needs painting and wakes the
// window's thread. Returns the part added, empty when nothing was.
RECT InvalidateLocked(Window& w, const RECT* rect, bool erase) SL_REQUIRES(gCoreMutex) {
  const RECT client = ClientRectOf(w);
  const RECT part = rect != nullptr ? Intersect(*rect, client) : client;
  if (IsEmpty(part)) return RECT{};
  w.invalidRect = w.invalid ? Union(w.invalidRect, part) : part;
  w.invalid = true;
  w.erase = w.erase || erase;
  w.queue->waiter->Wake();
  return part;
}

void CompleteLocked(SentMessage& sent, LRESULT result) SL_REQUIRES(gCoreMutex) {
  sent.result = result;
  sent.done = true;
  sent.sender->waiter->Wake();
}

HWND PaintPendingLocked(State& s, const ThreadQueue& queue, HWND filter) SL_REQUIRES(gCoreMutex) {
  for (auto& [key, w] : s.windows) {
    if (w.queue.get() != &queue || !w.invalid || w.destroying) continue;
    if (filter != nullptr && ToHandle(key) != filter) continue;
    if (VisibleLocked(s, w)) return ToHandle(key);
  }
  return nullptr;
}

bool InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// The next message other than a sent one: posted messages, then quit, then paint.
bool NextMessageLocked(State& s, ThreadQueue& queue, HWND filter, UINT min, UINT max, bool remove,
                       MSG* msg) SL_REQUIRES(gCoreMutex) {
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if ((filter != nullptr && it->hwnd != filter) || !InRange(it->message, min, max)) continue;
    *msg = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  if (queue.quitPosted && InRange(WM_QUIT, min, max)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, NowMilliseconds(), {}};
    if (remove) queue.quitPosted = false;
    return true;
  }
  if (!InRange(WM_PAINT, min, max)) return false;
  const HWND paint = PaintPendingLocked(s, queue, filter);
  if (paint == nullptr) return false;
  *msg = MSG{paint, WM_PAINT, 0, 0, NowMilliseconds(), {}};  // stays until validated
  return true;
}

POINT ScreenOriginLocked(State& s, const Window& w) SL_REQUIRES(gCoreMutex) {
  POINT origin{w.rect.left, w.rect.top};
  if (!w.child) return origin;
  const Window* parent = FindLocked(s, w.parent);
  if (parent == nullptr) return origin;
  const POINT base = ScreenOriginLocked(s, *parent);
  return POINT{base.x + origin.x, base.y + origin.y};
}

// ---- Threads and their queues.

void EndThread(const std::shared_ptr<ThreadQueue>& queue);

class QueueHolder {
 public:
  QueueHolder() : queue_(std::make_shared<ThreadQueue>()) {
    queue_->thread = std::this_thread::get_id();
    queue_->waiter = TheDisplay().CreateWaiter();
  }
  ~QueueHolder() { EndThread(queue_); }
  QueueHolder(const QueueHolder&) = delete;
  QueueHolder& operator=(const QueueHolder&) = delete;

  const std::shared_ptr<ThreadQueue>& queue() const { return queue_; }

 private:
  std::shared_ptr<ThreadQueue> queue_;
};

// Never called with the state's lock held: the first call on a thread asks the backend.
const std::shared_ptr<ThreadQueue>& CurrentQueue() {
  thread_local QueueHolder holder;
  return holder.queue();
}

// A window that goes away takes the focus and the foreground with it, if it has them; the
// flags tell the caller what to report to the display once the lock is released.
void ForgetLocked(State& s, HWND hwnd, bool& focusLost, bool& foregroundLost)
    SL_REQUIRES(gCoreMutex) {
  if (s.focus == hwnd) {
    s.focus = nullptr;
    focusLost = true;
  }
  if (s.foreground == hwnd) {
    s.foreground = nullptr;
    foregroundLost = true;
  }
}

// The thread's windows go with it. Their procedures cannot run any more, so they get no
// messages; whoever waits for them gets 0.
void EndThread(const std::shared_ptr<ThreadQueue>& queue) {
  State& s = TheState();
  std::vector<HWND> gone;
  bool focusLost = false;
  bool foregroundLost = false;
  {
    Lock lock(gCoreMutex);
    queue->alive = false;
    for (const auto& sent : queue->incoming)
      CompleteLocked(*sent, 0);
    queue->incoming.clear();
    queue->posted.clear();
    for (auto it = s.windows.begin(); it != s.windows.end();) {
      if (it->second.queue != queue) {
        ++it;
        continue;
      }
      const HWND hwnd = ToHandle(it->first);
      gone.push_back(hwnd);
      ForgetLocked(s, hwnd, focusLost, foregroundLost);
      it = s.windows.erase(it);
    }
  }
  if (gone.empty() && !focusLost && !foregroundLost) return;
  Display& display = TheDisplay();
  if (focusLost) display.FocusChanged(nullptr);
  if (foregroundLost) display.ForegroundChanged(nullptr);
  // A child is always newer than its parent, so the newest go first.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    platform::DropWindowSurface(*it);
    display.WindowDestroyed(*it);
  }
}

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr || !OnOwnThread(*w)) return 0;
    proc = w->proc;
  }
  return proc(hwnd, message, wParam, lParam);
}

// Runs the oldest message sent to this thread by another one; false when there is none.
bool RunOneIncoming(ThreadQueue& queue) {
  std::shared_ptr<SentMessage> sent;
  {
    Lock lock(gCoreMutex);
    if (queue.incoming.empty()) return false;
    sent = std::move(queue.incoming.front());
    queue.incoming.pop_front();
  }
  const LRESULT result = CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
  Lock lock(gCoreMutex);
  CompleteLocked(*sent, result);
  return true;
}

void RunIncoming(ThreadQueue& queue) {
  while (RunOneIncoming(queue)) {
  }
}

LRESULT SendToOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ThreadQueue>& self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = self;
  State& s = TheState();
  {
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr || !w->queue->alive) return 0;
    w->queue->incoming.push_back(sent);
    w->queue->waiter->Wake();
  }
  for (;;) {
    {
      Lock lock(gCoreMutex);
      if (sent->done) return sent->result;
    }
    if (RunOneIncoming(*self)) continue;
    self->waiter->Wait();
  }
}

// ---- Destruction.

// Takes the window off the table: its queued messages go, its waiting senders get 0.
void RemoveWindow(HWND hwnd) {
  State& s = TheState();
  bool focusLost = false;
  bool foregroundLost = false;
  {
    Lock lock(gCoreMutex);
    const auto it = s.windows.find(ToKey(hwnd));
    if (it == s.windows.end()) return;
    ThreadQueue& queue = *it->second.queue;
    std::erase_if(queue.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    for (auto sent = queue.incoming.begin(); sent != queue.incoming.end();) {
      if ((*sent)->hwnd != hwnd) {
        ++sent;
        continue;
      }
      CompleteLocked(**sent, 0);
      sent = queue.incoming.erase(sent);
    }
    ForgetLocked(s, hwnd, focusLost, foregroundLost);
    s.windows.erase(it);
  }
  Display& display = TheDisplay();
  if (focusLost) display.FocusChanged(nullptr);
  if (foregroundLost) display.ForegroundChanged(nullptr);
  platform::DropWindowSurface(hwnd);
  display.WindowDestroyed(hwnd);
}

// The oldest child or owned window of parent not yet being destroyed, now marked as being so.
HWND ClaimNextDependent(HWND parent) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  for (auto& [key, w] : s.windows) {
    if (w.parent != parent || w.destroying) continue;
    w.destroying = true;
    return ToHandle(key);
  }
  return nullptr;
}

void DestroyClaimed(HWND hwnd) {
  // A dependent window on another thread gets its WM_DESTROY there.
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  while (const HWND dependent = ClaimNextDependent(hwnd))
    DestroyClaimed(dependent);
  RemoveWindow(hwnd);
}

// ---- Device contexts.

// What a new device context of a window draws on, read under the lock and used after it.
struct DrawingArea {
  bool hasSurface = false;  // top-level windows only; children are drawn by their peers
  RECT client;
  std::vector<RECT> children;  // visible child windows, cut out of the parent's drawing
};

DrawingArea DrawingAreaLocked(const State& s, HWND hwnd, const Window& w) SL_REQUIRES(gCoreMutex) {
  DrawingArea area;
  area.hasSurface = !w.child;
  area.client = ClientRectOf(w);
  for (const auto& [key, other] : s.windows) {
    if (other.child && other.parent == hwnd && (other.style & WS_VISIBLE) != 0)
      area.children.push_back(other.rect);
  }
  return area;
}

// A device context of hwnd (nullptr: the screen, which has nothing to draw on).
HDC NewDeviceContext(HWND hwnd, DrawingArea area) {
  cairo_surface_t* surface = nullptr;
  unsigned long record = 0;
  if (area.hasSurface) {
    surface = platform::AcquireWindowSurface(hwnd, area.client.right, area.client.bottom, record);
  }
  return platform::AddDeviceContext(
      DeviceContext::ForWindow(hwnd, surface, record, std::move(area.children)));
}

// Releases a device context of hwnd; false when it is not one.
bool ReleaseDeviceContext(HWND hwnd, HDC hdc) {
  if (platform::TakeWindowDeviceContext(hwnd, hdc) == nullptr) return false;
  if (IsWindow(hwnd)) TheDisplay().WindowPainted(hwnd);
  return true;
}

RECT ResolveTopLevelRect(int x, int y, int width, int height) {
  RECT defaults{};
  if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) defaults = TheDisplay().DefaultWindowRect();
  if (x == CW_USEDEFAULT) {
    x = defaults.left;
    y = defaults.top;
  }
  if (width == CW_USEDEFAULT) {
    width = defaults.right - defaults.left;
    height = defaults.bottom - defaults.top;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

RECT ResolveChildRect(int x, int y, int width, int height) {
  if (x == CW_USEDEFAULT) {
    x = 0;
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    width = 0;
    height = 0;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x00400000});

}  // namespace

HINSTANCE GetModuleHandleW(const wchar_t* moduleName) {
  return moduleName == nullptr ? kInstance : nullptr;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
  if (windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == L'\0') return 0;
  State& s = TheState();
  Lock lock(gCoreMutex);
  if (FindClassLocked(s, windowClass->lpszClassName) != nullptr) return 0;
  s.classes.push_back(
      WindowClass{windowClass->lpszClassName, windowClass->style, windowClass->lpfnWndProc});
  return s.nextAtom++;
}

BOOL UnregisterClassW(const wchar_t* className, HINSTANCE /*instance*/) {
  if (className == nullptr) return FALSE;
  State& s = TheState();
  Lock lock(gCoreMutex);
  const auto it = std::ranges::find_if(
      s.classes, [className](const WindowClass& c) { return EqualNoCase(c.name, className); });
  if (it == s.classes.end()) return FALSE;
  for (const auto& [key, w] : s.windows) {
    if (EqualNoCase(w.className, className)) return FALSE;
  }
  s.classes.erase(it);
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
  if (className == nullptr) return nullptr;
  Display& display = TheDisplay();
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  const bool child = (style & WS_CHILD) != 0;
  if (child && parent == nullptr) return nullptr;
  const RECT rect =
      child ? ResolveChildRect(x, y, width, height) : ResolveTopLevelRect(x, y, width, height);

  platform::WindowDescription description;
  RECT invalidated{};
  State& s = TheState();
  {
    Lock lock(gCoreMutex);
    const WindowClass* windowClass = FindClassLocked(s, className);
    if (windowClass == nullptr) return nullptr;
    if (parent != nullptr) {
      const Window* p = FindLocked(s, parent);
      if (p == nullptr || p->destroying) return nullptr;
    }
    Window w;
    w.className = windowClass->name;
    w.proc = windowClass->proc;
    w.queue = queue;
    w.parent = parent;
    w.child = child;
    w.controlId = child ? static_cast<int>(reinterpret_cast<std::intptr_t>(menu)) : 0;
    w.style = style;
    w.exStyle = exStyle;
    w.rect = rect;
    w.text = windowName != nullptr ? windowName : L"";
    const HWND hwnd = ToHandle(s.nextHandle);
    s.nextHandle += kHandleStep;
    Window& added = s.windows.emplace(ToKey(hwnd), std::move(w)).first->second;
    if ((style & WS_VISIBLE) != 0) invalidated = InvalidateLocked(added, nullptr, true);
    description = platform::WindowDescription{hwnd,  parent,  added.className, added.text,
                                              style, exStyle, added.controlId, rect};
  }
  const HWND hwnd = description.hwnd;
  display.WindowCreated(description);
  if (!IsEmpty(invalidated)) display.WindowInvalidated(hwnd, invalidated);

  CREATESTRUCTW create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cy = rect.bottom - rect.top;
  create.cx = rect.right - rect.left;
  create.y = rect.top;
  create.x = rect.left;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    Window* w = FindLocked(s, hwnd);
    if (w == nullptr || w->destroying || !OnOwnThread(*w)) return FALSE;
    w->destroying = true;
  }
  DestroyClaimed(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  return FindLocked(s, hwnd) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  const Window* w = FindLocked(s, hwnd);
  if (w == nullptr || FindLocked(s, w->parent) == nullptr) return nullptr;
  return w->parent;
}

int GetDlgCtrlID(HWND hwnd) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  const Window* w = FindLocked(s, hwnd);
  return w != nullptr ? w->controlId : 0;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return FALSE;
  State& s = TheState();
  Lock lock(gCoreMutex);
  const Window* w = FindLocked(s, hwnd);
  if (w == nullptr) return FALSE;
  *rect = ClientRectOf(*w);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return FALSE;
  State& s = TheState();
  Lock lock(gCoreMutex);
  const Window* w = FindLocked(s, hwnd);
  if (w == nullptr) return FALSE;
  const POINT origin = ScreenOriginLocked(s, *w);
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
               origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  const RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  bool moved = false;
  bool sized = false;
  RECT invalidated{};
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return FALSE;
    moved = w->rect.left != rect.left || w->rect.top != rect.top;
    sized = w->rect.right - w->rect.left != rect.right - rect.left ||
            w->rect.bottom - w->rect.top != rect.bottom - rect.top;
    w->rect = rect;
    if (repaint) invalidated = InvalidateLocked(*w, nullptr, true);
  }
  if (sized) platform::ResizeWindowSurface(hwnd, rect.right - rect.left, rect.bottom - rect.top);
  Display& display = TheDisplay();
  if (moved || sized) display.WindowMoved(hwnd, rect);
  if (!IsEmpty(invalidated)) display.WindowInvalidated(hwnd, invalidated);
  if (moved) {
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  if (sized) {
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                            static_cast<WORD>(rect.bottom - rect.top)));
  }
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  const bool show = command != SW_HIDE;
  bool wasVisible = false;
  RECT invalidated{};
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    if (show == wasVisible) return wasVisible ? TRUE : FALSE;
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    if (show) invalidated = InvalidateLocked(*w, nullptr, true);
  }
  Display& display = TheDisplay();
  display.WindowShown(hwnd, show);
  if (!IsEmpty(invalidated)) display.WindowInvalidated(hwnd, invalidated);
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  const Window* w = FindLocked(s, hwnd);
  return w != nullptr && VisibleLocked(s, *w) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, const wchar_t* text) {
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, wchar_t* buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  buffer[0] = L'\0';
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND SetFocus(HWND hwnd) {
  State& s = TheState();
  HWND previous = nullptr;
  {
    Lock lock(gCoreMutex);
    if (hwnd != nullptr && FindLocked(s, hwnd) == nullptr) return nullptr;
    previous = s.focus;
    if (previous == hwnd) return previous;
  }
  if (previous != nullptr) {
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  {
    Lock lock(gCoreMutex);
    // The window losing the focus may have destroyed the one gaining it.
    if (hwnd != nullptr && FindLocked(s, hwnd) == nullptr) return nullptr;
    s.focus = hwnd;
  }
  TheDisplay().FocusChanged(hwnd);
  if (hwnd != nullptr) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  State& s = TheState();
  Lock lock(gCoreMutex);
  return s.focus;
}

BOOL SetForegroundWindow(HWND hwnd) {
  const HWND target = ToHandle(ToKey(hwnd) & ~std::uintptr_t{1});
  State& s = TheState();
  HWND top = nullptr;
  {
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, target);
    if (w == nullptr) return FALSE;
    top = target;
    while (w->child) {
      const Window* parent = FindLocked(s, w->parent);
      if (parent == nullptr) break;
      top = w->parent;
      w = parent;
    }
    if (s.foreground == top) return TRUE;
    s.foreground = top;
  }
  TheDisplay().ForegroundChanged(top);
  return TRUE;
}

HWND GetForegroundWindow() {
  State& s = TheState();
  Lock lock(gCoreMutex);
  return s.foreground;
}

HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  for (const auto& [key, w] : s.windows) {
    if (w.child || w.destroying) continue;
    if (className != nullptr && !EqualNoCase(w.className, className)) continue;
    if (windowName != nullptr && !EqualNoCase(w.text, windowName)) continue;
    return ToHandle(key);
  }
  return nullptr;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  RECT invalidated{};
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return FALSE;
    invalidated = InvalidateLocked(*w, rect, erase != FALSE);
  }
  if (!IsEmpty(invalidated)) TheDisplay().WindowInvalidated(hwnd, invalidated);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  State& s = TheState();
  Lock lock(gCoreMutex);
  Window* w = FindLocked(s, hwnd);
  if (w == nullptr) return FALSE;
  // The invalid area is kept as its bounds, so only a rectangle covering them validates.
  if (rect == nullptr || Contains(*rect, w->invalidRect)) {
    w->invalid = false;
    w->erase = false;
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  bool pending = false;
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return FALSE;
    pending = w->invalid && VisibleLocked(s, *w);
  }
  if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  DrawingArea area;
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return nullptr;
    paint->fErase = w->erase ? TRUE : FALSE;
    paint->rcPaint = w->invalid ? w->invalidRect : RECT{};
    w->invalid = false;
    w->erase = false;
    area = DrawingAreaLocked(s, hwnd, *w);
  }
  paint->hdc = NewDeviceContext(hwnd, std::move(area));
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  return ReleaseDeviceContext(hwnd, paint->hdc) ? TRUE : FALSE;
}

HDC GetDC(HWND hwnd) {
  DrawingArea area;
  if (hwnd != nullptr) {
    State& s = TheState();
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return nullptr;
    area = DrawingAreaLocked(s, hwnd, *w);
  }
  return NewDeviceContext(hwnd, std::move(area));
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  return ReleaseDeviceContext(hwnd, hdc) ? 1 : 0;
}

HWND WindowFromDC(HDC hdc) {
  const DeviceContext* dc = platform::FindDeviceContext(hdc);
  return dc != nullptr ? dc->window : nullptr;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  if (hwnd == nullptr) queue = CurrentQueue();  // a message for the posting thread itself
  State& s = TheState();
  Lock lock(gCoreMutex);
  if (hwnd != nullptr) {
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return FALSE;
    queue = w->queue;
  }
  if (!queue->alive) return FALSE;
  queue->posted.push_back(MSG{hwnd, message, wParam, lParam, NowMilliseconds(), {}});
  queue->waiter->Wake();
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    State& s = TheState();
    Lock lock(gCoreMutex);
    const Window* w = FindLocked(s, hwnd);
    if (w == nullptr) return 0;
    if (OnOwnThread(*w)) proc = w->proc;
  }
  if (proc != nullptr) return proc(hwnd, message, wParam, lParam);
  return SendToOtherThread(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  Lock lock(gCoreMutex);
  queue->quitPosted = true;
  queue->quitCode = exitCode;
  queue->waiter->Wake();
}

BOOL GetMessageW(MSG* msg, HWND filterWindow, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  State& s = TheState();
  for (;;) {
    RunIncoming(*queue);
    {
      Lock lock(gCoreMutex);
      if (NextMessageLocked(s, *queue, filterWindow, filterMin, filterMax, true, msg)) {
        return msg->message == WM_QUIT ? 0 : 1;
      }
      if (!queue->incoming.empty()) continue;
    }
    queue->waiter->Wait();
  }
}

BOOL PeekMessageW(MSG* msg, HWND filterWindow, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  RunIncoming(*queue);
  State& s = TheState();
  Lock lock(gCoreMutex);
  const bool take = (remove & PM_REMOVE) != 0;
  return NextMessageLocked(s, *queue, filterWindow, filterMin, filterMax, take, msg) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* /*msg*/) {
  return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = TheState();
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      std::wstring newText = text != nullptr ? text : L"";
      {
        Lock lock(gCoreMutex);
        Window* w = FindLocked(s, hwnd);
        if (w == nullptr) return FALSE;
        w->text = newText;
      }
      TheDisplay().WindowTextChanged(hwnd, newText);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<wchar_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      Lock lock(gCoreMutex);
      const Window* w = FindLocked(s, hwnd);
      if (w == nullptr) return 0;
      const size_t count = std::min<size_t>(wParam - 1, w->text.size());
      std::copy_n(w->text.begin(), count, buffer);
      buffer[count] = L'\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(gCoreMutex);
      const Window* w = FindLocked(s, hwnd);
      return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(hwnd, &paint) != nullptr) EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return 0;
  }
}

namespace platform {

void WaitForQueuedMessage() {
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  State& s = TheState();
  for (;;) {
    {
      Lock lock(gCoreMutex);
      MSG msg;
      if (!queue->incoming.empty()) return;
      if (NextMessageLocked(s, *queue, nullptr, 0, 0, false, &msg)) return;
    }
    queue->waiter->Wait();
  }
}

}  // namespace platform
