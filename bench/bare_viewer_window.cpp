// The floor for the desktop program's start-up: a bare WebKitGTK window, a GtkWindow holding one
// WebKitWebView that loads one static HTML string, with WebKit's defaults throughout. It is as
// large as the program's window and shows a document about as plain as the overview, so that
// desktop_startup_bench can measure both the same way, from the screen. For a look by hand it says
// on its standard output when the first frame after the document's load begins; it runs until it
// is ended (closed, or a signal).
//
//   bench/bare_viewer_window
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr char kTitle[] = "Bare viewer";
constexpr int kWidth = 480;
constexpr int kHeight = 588;

// A heading band of one colour that the bench looks for, above a small table.
constexpr char kDocument[] =
    "<html><body style=\"margin:0\">"
    "<div style=\"background:#1e4fa0;height:120px\"></div>"
    "<table width=\"100%\"><tr><td>1.</td><td>Team</td><td>3</td><td>9</td></tr>"
    "<tr><td>2.</td><td>Team</td><td>3</td><td>6</td></tr></table>"
    "</body></html>";

gint64 started = 0;

gboolean OnFrameDrawn(GtkWidget* /*view*/, GdkFrameClock* /*clock*/, gpointer /*data*/) {
  std::printf("shown %.0f ms after start\n",
              static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
  std::fflush(stdout);
  return G_SOURCE_REMOVE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The next frame after the load is the first that can hold the document.
  gtk_widget_add_tick_callback(GTK_WIDGET(view), OnFrameDrawn, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  started = g_get_monotonic_time();
  if (gtk_init_check(&argc, &argv) == FALSE) {
    std::fprintf(stderr, "bare_viewer_window: cannot open the display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kDocument, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
