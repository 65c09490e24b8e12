#include "platform/gtk/html_viewer_widget.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <sstream>
#include <utility>

#include "platform/gtk/viewer_target.h"
#include "platform/text.h"

namespace platform::gtk {

namespace {

// Every document starts with these. The policy stops WebKit from fetching anything the document
// names by an absolute address (http, file, data), from honouring a <base> that would move
// relative links off our scheme, and from running inline or external scripts even if script
// markup were ever switched on again; only the documents' own inline styles remain. The second
// element numbers the document, so that a finished load can be told apart from one that a
// newer document has already replaced.
constexpr char kDocumentHead[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; base-uri 'none'\">"
    "<meta name=\"scorelane-document\" content=\"";

// Our own measuring runs in a world of its own, apart from the (never running) page scripts.
constexpr char kMeasureWorld[] = "scorelane-viewer";

// Reports the document's number, the width it can show without scrolling and the width of its
// content, in CSS pixels; with shrinking on (the argument), content wider than that is then
// scaled down to the width it can show. In quirks mode (our documents have no doctype) the
// scrolling element is the body, whose client width is the viewport's less its scroll bar.
//
// The scaling is a transform of the root element, not the view's zoom: zoom keeps text at the
// engine's smallest readable size, so a long name would stay as wide as before and still cut
// off the columns right of it. The content is measured unscaled each time; measured scaled,
// content that fills the view would keep its scale for ever.
constexpr char kFitScriptStart[] =
    "(function(shrink) {"
    "  var m = document.querySelector('meta[name=\"scorelane-document\"]');"
    "  var d = document.documentElement;"
    "  var e = document.scrollingElement || d;"
    "  if (d) d.style.transform = '';"
    "  var client = e ? e.clientWidth : 0;"
    "  var scroll = e ? e.scrollWidth : 0;"
    "  if (shrink && d && client > 0 && scroll > client) {"
    // The content's width holds the body's left margin but not its right one: the scaled
    // content keeps one as wide on the right. Rounded down, so that it never ends a fraction
    // of a pixel too wide and brings back the horizontal scroll bar.
    "    var b = document.body;"
    "    var margin = b ? parseFloat(getComputedStyle(b).marginRight) || 0 : 0;"
    "    var scale = Math.floor(client / (scroll + margin) * 1000) / 1000;"
    "    d.style.transformOrigin = '0 0';"
    "    d.style.transform = 'scale(' + scale + ')';"
    "  }"
    "  return (m ? m.content : '0') + ' ' + client + ' ' + scroll;"
    "})(";

// Links and images cannot be dragged out of the view (which would hand their addresses to
// other programs), and nothing dropped on it is taken.
constexpr char kNoDragStyle[] = "* { -webkit-user-drag: none !important; }";

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString8 = std::unique_ptr<char, GFreeDeleter>;

struct GObjectDeleter {
  void operator()(void* p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};

// What the peer's signal handlers, idle sources and script replies share. Handlers get a plain
// pointer (they are disconnected before it goes); anything that outlives a signal holds a weak
// pointer and checks alive, so a destroyed peer is never called back.
struct ViewerState {
  HtmlViewerWidget::TargetHandler onTarget;
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  std::weak_ptr<ViewerState> self;
  bool alive = true;
  // The number of the last document given, and of the last one found laid out.
  std::uint64_t generation = 0;
  std::uint64_t loadedGeneration = 0;
  // Loads we started whose navigation has not been decided yet.
  int ownLoadsPending = 0;
  // The newest document given and not yet handed to WebKit, and whether its load is queued.
  std::string nextDocument;
  bool loadQueued = false;
  bool shrink = false;
  // The zoom asked for; shrinking scales content still wider than the view on top of it.
  double zoom = 1.0;
  int allocatedWidth = -1;
};

void RefuseRequest(WebKitURISchemeRequest* request, gpointer) {
  std::unique_ptr<GError, GErrorDeleter> error(
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "the viewer loads nothing"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

WebKitWebContext* CreateContext() {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, kViewerScheme, RefuseRequest, nullptr, nullptr);
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
  return context;
}

// One context for all viewers, kept for the program's life: a context of its own would cost
// each viewer a web process and a network process of its own, and a scheme can be registered
// on a context only once.
WebKitWebContext* ViewerContext() {
  static WebKitWebContext* const context = CreateContext();
  return context;
}

// What the engine would do on its own ahead of any load, each of which reaches a host: a name
// lookup for the host of every link in a document, a connection opened to a link's host as it
// is clicked (also when the click is then refused), and the same for hints a document names.
constexpr const char* kNetworkHints[] = {"LinkDNSPrefetch", "LinkPreconnect",
                                         "LinkPreconnectEarlyHints", "LinkPrefetch"};

void SwitchOffNetworkHints(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    for (const char* hint : kNetworkHints) {
      if (g_strcmp0(webkit_feature_get_identifier(feature), hint) == 0) {
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
      }
    }
  }
  webkit_feature_list_unref(features);
}

WebKitSettings* CreateSettings() {
  WebKitSettings* settings = webkit_settings_new();
  // Scripts in the documents never run; the API still evaluates our own measuring script.
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_auto_load_images(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_fullscreen(settings, FALSE);
  webkit_settings_set_allow_modal_dialogs(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  SwitchOffNetworkHints(settings);
  // Plug-ins and Java are gone from this WebKit altogether; their settings no longer exist.
  // The default font sizes are kept; the owner zooms the documents to read well on the desktop.
  return settings;
}

WebKitUserContentManager* CreateUserContent() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(kNoDragStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
  return content;
}

void ApplyZoom(ViewerState& state, double zoom) {
  if (webkit_web_view_get_zoom_level(state.view.get()) != zoom) {
    webkit_web_view_set_zoom_level(state.view.get(), zoom);
  }
}

// --- Target delivery ---

struct PendingTarget {
  std::weak_ptr<ViewerState> state;
  std::wstring target;
};

gboolean DeliverTarget(gpointer data) {
  const auto& pending = *static_cast<PendingTarget*>(data);
  // Held for the call: the handler may well destroy the peer that called it.
  const std::shared_ptr<ViewerState> state = pending.state.lock();
  if (state && state->alive && state->onTarget) state->onTarget(pending.target);
  return G_SOURCE_REMOVE;
}

void FreePendingTarget(gpointer data) {
  delete static_cast<PendingTarget*>(data);
}

// The owner is called from the main loop, never from inside WebKit's signal: its handler shows
// the next page, which loads a new document into this very view.
void QueueTarget(ViewerState& state, std::wstring target) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, DeliverTarget,
                  new PendingTarget{state.self, std::move(target)}, FreePendingTarget);
}

bool IsGetRequest(WebKitURIRequest* request) {
  const char* method = webkit_uri_request_get_http_method(request);
  return method == nullptr || g_ascii_strcasecmp(method, "GET") == 0;
}

void OfferTarget(ViewerState& state, WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri == nullptr) return;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      QueueTarget(state, ViewerTarget(uri, false));
      return;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      if (IsGetRequest(request)) QueueTarget(state, ViewerTarget(uri, true));
      return;
    default:
      return;
  }
}

// --- Navigation policy ---

// The one navigation the view may take is the load of a document we gave it: WebKit reports it
// as a navigation of no particular kind to the base address. A refresh or redirect the document
// asks for looks different (or is refused by our scheme's handler when it is the same).
bool IsOwnLoad(const ViewerState& state, WebKitNavigationAction* action) {
  if (state.ownLoadsPending <= 0) return false;
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER) {
    return false;
  }
  if (webkit_navigation_action_is_redirect(action)) return false;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri != nullptr && g_strcmp0(uri, kViewerBaseUri) == 0;
}

gboolean DecideResponse(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // Only our own document is ever shown; nothing is downloaded.
  if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
      webkit_response_policy_decision_is_mime_type_supported(response)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto& state = *static_cast<ViewerState*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return DecideResponse(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsOwnLoad(state, action)) {
    --state.ownLoadsPending;
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // A link meant for a new window is not followed at all.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) OfferTarget(state, action);
  return TRUE;
}

// --- Loading and shrinking ---

// Documents given one right after the other (a page clears its viewer, then fills it) become
// one load of the newest. A load that WebKit is asked for while it commits the one before can
// leave neither finished, and the view blank.
gboolean LoadNextDocument(gpointer data) {
  const std::shared_ptr<ViewerState> state = static_cast<std::weak_ptr<ViewerState>*>(data)->lock();
  if (!state || !state->alive) return G_SOURCE_REMOVE;
  state->loadQueued = false;
  ++state->ownLoadsPending;
  webkit_web_view_load_html(state->view.get(), state->nextDocument.c_str(), kViewerBaseUri);
  state->nextDocument.clear();
  return G_SOURCE_REMOVE;
}

void FreeStateReference(gpointer data) {
  delete static_cast<std::weak_ptr<ViewerState>*>(data);
}

struct MeasureRequest {
  std::weak_ptr<ViewerState> state;
};

// Reads "number clientWidth scrollWidth"; false when the text is not that.
bool ParseMeasure(const char* text, std::uint64_t& generation, double& client, double& scroll) {
  std::istringstream in(text);
  return static_cast<bool>(in >> generation >> client >> scroll);
}

void ApplyMeasure(ViewerState& state, const char* text) {
  std::uint64_t generation = 0;
  double client = 0;
  double scroll = 0;
  if (!ParseMeasure(text, generation, client, scroll)) return;
  // A reply from a document that a newer one has replaced says nothing about the newer one.
  if (generation != state.generation) return;
  state.loadedGeneration = generation;
}

void OnMeasured(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<MeasureRequest> request(static_cast<MeasureRequest*>(data));
  GError* rawError = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &rawError));
  const std::unique_ptr<GError, GErrorDeleter> error(rawError);
  if (!value) return;
  const std::shared_ptr<ViewerState> state = request->state.lock();
  if (!state || !state->alive) return;
  const GString8 text(jsc_value_to_string(value.get()));
  if (text) ApplyMeasure(*state, text.get());
}

// Finds whether the current document is laid out and fits it to the view's width, or takes
// the fitting away when shrinking is off.
void Measure(ViewerState& state) {
  const std::string script = std::string(kFitScriptStart) + (state.shrink ? "true" : "false") + ")";
  webkit_web_view_evaluate_javascript(state.view.get(), script.c_str(), -1, kMeasureWorld, nullptr,
                                      state.cancellable.get(), OnMeasured,
                                      new MeasureRequest{state.self});
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) Measure(*static_cast<ViewerState*>(data));
}

// No error page ever replaces a document: a refused load just leaves the view as it was.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) {
  return TRUE;
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto& state = *static_cast<ViewerState*>(data);
  if (allocation->width == state.allocatedWidth) return;
  state.allocatedWidth = allocation->width;
  if (state.shrink && state.loadedGeneration == state.generation) Measure(state);
}

// Only copying the selection is offered; nothing that would open, save or reload anything.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
  for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    if (webkit_context_menu_item_get_stock_action(item) != WEBKIT_CONTEXT_MENU_ACTION_COPY) {
      webkit_context_menu_remove(menu, item);
    }
  }
  return webkit_context_menu_get_n_items(menu) == 0;
}

WebKitWebView* CreateView() {
  GObjectPtr<WebKitSettings> settings(CreateSettings());
  GObjectPtr<WebKitUserContentManager> content(CreateUserContent());
  GtkWidget* widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ViewerContext(), "settings",
                              settings.get(), "user-content-manager", content.get(), nullptr));
  gtk_drag_dest_unset(widget);
  return WEBKIT_WEB_VIEW(g_object_ref_sink(widget));
}

}  // namespace

struct HtmlViewerWidget::State : ViewerState {};

HtmlViewerWidget::HtmlViewerWidget(TargetHandler onTarget) : state_(std::make_shared<State>()) {
  state_->onTarget = std::move(onTarget);
  state_->self = state_;
  state_->view.reset(CreateView());
  WebKitWebView* view = state_->view.get();
  ViewerState* shared = state_.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), shared);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), shared);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), shared);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), shared);
  g_signal_connect(view, "size-allocate", G_CALLBACK(OnSizeAllocate), shared);
}

HtmlViewerWidget::~HtmlViewerWidget() {
  state_->alive = false;
  g_cancellable_cancel(state_->cancellable.get());
  GtkWidget* widget = GTK_WIDGET(state_->view.get());
  g_signal_handlers_disconnect_by_data(widget, state_.get());
  webkit_web_view_stop_loading(state_->view.get());
  gtk_widget_destroy(widget);
}

GtkWidget* HtmlViewerWidget::Widget() const {
  return GTK_WIDGET(state_->view.get());
}

void HtmlViewerWidget::ShowDocument(const std::wstring& document) {
  ++state_->generation;
  state_->nextDocument = kDocumentHead;
  state_->nextDocument += std::to_string(state_->generation);
  state_->nextDocument += "\">";
  state_->nextDocument += ToUtf8(document);
  if (state_->loadQueued) return;
  state_->loadQueued = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, LoadNextDocument, new std::weak_ptr<ViewerState>(state_),
                  FreeStateReference);
}

void HtmlViewerWidget::SetShrink(bool shrink) {
  if (shrink == state_->shrink) return;
  state_->shrink = shrink;
  if (state_->loadedGeneration == state_->generation) Measure(*state_);
}

void HtmlViewerWidget::SetZoom(double zoom) {
  if (zoom <= 0 || zoom == state_->zoom) return;
  state_->zoom = zoom;
  ApplyZoom(*state_, zoom);
  // The view shows fewer CSS pixels at a larger zoom: what fitted may not any more.
  if (state_->shrink && state_->loadedGeneration == state_->generation) Measure(*state_);
}

bool HtmlViewerWidget::DocumentLoaded() const {
  return state_->loadedGeneration == state_->generation;
}

}  // namespace platform::gtk
