// The native peer of a "DISPLAYCLASS" viewer on the desktop: a WebKit view that shows one
// document at a time and is inert. It runs none of a document's scripts, loads nothing (no
// network, no files, no plug-ins, no images from anywhere), makes no contact with any host (no
// name lookup, no connection opened ahead, neither for a link pointed at or clicked nor for a
// hint a document names), and never navigates: a followed link or a submitted form is handed
// to the owner as its target text, as written in the document (a form: its action, "?" and
// name=value pairs joined by "&"), later from the main loop, never from inside a WebKit signal,
// and never after the peer has been destroyed.
//
// Used on the GTK thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace platform::gtk {

class HtmlViewerWidget {
 public:
  using TargetHandler = std::function<void(const std::wstring& target)>;

  explicit HtmlViewerWidget(TargetHandler onTarget);
  ~HtmlViewerWidget();  // destroys the widget
  HtmlViewerWidget(const HtmlViewerWidget&) = delete;
  HtmlViewerWidget& operator=(const HtmlViewerWidget&) = delete;

  // The widget to place in a container; the peer keeps its own reference.
  GtkWidget* Widget() const;

  // Shows the whole document in place of the one before; an empty text clears the view. The
  // load starts from the main loop, so documents given in one turn make one load, of the last.
  void ShowDocument(const std::wstring& document);
  // When on, content wider than the view is scaled down to the view's width.
  void SetShrink(bool shrink);
  // Scales the documents (1 for their own size, the default); shrinking scales the zoomed
  // content further down when it is still wider than the view.
  void SetZoom(double zoom);

  // For tests: true once the last document given has been laid out.
  bool DocumentLoaded() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::gtk
