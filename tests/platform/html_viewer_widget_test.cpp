#include "platform/gtk/html_viewer_widget.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/viewer_target.h"
#include "platform/text.h"
#include "testing/file_bytes.h"
#include "testing/http_test_server.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

namespace {

using platform::gtk::HtmlViewerWidget;

// A socket closed with its owner.
class OwnedSocket {
 public:
  explicit OwnedSocket(int fd = -1) : fd_(fd) {}
  ~OwnedSocket() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in LoopbackAddress(const char* address, int port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address, &where.sin_addr);
  return where;
}

bool Bind(int fd, const sockaddr_in& where) {
  return bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

// A listening TCP socket that counts the connections made to it. The kernel completes a
// connection in the backlog whether or not it is accepted, so a count taken later sees every
// attempt, also one that sends nothing.
class ConnectionCounter {
 public:
  ConnectionCounter() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in where = LoopbackAddress("127.0.0.1", 0);
    if (!Bind(socket_.Get(), where) || listen(socket_.Get(), 16) != 0) return;
    socklen_t length = sizeof where;
    getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
  }
  int Port() const { return port_; }
  int Connections() {
    for (int fd; (fd = accept(socket_.Get(), nullptr, nullptr)) >= 0;) {
      close(fd);
      ++connections_;
    }
    return connections_;
  }

 private:
  OwnedSocket socket_;
  int port_ = 0;
  int connections_ = 0;
};

// The names listed in the process's own hosts file, and the resolver's address.
constexpr char kListedHost[] = "listed.scorelane.test";
constexpr char kUnlistedHost[] = "unlisted.scorelane.test";
constexpr char kResolverAddress[] = "127.53.0.1";

// Every name this process and its children (the web engine's network process) look up reaches
// a UDP socket of the test, which counts the queries and answers none: the process gets a mount
// namespace of its own, in which /etc/resolv.conf names that socket and /etc/hosts lists one
// more name, kListedHost, for 127.0.0.1. It takes the right to make namespaces and to bind port
// 53; without it Active() is false and the reason says why. Set up while the process has one
// thread only, before the display and GTK start.
class RecordingResolver {
 public:
  RecordingResolver() { reason_ = Start(); }
  bool Active() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }
  int Queries() {
    char datagram[512];
    while (recv(socket_->Get(), datagram, sizeof datagram, MSG_DONTWAIT) >= 0)
      ++queries_;
    return queries_;
  }

 private:
  std::string Start() {
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own";
    // Nothing mounted here may show outside this process.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "no private /";
    const std::string listed = ReadFile("/etc/hosts");
    std::ofstream(folder_ / "hosts") << listed << "\n127.0.0.1 " << kListedHost << "\n";
    std::ofstream(folder_ / "resolv.conf")
        << "nameserver " << kResolverAddress << "\noptions timeout:1 attempts:1\n";
    for (const char* name : {"hosts", "resolv.conf"}) {
      const std::string file = (folder_ / name).string();
      const std::string target = std::string("/etc/") + name;
      if (mount(file.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return "cannot mount over " + target;
      }
    }
    socket_ = std::make_unique<OwnedSocket>(::socket(AF_INET, SOCK_DGRAM, 0));
    if (!Bind(socket_->Get(), LoopbackAddress(kResolverAddress, 53))) return "cannot bind port 53";
    return {};
  }

  TempFolder folder_;
  std::unique_ptr<OwnedSocket> socket_;
  std::string reason_;
  int queries_ = 0;
};

RecordingResolver* gResolver = nullptr;

// The display comes up when the tests run, not when they are listed. It stays up until the
// process ends: GTK keeps its connection open to the last.
class DisplayEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    resolver_ = std::make_unique<RecordingResolver>();
    gResolver = resolver_.get();
    setenv("NO_AT_BRIDGE", "1", 1);
    server_ = std::make_unique<sltest::XvfbServer>(1024, 768);
    ASSERT_TRUE(server_->Running());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }

 private:
  std::unique_ptr<RecordingResolver> resolver_;
  std::unique_ptr<sltest::XvfbServer> server_;
};

[[maybe_unused]] testing::Environment* const kDisplay =
    testing::AddGlobalTestEnvironment(new DisplayEnvironment);

gboolean KeepTicking(gpointer) {
  return G_SOURCE_CONTINUE;
}

// Runs the main loop until done() holds or a generous bound has passed; a timer wakes the loop
// so that the bound is checked even when nothing else happens.
bool PumpUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  const guint tick = g_timeout_add(20, KeepTicking, nullptr);
  while (!done() && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

gboolean SetFlag(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

// Lets everything already waiting in the main loop at idle priority run.
void Settle() {
  bool ran = false;
  g_idle_add_full(G_PRIORITY_LOW, SetFlag, &ran, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ran; }));
}

struct ScriptReply {
  bool done = false;
  std::string text;
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<ScriptReply>> reply(
      static_cast<std::shared_ptr<ScriptReply>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) {
    char* text = jsc_value_to_string(value);
    (*reply)->text = text;
    g_free(text);
    g_object_unref(value);
  } else {
    (*reply)->text = std::string("<error: ") + (error ? error->message : "") + ">";
    g_clear_error(&error);
  }
  (*reply)->done = true;
}

// Evaluates a script in a world of the test's own (the page's own scripts never run) and
// returns its value as text.
std::string RunScript(WebKitWebView* view, const std::string& script) {
  auto reply = std::make_shared<ScriptReply>();
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, "sltest", nullptr, nullptr,
                                      OnScriptDone, new std::shared_ptr<ScriptReply>(reply));
  EXPECT_TRUE(PumpUntil([&] { return reply->done; })) << script;
  return reply->text;
}

// Starts a script and does not wait for it: for a click whose handling destroys the view.
void StartScript(WebKitWebView* view, const char* script) {
  webkit_web_view_evaluate_javascript(view, script, -1, "sltest", nullptr, nullptr, nullptr,
                                      nullptr);
}

gboolean KeepReady(gpointer) {
  return G_SOURCE_CONTINUE;
}

// While it lives, a source that is always ready at a priority above idle keeps every idle source
// from running; what the loop does at default priority (WebKit's messages) still happens.
class IdleHold {
 public:
  IdleHold() : id_(g_idle_add_full(G_PRIORITY_HIGH_IDLE, KeepReady, nullptr, nullptr)) {}
  ~IdleHold() { g_source_remove(id_); }
  IdleHold(const IdleHold&) = delete;
  IdleHold& operator=(const IdleHold&) = delete;

 private:
  guint id_;
};

// One viewer in a top-level window as wide as the big screen, each followed target recorded.
class HtmlViewerWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 480, 536);
    viewer_ = std::make_unique<HtmlViewerWidget>([this](const std::wstring& target) {
      targets_.push_back(target);
      if (destroyInHandler_) viewer_.reset();
    });
    gtk_container_add(GTK_CONTAINER(window_), viewer_->Widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(
        PumpUntil([&] { return gtk_widget_get_allocated_width(viewer_->Widget()) == 480; }));
  }

  void TearDown() override {
    viewer_.reset();
    gtk_widget_destroy(window_);
  }

  WebKitWebView* View() const { return WEBKIT_WEB_VIEW(viewer_->Widget()); }

  void Show(const std::wstring& document) {
    viewer_->ShowDocument(document);
    ASSERT_TRUE(PumpUntil([&] { return viewer_->DocumentLoaded(); }));
  }

  std::string Run(const std::string& script) { return RunScript(View(), script); }

  // Clicks as a user would, then lets the viewer's queued work run.
  void Click(const std::string& selector) {
    EXPECT_EQ(Run("document.querySelector('" + selector + "').click(); 'clicked'"), "clicked");
    Settle();
  }

  std::string Uri() const {
    const char* uri = webkit_web_view_get_uri(View());
    return uri != nullptr ? uri : "";
  }

  double Zoom() const { return webkit_web_view_get_zoom_level(View()); }
  // The scale that shrinking gave the document: 1 when it is not scaled.
  double Scale() {
    const std::string transform = Run("document.documentElement.style.transform");
    if (transform.rfind("scale(", 0) != 0) return 1.0;
    return std::stod(transform.substr(6));
  }

  GtkWidget* window_ = nullptr;
  std::unique_ptr<HtmlViewerWidget> viewer_;
  std::vector<std::wstring> targets_;
  bool destroyInHandler_ = false;
};

std::wstring LinkDocument(const std::wstring& href) {
  return L"<html><head><title>Links</title></head><body bgcolor=\"#FFFFFF\"><a href=\"" + href +
         L"\">Follow</a></body></html>";
}

struct LinkCase {
  std::wstring href;
  std::wstring expected;
};

TEST_F(HtmlViewerWidgetTest, FollowedLinkReachesTheHandlerAndTheViewStays) {
  const std::vector<LinkCase> cases = {
      {L"league?league=1&season=2007", L"league?league=1&season=2007"},
      {L"game?id=5", L"game?id=5"},
      {L"main", L"main"},
      {L"team?id=7.", L"team?id=7."},
      {L"team?name=M\u00f6nchengladbach S\u00fcd", L"team?name=M\u00f6nchengladbach S\u00fcd"},
      {L"find?q=a+b", L"find?q=a+b"},
      // Blanks around an address are not part of it to WebKit; the pages read their numbers
      // the same either way.
      {L"stadium?id=5 ", L"stadium?id=5"},
      {L"http://example.org/x", L"http://example.org/x"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.href));
    targets_.clear();
    Show(LinkDocument(c.href));
    Click("a");
    EXPECT_EQ(targets_, std::vector<std::wstring>{c.expected});
    EXPECT_EQ(Uri(), platform::gtk::kViewerBaseUri);
    EXPECT_EQ(Run("document.title"), "Links");
    EXPECT_TRUE(viewer_->DocumentLoaded());
  }
}

TEST_F(HtmlViewerWidgetTest, SubmittedGetFormGivesActionAndFields) {
  Show(
      L"<html><body><form name=\"SelectLeagues\" method=\"get\" action=\"saveresult\">"
      L"<select name=\"teamhgoals\"><option value=\"1\">1</option>"
      L"<option value=\"2\" selected>2</option></select>"
      L"<select name=\"teamggoals\"><option value=\"0\" selected>0</option>"
      L"<option value=\"1\">1</option></select>"
      L"<input type=\"radio\" name=\"side\" value=\"home\" checked>"
      L"<input type=\"radio\" name=\"side\" value=\"away\">"
      L"<input type=\"checkbox\" name=\"note\" value=\"1+1 S\u00fcd\" checked>"
      L"<input type=\"checkbox\" name=\"unticked\" value=\"x\">"
      L"<input type=\"submit\" value=\"Save\"/></form></body></html>");
  // A submission is scheduled, so it is decided after the click's script has returned.
  EXPECT_EQ(Run("document.querySelector('input[type=submit]').click(); 'clicked'"), "clicked");
  ASSERT_TRUE(PumpUntil([&] { return !targets_.empty(); }));
  Settle();
  EXPECT_EQ(targets_, std::vector<std::wstring>{
                          L"saveresult?teamhgoals=2&teamggoals=0&side=home&note=1+1 S\u00fcd"});
  EXPECT_EQ(Uri(), platform::gtk::kViewerBaseUri);
}

TEST_F(HtmlViewerWidgetTest, DocumentRunsNoScriptAndLoadsNothing) {
  HttpTestServer server;
  ASSERT_TRUE(server.Listening());
  const std::wstring origin = L"http://127.0.0.1:" + std::to_wstring(server.Port());
  for (const char* target : {"/x.png", "/style.css", "/frame", "/refresh", "/script", "/link"}) {
    server.Serve(target, 200, "x");
  }
  Show(
      L"<html><head><title>Inert</title>"
      L"<meta http-equiv=\"refresh\" content=\"0; url=" +
      origin +
      L"/refresh\">"
      L"<link rel=\"stylesheet\" href=\"" +
      origin +
      L"/style.css\">"
      L"<script>document.title = 'ran'; location.href = '" +
      origin +
      L"/script';</script></head>"
      L"<body bgcolor=\"#FFFFFF\" onload=\"document.title = 'onload'\">"
      L"<img src=\"" +
      origin + L"/x.png\"><iframe src=\"" + origin +
      L"/frame\"></iframe>"
      L"<a id=\"script\" href=\"javascript:document.title = 'link'\">Run</a>"
      L"<a id=\"away\" href=\"" +
      origin + L"/link\">Away</a></body></html>");
  Settle();
  // The view learns the title by a message of its own, which may come after the load's end.
  ASSERT_TRUE(PumpUntil([&] { return webkit_web_view_get_title(View()) != nullptr; }));
  EXPECT_STREQ(webkit_web_view_get_title(View()), "Inert");
  EXPECT_EQ(Run("document.title"), "Inert");
  EXPECT_TRUE(targets_.empty());

  // A script address is no target and runs nothing; an absolute one is handed over, not loaded.
  Click("#script");
  EXPECT_EQ(Run("document.title"), "Inert");
  EXPECT_TRUE(targets_.empty());
  Click("#away");
  EXPECT_EQ(targets_, std::vector<std::wstring>{origin + L"/link"});

  EXPECT_EQ(Uri(), platform::gtk::kViewerBaseUri);
  EXPECT_TRUE(server.RequestLines().empty()) << server.RequestLines().front();
}

// A text from the data, written with its markup characters as entities, shows as written in
// the content of a cell and in the value of an attribute, and adds no element: the table keeps
// its rows, and there is no link to click.
TEST_F(HtmlViewerWidgetTest, EscapedTextShowsAsWrittenAndAddsNoElement) {
  struct Case {
    const char* what;
    std::wstring escaped;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a link", L"&lt;a href=&quot;update&quot;&gt;Rovers&lt;/a&gt;",
       "<a href=\"update\">Rovers</a>"},
      {"the end of the table",
       L"R&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;table style=&quot;display:none&quot;&gt;",
       "R</td></tr></table><table style=\"display:none\">"},
      {"a quote that would end the attribute", L"x&quot; checked name=&quot;y",
       "x\" checked name=\"y"},
      {"an entity", L"&amp;nbsp;", "&nbsp;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(L"<html><body><form><table><tr><td>" + c.escaped +
         L"</td></tr><tr><td>after</td></tr></table><input type=\"radio\" name=\"n\" value=\"" +
         c.escaped + L"\"/></form></body></html>");
    EXPECT_EQ(Run("document.querySelector('td').textContent"), c.shown);
    EXPECT_EQ(Run("document.querySelector('input').value"), c.shown);
    EXPECT_EQ(Run("['a', 'table', 'tr', 'form', 'input'].map(function(name) {"
                  "  return document.querySelectorAll(name).length; }).join(' ')"),
              "0 1 2 1 1");
    Click("td");
    EXPECT_TRUE(targets_.empty());
  }
}

// Runs the main loop for a while: long enough for anything a pointer or a click set off to
// reach the network.
void PumpFor(int milliseconds) {
  const gint64 end = g_get_monotonic_time() + milliseconds * G_TIME_SPAN_MILLISECOND;
  PumpUntil([&] { return g_get_monotonic_time() >= end; });
}

// Hints, a link with a ping and a form, all naming the host; the link is big enough to point
// at.
std::wstring AbsoluteAddressDocument(const std::wstring& origin) {
  return L"<html><head><link rel=\"dns-prefetch\" href=\"" + origin +
         L"\"><link rel=\"preconnect\" href=\"" + origin +
         L"\"></head><body bgcolor=\"#FFFFFF\"><a href=\"" + origin + L"/away\" ping=\"" + origin +
         L"/ping\" style=\"display:block; width:300px; height:80px\">Away</a><form method=\"get\" "
         L"action=\"" +
         origin + L"/form\"><input type=\"submit\" value=\"Go\"/></form></body></html>";
}

class HtmlViewerNetworkTest : public HtmlViewerWidgetTest {
 protected:
  // The middle of the document's first link on the screen.
  void LinkOnScreen(int& x, int& y) {
    int left = 0;
    int top = 0;
    gdk_window_get_origin(gtk_widget_get_window(window_), &left, &top);
    std::istringstream in(
        Run("var r = document.links[0].getBoundingClientRect();"
            "Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2)"));
    in >> x >> y;
    x += left;
    y += top;
  }

  // Points at the link, clicks it and submits the form, as a user would, each time giving the
  // network time to be reached; the link and the form must still come out as targets.
  void PointClickAndSubmit(const std::string& origin) {
    sltest::XScreen screen(getenv("DISPLAY"));
    ASSERT_TRUE(screen.Connected());
    targets_.clear();
    Show(AbsoluteAddressDocument(platform::FromUtf8(origin)));
    PumpFor(300);
    int x = 0;
    int y = 0;
    LinkOnScreen(x, y);
    screen.MovePointer(1000, 700);
    PumpFor(100);
    screen.MovePointer(x, y);
    PumpFor(500);
    screen.Click(x, y);
    ASSERT_TRUE(PumpUntil([&] { return !targets_.empty(); }));
    EXPECT_EQ(targets_.front(), platform::FromUtf8(origin + "/away"));
    EXPECT_EQ(Run("document.forms[0].submit(); 'sent'"), "sent");
    ASSERT_TRUE(PumpUntil([&] { return targets_.size() == 2; }));
    PumpFor(500);
    screen.MovePointer(1000, 700);
    EXPECT_EQ(Uri(), platform::gtk::kViewerBaseUri);
  }
};

// A host by its address: the listener sees no connection, not even one that sends nothing.
TEST_F(HtmlViewerNetworkTest, AnAbsoluteAddressIsNeitherConnectedNorLookedUp) {
  ConnectionCounter listener;
  ASSERT_NE(listener.Port(), 0);
  PointClickAndSubmit("http://127.0.0.1:" + std::to_string(listener.Port()));
  EXPECT_EQ(listener.Connections(), 0);
  if (gResolver->Active()) {
    EXPECT_EQ(gResolver->Queries(), 0);
  }
}

// A host by its name: a name the hosts file gives the listener's address is not connected to,
// and a name only a name server could answer is never asked for.
TEST_F(HtmlViewerNetworkTest, AHostNameIsNeitherResolvedNorConnected) {
  if (!gResolver->Active())
    GTEST_SKIP() << "no resolver of the test's own: " << gResolver->Reason();
  struct Case {
    const char* host;
  };
  for (const Case& c : {Case{kListedHost}, Case{kUnlistedHost}}) {
    SCOPED_TRACE(c.host);
    ConnectionCounter listener;
    ASSERT_NE(listener.Port(), 0);
    PointClickAndSubmit(std::string("http://") + c.host + ":" + std::to_string(listener.Port()));
    EXPECT_EQ(listener.Connections(), 0);
    EXPECT_EQ(gResolver->Queries(), 0);
  }
}

TEST_F(HtmlViewerWidgetTest, TargetComesLaterFromTheMainLoopAndNeverAfterThePeerHasGone) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "peer destroyed after the click" : "peer kept");
    targets_.clear();
    Show(LinkDocument(L"game?id=5"));
    {
      const IdleHold hold;
      // A link's navigation is decided before the click's script returns, so by its reply the
      // target is waiting in the main loop, not yet handed over.
      EXPECT_EQ(Run("document.links[0].click(); 'clicked'"), "clicked");
      EXPECT_TRUE(targets_.empty());
      if (destroy) viewer_.reset();
    }
    Settle();
    EXPECT_EQ(targets_.empty(), destroy);
  }
}

TEST_F(HtmlViewerWidgetTest, HandlerMayDestroyThePeer) {
  destroyInHandler_ = true;
  Show(LinkDocument(L"game?id=5"));
  StartScript(View(), "document.links[0].click()");
  ASSERT_TRUE(PumpUntil([&] { return viewer_ == nullptr; }));
  EXPECT_EQ(targets_, std::vector<std::wstring>{L"game?id=5"});
}

TEST_F(HtmlViewerWidgetTest, EachDocumentReplacesTheOneBefore) {
  // Cleared and filled at once, as a page pushes its document: only the last one counts as
  // loaded, and it is the one shown.
  viewer_->ShowDocument(L"");
  viewer_->ShowDocument(L"<html><body><p>M\u00f6nchengladbach S\u00fcd</p></body></html>");
  ASSERT_TRUE(PumpUntil([&] { return viewer_->DocumentLoaded(); }));
  EXPECT_EQ(Run("document.body.textContent"), platform::ToUtf8(L"M\u00f6nchengladbach S\u00fcd"));

  Show(L"");
  EXPECT_EQ(Run("document.body ? document.body.textContent : ''"), "");
  EXPECT_EQ(Uri(), platform::gtk::kViewerBaseUri);
}

std::wstring TableDocument(const std::wstring& width) {
  return L"<html><body bgcolor=\"#FFFFFF\"><table width=\"" + width +
         L"\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>Mannschaft</td><td>Punkte</td></tr>"
         L"</table></body></html>";
}

constexpr char kFits[] =
    "document.scrollingElement.scrollWidth <= document.scrollingElement.clientWidth";

TEST_F(HtmlViewerWidgetTest, ShrinkScalesWideContentToTheViewWidth) {
  viewer_->SetShrink(true);
  Show(TableDocument(L"1000"));
  EXPECT_LT(Scale(), 0.49);
  EXPECT_GT(Scale(), 0.4);
  EXPECT_EQ(Zoom(), 1.0);
  EXPECT_EQ(Run(kFits), "true");

  // Content as wide as the view fits at full size, also right after a wide document.
  Show(TableDocument(L"100%"));
  EXPECT_EQ(Scale(), 1.0);

  Show(TableDocument(L"1000"));
  EXPECT_LT(Scale(), 1.0);
  viewer_->SetShrink(false);
  ASSERT_TRUE(PumpUntil([&] { return Scale() == 1.0; }));
  EXPECT_EQ(Run(kFits), "false");
}

// The engine keeps zoomed text at a smallest size it finds readable, so zooming a document
// out leaves a long name in small print nearly as wide as it was: scaling must not rely on it.
TEST_F(HtmlViewerWidgetTest, ShrinkFitsALongNameInSmallPrint) {
  viewer_->SetShrink(true);
  Show(L"<html><body><table width=\"100%\"><tr><td><font size=\"1\">" +
       std::wstring(L"Fussballclub") + std::wstring(120, L'x') +
       L"</font></td><td>Punkte</td></tr></table></body></html>");
  EXPECT_LT(Scale(), 0.6);
  EXPECT_EQ(Run(kFits), "true");
}

TEST_F(HtmlViewerWidgetTest, ZoomScalesTheDocumentsAndShrinkFitsWhatTheZoomMadeTooWide) {
  viewer_->SetShrink(true);
  viewer_->SetZoom(2.0);
  Show(TableDocument(L"100%"));
  EXPECT_EQ(Zoom(), 2.0);
  EXPECT_EQ(Scale(), 1.0);

  // At twice the size the view shows 240 CSS pixels: 400 are too wide.
  Show(TableDocument(L"400"));
  EXPECT_EQ(Zoom(), 2.0);
  EXPECT_LT(Scale(), 0.61);
  EXPECT_EQ(Run(kFits), "true");

  viewer_->SetZoom(1.0);
  ASSERT_TRUE(PumpUntil([&] { return Scale() == 1.0; }));
  EXPECT_EQ(Zoom(), 1.0);
  EXPECT_EQ(Run(kFits), "true");
}

TEST_F(HtmlViewerWidgetTest, WideContentIsLeftAloneWithoutShrink) {
  Show(TableDocument(L"1000"));
  EXPECT_EQ(Scale(), 1.0);
  EXPECT_EQ(Run(kFits), "false");
}

TEST_F(HtmlViewerWidgetTest, ShrinkFollowsTheViewWidth) {
  viewer_->SetShrink(true);
  Show(TableDocument(L"1000"));
  const double atFullWidth = Scale();
  gtk_window_resize(GTK_WINDOW(window_), 240, 536);
  ASSERT_TRUE(PumpUntil([&] { return Scale() < atFullWidth * 0.6; }));
  EXPECT_EQ(gtk_widget_get_allocated_width(viewer_->Widget()), 240);
}

}  // namespace
