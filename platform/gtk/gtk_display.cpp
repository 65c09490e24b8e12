#include "platform/gtk/gtk_display.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common_controls.h"
#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/gtk/gtk_display_testing.h"
#include "platform/gtk/gtk_headers.h"
#include "platform/gtk/gtk_waiter.h"
#include "platform/gtk/html_viewer_widget.h"
#include "platform/gtk/screen_geometry.h"
#include "platform/gtk/virtual_keys.h"
#include "platform/html_view.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/window_surface.h"

namespace platform::gtk {
namespace {

constexpr UINT kProgramIcon = 101;
constexpr int kLargeScreenWidth = 480;
constexpr DWORD kStaticTypeMask = 0x1F;

// Labels fill their whole rectangle white with black text whatever the desktop's theme, and the
// menu bar's buttons give up the theme's padding so that a row of them fits the bar's height.
// On the small screen the bar's labels are set smaller, so that five of them share 240 pixels.
constexpr char kStyleSheet[] =
    ".scorelane-static { background-color: #ffffff; color: #000000; }\n"
    ".scorelane-menubar button { padding: 0; min-height: 0; min-width: 0; margin: 0; }\n"
    ".scorelane-menubar-small button { font-size: 8pt; }\n";

// The narrowest and lowest a main window's client area may be made on the desktop.
constexpr int kMinimumClientWidth = 120;
constexpr int kMinimumClientHeight = 120;

// Our own reference to a widget. Letting it go destroys the widget (which takes it out of its
// container) and releases it; a widget that its container destroyed first is then only released.
class WidgetRef {
 public:
  WidgetRef() = default;
  explicit WidgetRef(GtkWidget* widget) : widget_(widget) {
    if (widget_ != nullptr) g_object_ref_sink(widget_);
  }
  ~WidgetRef() { Reset(); }
  WidgetRef(const WidgetRef&) = delete;
  WidgetRef& operator=(const WidgetRef&) = delete;
  WidgetRef& operator=(WidgetRef&& other) noexcept {
    if (this != &other) {
      Reset();
      widget_ = std::exchange(other.widget_, nullptr);
    }
    return *this;
  }

  GtkWidget* get() const { return widget_; }

  void Reset() {
    if (widget_ == nullptr) return;
    GtkWidget* widget = std::exchange(widget_, nullptr);
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }

 private:
  GtkWidget* widget_ = nullptr;
};

enum class Kind { Unshown, TopLevel, Dialog, MenuBar, Viewer, Label, Icon, Progress };

// What the display shows for one core window.
struct Peer {
  Kind kind = Kind::Unshown;
  HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
  bool child = false;
  RECT rect;
  bool visible = false;

  // A top-level window or dialog: its GtkWindow holds a column of the client area (a layout
  // with the drawing area and the child windows' widgets) and, below it, the owned bar's row.
  WidgetRef window;
  GtkWidget* column = nullptr;
  GtkWidget* client = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* header = nullptr;
  GtkWidget* okButton = nullptr;

  // A child window's widget, or a menu bar's row of buttons.
  WidgetRef widget;
  std::unique_ptr<HtmlViewerWidget> viewer;
  // A menu bar's popup opened last.
  WidgetRef menu;

  // A resizable top-level window: its client area's size is told to the core from the main
  // loop, once the allocation has settled.
  bool sizeReportQueued = false;
};

gpointer ToData(HWND hwnd) {
  return static_cast<gpointer>(hwnd);
}

HWND FromData(gpointer data) {
  return static_cast<HWND>(data);
}

bool SameClass(const std::wstring& name, const wchar_t* other) {
  const std::wstring b(other);
  if (name.size() != b.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::towlower(name[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

bool IsChild(const WindowDescription& window) {
  return (window.style & WS_CHILD) != 0;
}

Kind KindOf(const WindowDescription& window) {
  if (!IsChild(window)) {
    if (SameClass(window.className, kMenuBarClassName)) return Kind::MenuBar;
    if (SameClass(window.className, kDialogClassName)) return Kind::Dialog;
    return Kind::TopLevel;
  }
  if (SameClass(window.className, kHtmlViewClassName)) return Kind::Viewer;
  if (SameClass(window.className, kProgressClassName)) return Kind::Progress;
  if (SameClass(window.className, kStaticClassName)) {
    return (window.style & kStaticTypeMask) == SS_ICON ? Kind::Icon : Kind::Label;
  }
  return Kind::Unshown;
}

int Width(const RECT& rect) {
  return std::max(0, static_cast<int>(rect.right - rect.left));
}

int Height(const RECT& rect) {
  return std::max(0, static_cast<int>(rect.bottom - rect.top));
}

gboolean RunIdleTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

class GtkDisplay;
GtkDisplay& TheGtkDisplay();

// ---- Signal handlers. Each is given the core window's handle and looks the window up again,
// so that one destroyed meanwhile is left alone.

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data);
gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean OnViewerKey(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
void OnClientAllocated(GtkWidget* widget, GdkRectangle* allocation, gpointer data);
void OnCaptionOk(GtkButton* button, gpointer data);
void OnMenuButton(GtkButton* button, gpointer data);
void OnMenuItem(GtkButton* item, gpointer data);
gboolean IsSeparatorRow(GtkTreeModel* model, GtkTreeIter* row, gpointer data);
void OnListRow(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data);

// The width of a long popup's rows.
constexpr int kPopupListWidth = 300;

constexpr char kCommandKey[] = "scorelane-command";
constexpr char kPopupKey[] = "scorelane-popup";
constexpr char kViewerKey[] = "scorelane-viewer";

class GtkDisplay : public Display {
 public:
  GtkDisplay() : gtkThread_(std::this_thread::get_id()) {
    screen_ = gtk_init_check(nullptr, nullptr) != FALSE;
    if (screen_) InstallStyleSheet();
    RegisterCommonControls();
  }

  bool ScreenAvailable() const { return screen_; }

  std::unique_ptr<Waiter> CreateWaiter() override {
    if (screen_ && std::this_thread::get_id() == gtkThread_) {
      return std::make_unique<MainLoopWaiter>();
    }
    return std::make_unique<ThreadWaiter>();
  }

  RECT DefaultWindowRect() override { return Geometry().defaultWindow; }
  RECT ScreenRect() override { return Geometry().screen; }
  int MenuBarHeight() override { return Geometry().menuBarHeight; }

  void WindowCreated(const WindowDescription& window) override {
    OnGtkThread([this, window] { Create(window); });
  }

  void WindowDestroyed(HWND hwnd) override {
    OnGtkThread([this, hwnd] { Destroy(hwnd); });
  }

  void WindowMoved(HWND hwnd, const RECT& rect) override {
    OnGtkThread([this, hwnd, rect] { Move(hwnd, rect); });
  }

  void WindowShown(HWND hwnd, bool visible) override {
    OnGtkThread([this, hwnd, visible] { Show(hwnd, visible); });
  }

  void WindowTextChanged(HWND hwnd, const std::wstring& text) override {
    OnGtkThread([this, hwnd, text] { SetText(hwnd, text); });
  }

  void WindowInvalidated(HWND hwnd, const RECT& rect) override {
    OnGtkThread([this, hwnd, rect] {
      const Peer* peer = Find(hwnd);
      if (peer == nullptr || peer->area == nullptr) return;
      gtk_widget_queue_draw_area(peer->area, rect.left, rect.top, Width(rect), Height(rect));
    });
  }

  void WindowPainted(HWND hwnd) override {
    OnGtkThread([this, hwnd] {
      const Peer* peer = Find(hwnd);
      if (peer != nullptr && peer->area != nullptr) gtk_widget_queue_draw(peer->area);
    });
  }

  void FocusChanged(HWND hwnd) override {
    OnGtkThread([this, hwnd] { Focus(hwnd); });
  }

  void ForegroundChanged(HWND hwnd) override {
    OnGtkThread([this, hwnd] {
      const Peer* peer = Find(hwnd);
      if (peer != nullptr && peer->window.get() != nullptr) {
        gtk_window_present(GTK_WINDOW(peer->window.get()));
      }
    });
  }

  void HtmlDocumentShown(HWND viewer, std::wstring document) override {
    OnGtkThread([this, viewer, document = std::move(document)] {
      const Peer* peer = Find(viewer);
      if (peer != nullptr && peer->viewer) peer->viewer->ShowDocument(document);
    });
  }

  void HtmlShrinkChanged(HWND viewer, bool shrink) override {
    OnGtkThread([this, viewer, shrink] {
      const Peer* peer = Find(viewer);
      if (peer != nullptr && peer->viewer) peer->viewer->SetShrink(shrink);
    });
  }

  void HtmlZoomChanged(int percent) override {
    OnGtkThread([this, percent] {
      for (const auto& entry : peers_) {
        if (entry.second->viewer) entry.second->viewer->SetZoom(percent / 100.0);
      }
    });
  }

  void ProgressChanged(HWND bar, int position, int minimum, int maximum) override {
    OnGtkThread([this, bar, position, minimum, maximum] {
      const Peer* peer = Find(bar);
      if (peer == nullptr || peer->kind != Kind::Progress) return;
      const double fraction =
          maximum <= minimum ? 0.0 : static_cast<double>(position - minimum) / (maximum - minimum);
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(peer->widget.get()), fraction);
    });
  }

  void MenuBarChanged(HWND bar, const std::vector<MenuBarButton>& buttons) override {
    OnGtkThread([this, bar, buttons] { FillRow(bar, buttons); });
  }

  void MenuBarPopupOpened(HWND bar, int command) override {
    OnGtkThread([this, bar, command] { OpenPopupOf(bar, command); });
  }

  // For the signal handlers and the tests, on the GTK thread.
  Peer* Find(HWND hwnd) {
    const auto it = peers_.find(hwnd);
    return it == peers_.end() ? nullptr : it->second.get();
  }

  // The top-level window a window belongs to (itself for a top-level one), nullptr when the
  // display does not know it.
  HWND TopLevelOf(HWND hwnd) {
    for (const Peer* peer = Find(hwnd); peer != nullptr; peer = Find(hwnd)) {
      if (!peer->child) return hwnd;
      hwnd = peer->parent;
    }
    return nullptr;
  }

  // Opens the popup of a bar's button above the button. It is a popover inside the window
  // rather than a menu window of its own: with the viewer's WebKit in the process, a menu window
  // stays unpainted on an X screen without a compositor.
  //
  // A popup holds what fits in the window above the button. Its items are buttons of their own
  // while they fit; a longer one (a league list from the update server may hold thousands) is a
  // list that scrolls, whose rows are made only as they are shown, so that any number of items
  // opens at once.
  void OpenPopup(HWND bar, GtkWidget* button, HMENU popup) {
    Peer* peer = Find(bar);
    if (peer == nullptr) return;
    const std::vector<MenuItem> entries = MenuItems(popup);
    const int room = PopupRoom(button);
    GtkWidget* items = ItemButtons(bar, entries, room);
    GtkWidget* list = nullptr;
    if (items == nullptr) items = ItemList(bar, entries, room, list);
    GtkWidget* menu = gtk_popover_new(button);
    gtk_popover_set_position(GTK_POPOVER(menu), GTK_POS_TOP);
    gtk_container_add(GTK_CONTAINER(menu), items);
    gtk_widget_show_all(items);
    peer->menu = WidgetRef(menu);
    gtk_popover_popup(GTK_POPOVER(menu));
    // The first item is ready for Return, as the first button of a short popup is.
    if (list != nullptr) gtk_widget_grab_focus(list);
  }

  // The height a popup may take: what its window has above the button, less a margin for the
  // popover's frame and arrow. A popover is drawn inside its window: one taller than the window
  // crashes the toolkit as it sizes it.
  static int PopupRoom(GtkWidget* button) {
    constexpr int kFrame = 32;
    constexpr int kLeast = 60;
    int x = 0;
    int y = 0;
    GtkWidget* top = gtk_widget_get_toplevel(button);
    if (top == nullptr || !gtk_widget_translate_coordinates(button, top, 0, 0, &x, &y))
      return kLeast;
    return std::max(kLeast, y - kFrame);
  }

  // The items as buttons in a column, or nullptr when they would not fit in room.
  static GtkWidget* ItemButtons(HWND bar, const std::vector<MenuItem>& entries, int room) {
    // Held while it is filled, so that it can be dropped when the items do not fit.
    GtkWidget* items = GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)));
    int height = 0;
    for (const MenuItem& item : entries) {
      GtkWidget* entry = nullptr;
      if (item.separator) {
        entry = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
        gtk_box_pack_start(GTK_BOX(items), entry, FALSE, FALSE, 2);
      } else {
        // A model button closes its popover when clicked.
        entry = gtk_model_button_new();
        g_object_set(entry, "text", ToUtf8(item.text).c_str(), nullptr);
        g_object_set_data(G_OBJECT(entry), kCommandKey, GINT_TO_POINTER(item.id));
        g_signal_connect(entry, "clicked", G_CALLBACK(OnMenuItem), ToData(bar));
        gtk_box_pack_start(GTK_BOX(items), entry, FALSE, FALSE, 0);
      }
      // A hidden widget asks for no room at all.
      gtk_widget_show(entry);
      int natural = 0;
      gtk_widget_get_preferred_height(entry, nullptr, &natural);
      height += natural + (item.separator ? 4 : 0);
      if (height > room) {
        g_object_unref(items);
        return nullptr;
      }
    }
    // Handed on floating, as a new widget is: the popover it goes into takes it.
    g_object_force_floating(G_OBJECT(items));
    return items;
  }

  // The items as rows of a list that scrolls within room; list is the rows' view, which takes
  // the keys.
  static GtkWidget* ItemList(HWND bar, const std::vector<MenuItem>& entries, int room,
                             GtkWidget*& list) {
    GtkListStore* rows = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_INT, G_TYPE_BOOLEAN);
    for (const MenuItem& item : entries) {
      gtk_list_store_insert_with_values(rows, nullptr, -1, 0,
                                        item.separator ? "" : ToUtf8(item.text).c_str(), 1,
                                        static_cast<gint>(item.id), 2, item.separator, -1);
    }
    list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(rows));
    g_object_unref(rows);
    GtkTreeView* view = GTK_TREE_VIEW(list);
    gtk_tree_view_set_headers_visible(view, FALSE);
    gtk_tree_view_set_enable_search(view, FALSE);
    gtk_tree_view_set_activate_on_single_click(view, TRUE);
    gtk_tree_view_set_row_separator_func(view, IsSeparatorRow, nullptr, nullptr);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
    // Rows of one height, measured once: a view of any length lays out only what it shows.
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, kPopupListWidth);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    g_signal_connect(list, "row-activated", G_CALLBACK(OnListRow), ToData(bar));
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(view, first, nullptr, FALSE);
    gtk_tree_path_free(first);

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), room);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), room);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    return scrolled;
  }

 private:
  // Runs show on the GTK thread: at once when called there, else from its main loop, in the
  // order the changes were made. Nothing is shown without a screen.
  template <typename Show>
  void OnGtkThread(Show show) {
    if (!screen_) return;
    if (std::this_thread::get_id() == gtkThread_) {
      show();
      return;
    }
    // The default context at default priority: the GTK thread runs these in the order given,
    // and only it, whether or not it is iterating at the moment.
    g_idle_add_full(G_PRIORITY_DEFAULT, RunIdleTask, new std::function<void()>(std::move(show)),
                    DeleteTask);
  }

  void InstallStyleSheet() {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyleSheet, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }

  void Create(const WindowDescription& window) {
    auto peer = std::make_unique<Peer>();
    peer->kind = KindOf(window);
    peer->parent = window.parent;
    peer->child = IsChild(window);
    peer->rect = window.rect;
    peer->visible = (window.style & WS_VISIBLE) != 0;
    Peer& made = *peer;
    peers_[window.hwnd] = std::move(peer);
    switch (made.kind) {
      case Kind::TopLevel:
      case Kind::Dialog:
        MakeWindow(window, made);
        return;
      case Kind::MenuBar:
        MakeRow(window.hwnd, made);
        return;
      case Kind::Viewer:
      case Kind::Label:
      case Kind::Icon:
      case Kind::Progress:
        MakeControl(window, made);
        return;
      case Kind::Unshown:
        return;
    }
  }

  void Destroy(HWND hwnd) {
    const Peer* peer = Find(hwnd);
    if (peer == nullptr) return;
    const HWND owner = peer->kind == Kind::MenuBar ? TopLevelOf(peer->parent) : nullptr;
    peers_.erase(hwnd);
    const Peer* window = Find(owner);
    if (window != nullptr) FitWindowToClient(*window, true);
  }

  void MakeWindow(const WindowDescription& description, Peer& peer) {
    const HWND hwnd = description.hwnd;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    peer.window = WidgetRef(window);
    // A main window follows the desktop's resizing and maximising; a dialog keeps its size.
    const bool resizable = peer.kind == Kind::TopLevel;
    gtk_window_set_resizable(GTK_WINDOW(window), resizable ? TRUE : FALSE);
    gtk_window_set_title(GTK_WINDOW(window), ToUtf8(description.text).c_str());
    const std::wstring icon = IconFilePath(kProgramIcon);
    std::error_code error;
    if (!icon.empty() && std::filesystem::exists(ToUtf8(icon), error)) {
      gtk_window_set_icon_from_file(GTK_WINDOW(window), ToUtf8(icon).c_str(), nullptr);
    }

    peer.column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), peer.column);
    peer.client = gtk_layout_new(nullptr, nullptr);
    gtk_box_pack_start(GTK_BOX(peer.column), peer.client, resizable, resizable, 0);
    if (resizable) {
      gtk_widget_set_size_request(peer.client, kMinimumClientWidth, kMinimumClientHeight);
      g_signal_connect(peer.client, "size-allocate", G_CALLBACK(OnClientAllocated), ToData(hwnd));
    }
    peer.area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(peer.area, TRUE);
    gtk_widget_add_events(peer.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(peer.area, "draw", G_CALLBACK(OnDraw), ToData(hwnd));
    g_signal_connect(peer.area, "button-press-event", G_CALLBACK(OnButton), ToData(hwnd));
    g_signal_connect(peer.area, "button-release-event", G_CALLBACK(OnButton), ToData(hwnd));
    gtk_layout_put(GTK_LAYOUT(peer.client), peer.area, 0, 0);
    SizeClientArea(peer);
    FitWindowToClient(peer);
    gtk_widget_show_all(peer.column);

    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), ToData(hwnd));
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), ToData(hwnd));
    g_signal_connect(window, "key-release-event", G_CALLBACK(OnKey), ToData(hwnd));
    if (peer.kind == Kind::Dialog) MakeDialog(description, peer);
    gtk_window_move(GTK_WINDOW(window), peer.rect.left, peer.rect.top);
    if (peer.visible) gtk_widget_show(window);
  }

  void MakeDialog(const WindowDescription& description, Peer& peer) {
    GtkWindow* window = GTK_WINDOW(peer.window.get());
    gtk_window_set_modal(window, TRUE);
    const Peer* owner = Find(TopLevelOf(description.parent));
    if (owner != nullptr && owner->window.get() != nullptr) {
      gtk_window_set_transient_for(window, GTK_WINDOW(owner->window.get()));
    }
    if ((description.exStyle & WS_EX_CAPTIONOKBTN) == 0) return;
    peer.header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(peer.header), ToUtf8(description.text).c_str());
    peer.okButton = gtk_button_new_with_label("OK");
    g_signal_connect(peer.okButton, "clicked", G_CALLBACK(OnCaptionOk), ToData(description.hwnd));
    gtk_header_bar_pack_end(GTK_HEADER_BAR(peer.header), peer.okButton);
    gtk_widget_show_all(peer.header);
    gtk_window_set_titlebar(window, peer.header);
  }

  // A dialog's client area is fixed at its rectangle; a main window's is what the desktop
  // gives it, and only the drawing area inside takes the rectangle's size.
  static void SizeClientArea(const Peer& peer) {
    const int width = Width(peer.rect);
    const int height = Height(peer.rect);
    if (peer.kind != Kind::TopLevel) gtk_widget_set_size_request(peer.client, width, height);
    gtk_layout_set_size(GTK_LAYOUT(peer.client), static_cast<guint>(width),
                        static_cast<guint>(height));
    gtk_widget_set_size_request(peer.area, width, height);
  }

  // Asks the desktop for a main window whose client area has the rectangle's size: the rows
  // below the client area (the menu bar) come on top of its height.
  // A row added or taken away asks even when the client area has its size now: the row would
  // take its height from the client area, or leave it, unless the window changes its own.
  static void FitWindowToClient(const Peer& peer, bool rowsChanged = false) {
    if (peer.kind != Kind::TopLevel) return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(peer.client, &allocation);
    const int width = Width(peer.rect);
    const int height = Height(peer.rect);
    if (!rowsChanged && gtk_widget_get_realized(peer.client) && allocation.width == width &&
        allocation.height == height) {
      return;
    }
    int below = 0;
    GList* rows = gtk_container_get_children(GTK_CONTAINER(peer.column));
    for (GList* it = rows; it != nullptr; it = it->next) {
      GtkWidget* row = GTK_WIDGET(it->data);
      if (row == peer.client || !gtk_widget_get_visible(row)) continue;
      int minimum = 0;
      int natural = 0;
      gtk_widget_get_preferred_height(row, &minimum, &natural);
      below += natural;
    }
    g_list_free(rows);
    gtk_window_resize(GTK_WINDOW(peer.window.get()), std::max(width, 1),
                      std::max(height, 1) + below);
  }

 public:
  // What the desktop made of a main window's client area, told to the core as a new size of
  // the window (which then tells its procedure, WM_SIZE).
  void ReportClientSize(HWND hwnd) {
    Peer* peer = Find(hwnd);
    if (peer == nullptr || peer->client == nullptr) return;
    peer->sizeReportQueued = false;
    GtkAllocation allocation;
    gtk_widget_get_allocation(peer->client, &allocation);
    if (allocation.width == Width(peer->rect) && allocation.height == Height(peer->rect)) return;
    const RECT rect = peer->rect;
    MoveWindow(hwnd, rect.left, rect.top, allocation.width, allocation.height, TRUE);
  }

  void QueueSizeReport(HWND hwnd, const GdkRectangle& allocation) {
    Peer* peer = Find(hwnd);
    if (peer == nullptr || peer->sizeReportQueued) return;
    if (allocation.width == Width(peer->rect) && allocation.height == Height(peer->rect)) return;
    peer->sizeReportQueued = true;
    // Not from inside the allocation: the page moves its child windows in answer.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunIdleTask,
                    new std::function<void()>([this, hwnd] { ReportClientSize(hwnd); }),
                    DeleteTask);
  }

 private:
  // The bar's row goes below its owner's client area and spans its width, the buttons sharing
  // it evenly.
  void MakeRow(HWND bar, Peer& peer) {
    const Peer* owner = Find(TopLevelOf(peer.parent));
    if (owner == nullptr || owner->column == nullptr) return;
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_set_homogeneous(GTK_BOX(row), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(row), "scorelane-menubar");
    if (Width(Geometry().screen) < kLargeScreenWidth) {
      gtk_style_context_add_class(gtk_widget_get_style_context(row), "scorelane-menubar-small");
    }
    gtk_widget_set_size_request(row, -1, Geometry().menuBarHeight);
    peer.widget = WidgetRef(row);
    gtk_box_pack_start(GTK_BOX(owner->column), row, FALSE, FALSE, 0);
    gtk_widget_set_visible(row, peer.visible);
    FillRow(bar, MenuBarButtons(bar));
    FitWindowToClient(*owner, true);
  }

  // The popup of the bar's button with this command, as if the button were clicked.
  void OpenPopupOf(HWND bar, int command) {
    const Peer* peer = Find(bar);
    if (peer == nullptr || peer->kind != Kind::MenuBar || peer->widget.get() == nullptr) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(peer->widget.get()));
    GtkWidget* button = nullptr;
    for (GList* it = children; it != nullptr && button == nullptr; it = it->next) {
      auto* widget = GTK_WIDGET(it->data);
      if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kCommandKey)) == command)
        button = widget;
    }
    g_list_free(children);
    if (button == nullptr) return;
    auto* popup = static_cast<HMENU>(g_object_get_data(G_OBJECT(button), kPopupKey));
    if (popup != nullptr) OpenPopup(bar, button, popup);
  }

  // The label as shown (platform/menu_bar.h), its mnemonic letter underlined, always: the row
  // is the keyboard's way in.
  static GtkWidget* NewButtonLabel(const std::wstring& label) {
    std::string markup;
    bool underlined = false;
    for (std::size_t i = 0; i < label.size(); ++i) {
      bool mark = false;
      if (label[i] == L'&' && i + 1 < label.size()) {
        mark = label[i + 1] != L'&' && !underlined;
        ++i;
      }
      char* escaped = g_markup_escape_text(ToUtf8(label.substr(i, 1)).c_str(), -1);
      markup += mark ? std::string("<u>") + escaped + "</u>" : std::string(escaped);
      g_free(escaped);
      underlined = underlined || mark;
    }
    GtkWidget* widget = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(widget), markup.c_str());
    return widget;
  }

  void FillRow(HWND bar, const std::vector<MenuBarButton>& buttons) {
    const Peer* peer = Find(bar);
    if (peer == nullptr || peer->kind != Kind::MenuBar || peer->widget.get() == nullptr) return;
    GtkWidget* row = peer->widget.get();
    GList* old = gtk_container_get_children(GTK_CONTAINER(row));
    for (GList* it = old; it != nullptr; it = it->next)
      gtk_widget_destroy(GTK_WIDGET(it->data));
    g_list_free(old);
    for (const MenuBarButton& button : buttons) {
      if (button.hidden) continue;
      GtkWidget* label = NewButtonLabel(button.label);
      // A long label is cut short rather than widening the row past the screen: the row asks
      // for no more than its buttons' smallest widths, so the window, not the labels, sets it.
      gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
      gtk_label_set_width_chars(GTK_LABEL(label), 1);
      gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
      GtkWidget* widget = gtk_button_new();
      gtk_container_add(GTK_CONTAINER(widget), label);
      gtk_widget_set_sensitive(widget, button.enabled);
      g_object_set_data(G_OBJECT(widget), kCommandKey, GINT_TO_POINTER(button.command));
      g_object_set_data(G_OBJECT(widget), kPopupKey, button.popup);
      g_signal_connect(widget, "clicked", G_CALLBACK(OnMenuButton), ToData(bar));
      gtk_box_pack_start(GTK_BOX(row), widget, TRUE, TRUE, 0);
      gtk_widget_show_all(widget);
    }
  }

  GtkWidget* NewControlWidget(const WindowDescription& window, Peer& peer) {
    switch (peer.kind) {
      case Kind::Viewer: {
        const HWND hwnd = window.hwnd;
        peer.viewer = std::make_unique<HtmlViewerWidget>([hwnd](const std::wstring& target) {
          if (IsWindow(hwnd)) FollowHtmlTarget(hwnd, target);
        });
        GtkWidget* view = peer.viewer->Widget();
        g_object_set_data(G_OBJECT(view), kViewerKey, ToData(hwnd));
        // After the view's own handling, which lets a key through only when the document did
        // not take it (a text field takes Backspace, a link takes Return).
        g_signal_connect_after(view, "key-press-event", G_CALLBACK(OnViewerKey), ToData(hwnd));
        g_signal_connect_after(view, "key-release-event", G_CALLBACK(OnViewerKey), ToData(hwnd));
        peer.viewer->SetZoom(HtmlViewZoom() / 100.0);
        return view;
      }
      case Kind::Label: {
        GtkWidget* label = gtk_label_new(ToUtf8(window.text).c_str());
        const bool centred = (window.style & kStaticTypeMask) == SS_CENTER;
        gtk_label_set_xalign(GTK_LABEL(label), centred ? 0.5f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_justify(GTK_LABEL(label), centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_style_context_add_class(gtk_widget_get_style_context(label), "scorelane-static");
        return label;
      }
      case Kind::Icon: {
        // The text names the icon as "#" and its number.
        const std::wstring& text = window.text;
        const UINT number = text.size() > 1 && text[0] == L'#'
                                ? static_cast<UINT>(std::wcstoul(text.c_str() + 1, nullptr, 10))
                                : 0;
        const std::wstring file = number == 0 ? std::wstring() : IconFilePath(number);
        std::error_code error;
        if (file.empty() || !std::filesystem::exists(ToUtf8(file), error)) return gtk_image_new();
        // The picture is drawn at the control's size, as an icon control draws its icon.
        const int width = std::max(1, static_cast<int>(window.rect.right - window.rect.left));
        const int height = std::max(1, static_cast<int>(window.rect.bottom - window.rect.top));
        GdkPixbuf* picture =
            gdk_pixbuf_new_from_file_at_size(ToUtf8(file).c_str(), width, height, nullptr);
        if (picture == nullptr) return gtk_image_new();
        GtkWidget* image = gtk_image_new_from_pixbuf(picture);
        g_object_unref(picture);
        return image;
      }
      case Kind::Progress:
        return gtk_progress_bar_new();
      default:
        return nullptr;
    }
  }

  void MakeControl(const WindowDescription& window, Peer& peer) {
    POINT offset;
    GtkWidget* client = ClientLayoutOf(peer.parent, offset);
    if (client == nullptr) return;
    GtkWidget* widget = NewControlWidget(window, peer);
    if (widget == nullptr) return;
    if (!peer.viewer) peer.widget = WidgetRef(widget);
    gtk_widget_set_size_request(widget, Width(peer.rect), Height(peer.rect));
    gtk_layout_put(GTK_LAYOUT(client), widget, offset.x + peer.rect.left, offset.y + peer.rect.top);
    if (peer.visible) gtk_widget_show_all(widget);
  }

  // The layout that shows the client area of the window's top-level window, and where the
  // window's client area lies in it.
  GtkWidget* ClientLayoutOf(HWND hwnd, POINT& offset) {
    offset = POINT{};
    for (const Peer* peer = Find(hwnd); peer != nullptr; peer = Find(peer->parent)) {
      if (!peer->child) return peer->client;
      offset.x += peer->rect.left;
      offset.y += peer->rect.top;
    }
    return nullptr;
  }

  static GtkWidget* ControlWidget(const Peer& peer) {
    return peer.viewer ? peer.viewer->Widget() : peer.widget.get();
  }

  void Move(HWND hwnd, const RECT& rect) {
    Peer* peer = Find(hwnd);
    if (peer == nullptr) return;
    const bool moved = peer->rect.left != rect.left || peer->rect.top != rect.top;
    peer->rect = rect;
    if (peer->window.get() != nullptr) {
      SizeClientArea(*peer);
      FitWindowToClient(*peer);
      // Only a move the core made: a size change leaves where the desktop put the window.
      if (moved) gtk_window_move(GTK_WINDOW(peer->window.get()), rect.left, rect.top);
      return;
    }
    GtkWidget* widget = peer->child ? ControlWidget(*peer) : nullptr;
    if (widget == nullptr) return;
    POINT offset;
    GtkWidget* client = ClientLayoutOf(peer->parent, offset);
    if (client == nullptr) return;
    gtk_widget_set_size_request(widget, Width(rect), Height(rect));
    gtk_layout_move(GTK_LAYOUT(client), widget, offset.x + rect.left, offset.y + rect.top);
  }

  void Show(HWND hwnd, bool visible) {
    Peer* peer = Find(hwnd);
    if (peer == nullptr) return;
    peer->visible = visible;
    if (peer->window.get() != nullptr) {
      gtk_widget_set_visible(peer->window.get(), visible);
      return;
    }
    GtkWidget* widget = peer->kind == Kind::MenuBar ? peer->widget.get() : ControlWidget(*peer);
    if (widget == nullptr) return;
    if (visible) {
      gtk_widget_show_all(widget);
    } else {
      gtk_widget_hide(widget);
    }
  }

  void SetText(HWND hwnd, const std::wstring& text) {
    const Peer* peer = Find(hwnd);
    if (peer == nullptr) return;
    const std::string utf8 = ToUtf8(text);
    if (peer->window.get() != nullptr) {
      gtk_window_set_title(GTK_WINDOW(peer->window.get()), utf8.c_str());
      if (peer->header != nullptr)
        gtk_header_bar_set_title(GTK_HEADER_BAR(peer->header), utf8.c_str());
      return;
    }
    if (peer->kind == Kind::Label) gtk_label_set_text(GTK_LABEL(peer->widget.get()), utf8.c_str());
  }

  // The keyboard goes to the viewer when the core focuses it, else to the client area of the
  // focused window's top-level window, which hands the keys on to the core.
  void Focus(HWND hwnd) {
    const Peer* peer = Find(hwnd);
    if (peer == nullptr) return;
    if (peer->viewer) {
      gtk_widget_grab_focus(peer->viewer->Widget());
      return;
    }
    const Peer* top = Find(TopLevelOf(hwnd));
    if (top != nullptr && top->area != nullptr) gtk_widget_grab_focus(top->area);
  }

  std::thread::id gtkThread_;
  // Read when a window first needs it, not when the display starts: a second start of the
  // program, which only brings the first one forward, then reads nothing of the registry store.
  const ScreenGeometry& Geometry() {
    std::call_once(geometryRead_, [this] { geometry_ = ReadScreenGeometry(); });
    return geometry_;
  }

  std::once_flag geometryRead_;
  ScreenGeometry geometry_;
  bool screen_ = false;
  std::map<HWND, std::unique_ptr<Peer>> peers_;  // used on the GTK thread only
};

// Never destroyed: threads still running at exit may report to it.
GtkDisplay& TheGtkDisplay() {
  static GtkDisplay* display = new GtkDisplay;
  return *display;
}

// The client area shows the backing surface as it is; what the core never drew on is white.
gboolean OnDraw(GtkWidget* /*widget*/, cairo_t* cr, gpointer data) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_surface_t* surface = PeekWindowSurface(FromData(data));
  if (surface == nullptr) return TRUE;
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(surface);
  return TRUE;
}

void OnClientAllocated(GtkWidget* /*widget*/, GdkRectangle* allocation, gpointer data) {
  TheGtkDisplay().QueueSizeReport(FromData(data), *allocation);
}

gboolean OnButton(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  // A double click comes as two presses and an extra event that the platform has no use for.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  const bool down = event->type == GDK_BUTTON_PRESS;
  const auto x = static_cast<WORD>(static_cast<int>(event->x));
  const auto y = static_cast<WORD>(static_cast<int>(event->y));
  PostMessageW(FromData(data), down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
               MAKELPARAM(x, y));
  return TRUE;
}

bool IsModifier(int key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

// The modifiers as the desktop saw them with this key, in case a press or release of one
// happened while none of our windows had the keyboard.
void NoteModifiers(const GdkEventKey* event) {
  SetKeyDown(VK_SHIFT, (event->state & GDK_SHIFT_MASK) != 0);
  SetKeyDown(VK_CONTROL, (event->state & GDK_CONTROL_MASK) != 0);
  SetKeyDown(VK_MENU, (event->state & GDK_MOD1_MASK) != 0);
}

// The key message for the window, with the modifiers of the event itself: a press or release
// of a modifier counts as held (or no longer) from that event on.
void PostKey(HWND target, const GdkEventKey* event, int key) {
  const bool down = event->type == GDK_KEY_PRESS;
  bool control = (event->state & GDK_CONTROL_MASK) != 0;
  bool shift = (event->state & GDK_SHIFT_MASK) != 0;
  bool alt = (event->state & GDK_MOD1_MASK) != 0;
  if (key == VK_CONTROL) control = down;
  if (key == VK_SHIFT) shift = down;
  if (key == VK_MENU) alt = down;
  // The repeat count 1, and for a release the previous-state and transition bits.
  const LPARAM flags =
      (down ? 1 : static_cast<LPARAM>(0xC0000001u)) | KeyMessageModifiers(control, shift, alt);
  PostMessageW(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), flags);
}

// Whether the window's keyboard focus is in a viewer, which sees each key before the program.
bool ViewerHasFocus(GtkWidget* window) {
  GtkWidget* focus = GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
  return focus != nullptr && g_object_get_data(G_OBJECT(focus), kViewerKey) != nullptr;
}

// The viewer hands a key its document did not use back to the window as the same event, later
// and after other keys perhaps (a release, the next press), so it comes here a second time: it
// is one key press all the same, and it tells nothing new of the modifiers either.
bool SeenBefore(const GdkEventKey& event) {
  struct Seen {
    GdkEventType type;
    guint32 time;
    guint keyval;
    guint16 code;
    bool operator==(const Seen&) const = default;
  };
  static std::array<Seen, 16> recent{};
  static std::size_t next = 0;
  const Seen now{event.type, event.time, event.keyval, event.hardware_keycode};
  if (std::find(recent.begin(), recent.end(), now) != recent.end()) return true;
  recent[next] = now;
  next = (next + 1) % recent.size();
  return false;
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  const int key = VirtualKeyOf(event->keyval);
  if (key == 0 || SeenBefore(*event)) return FALSE;
  const bool down = event->type == GDK_KEY_PRESS;
  if (IsModifier(key)) {
    SetKeyDown(key, down);
  } else {
    NoteModifiers(event);
  }
  const HWND window = FromData(data);
  GtkDisplay& display = TheGtkDisplay();
  if (display.Find(window) == nullptr) return FALSE;
  const HWND focus = GetFocus();
  const HWND target = focus != nullptr && display.TopLevelOf(focus) == window ? focus : window;
  if (!ViewerHasFocus(widget)) {
    PostKey(target, event, key);
    // The focused widget still gets the key.
    return FALSE;
  }
  // Alt with a key is the program's alone (the menu bar's letters, Alt+Left back): the view
  // would take Alt+Left for its own history.
  if ((event->state & GDK_MOD1_MASK) != 0 && !IsModifier(key)) {
    PostKey(target, event, key);
    return TRUE;
  }
  // The viewer passes on what its document leaves (OnViewerKey); what it takes, such as
  // Backspace in a form's text field, is not the program's.
  return FALSE;
}

// A key the viewer's document did not take goes to the viewer's window, like any key to the
// focused window. The view hands such a key on a second time, once its document has looked at
// it; only then does this run.
gboolean OnViewerKey(GtkWidget* /*widget*/, GdkEventKey* event, gpointer data) {
  const int key = VirtualKeyOf(event->keyval);
  if (key == 0) return FALSE;
  const HWND viewer = FromData(data);
  if (TheGtkDisplay().Find(viewer) == nullptr) return FALSE;
  PostKey(viewer, event, key);
  return FALSE;
}

gboolean OnDelete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  const HWND hwnd = FromData(data);
  const Peer* peer = TheGtkDisplay().Find(hwnd);
  if (peer == nullptr) return TRUE;
  // The core decides: a window closes by its procedure, a dialog as if its OK was pressed.
  if (peer->kind == Kind::Dialog) {
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
  } else {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

void OnCaptionOk(GtkButton* /*button*/, gpointer data) {
  PostMessageW(FromData(data), WM_COMMAND, IDOK, 0);
}

void OnMenuButton(GtkButton* button, gpointer data) {
  const HWND bar = FromData(data);
  auto* popup = static_cast<HMENU>(g_object_get_data(G_OBJECT(button), kPopupKey));
  if (popup != nullptr) {
    TheGtkDisplay().OpenPopup(bar, GTK_WIDGET(button), popup);
    return;
  }
  ChooseMenuCommand(bar, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kCommandKey)));
}

void OnMenuItem(GtkButton* item, gpointer data) {
  ChooseMenuCommand(FromData(data),
                    GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey)));
}

gboolean IsSeparatorRow(GtkTreeModel* model, GtkTreeIter* row, gpointer /*data*/) {
  gboolean separator = FALSE;
  gtk_tree_model_get(model, row, 2, &separator, -1);
  return separator;
}

// A row of a long popup chosen: the popover closes, as a button's does, and its command goes.
void OnListRow(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* /*column*/, gpointer data) {
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreeIter row;
  if (!gtk_tree_model_get_iter(model, &row, path)) return;
  gint command = 0;
  gboolean separator = FALSE;
  gtk_tree_model_get(model, &row, 1, &command, 2, &separator, -1);
  if (separator) return;
  GtkWidget* popover = gtk_widget_get_ancestor(GTK_WIDGET(view), GTK_TYPE_POPOVER);
  if (popover != nullptr) gtk_popover_popdown(GTK_POPOVER(popover));
  ChooseMenuCommand(FromData(data), command);
}

}  // namespace

bool ScreenAvailable() {
  return TheGtkDisplay().ScreenAvailable();
}

namespace testing {

GtkWidget* TopLevelWidgetOf(HWND hwnd) {
  const Peer* peer = TheGtkDisplay().Find(hwnd);
  return peer == nullptr ? nullptr : peer->window.get();
}

GtkWidget* ClientAreaOf(HWND hwnd) {
  const Peer* peer = TheGtkDisplay().Find(hwnd);
  return peer == nullptr ? nullptr : peer->area;
}

GtkWidget* ControlWidgetOf(HWND child) {
  const Peer* peer = TheGtkDisplay().Find(child);
  if (peer == nullptr || !peer->child) return nullptr;
  return peer->viewer ? peer->viewer->Widget() : peer->widget.get();
}

std::vector<GtkWidget*> MenuBarButtonsOf(HWND bar) {
  const Peer* peer = TheGtkDisplay().Find(bar);
  if (peer == nullptr || peer->kind != Kind::MenuBar || peer->widget.get() == nullptr) return {};
  std::vector<GtkWidget*> buttons;
  GList* children = gtk_container_get_children(GTK_CONTAINER(peer->widget.get()));
  for (GList* it = children; it != nullptr; it = it->next)
    buttons.push_back(GTK_WIDGET(it->data));
  g_list_free(children);
  return buttons;
}

GtkWidget* OpenedMenuOf(HWND bar) {
  const Peer* peer = TheGtkDisplay().Find(bar);
  return peer == nullptr ? nullptr : peer->menu.get();
}

GtkWidget* CaptionOkButtonOf(HWND dialog) {
  const Peer* peer = TheGtkDisplay().Find(dialog);
  return peer == nullptr ? nullptr : peer->okButton;
}

}  // namespace testing
}  // namespace platform::gtk

platform::Display& platform::GetDisplay() {
  return gtk::TheGtkDisplay();
}
