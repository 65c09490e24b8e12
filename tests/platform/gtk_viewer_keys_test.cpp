// Keys typed into a viewer on a virtual X screen, as a user types them: the viewer's document
// sees each key first, and only what it leaves (not Backspace in a text field) reaches the
// viewer's window as a key message; Alt with a key is the program's at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_display.h"
#include "platform/gtk/gtk_display_testing.h"
#include "platform/gtk/gtk_headers.h"
#include "platform/html_view.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "testing/x_screen.h"
#include "testing/xvfb.h"

// After the platform's vocabulary (platform/gtk/gtk_headers.h).
#include <webkit2/webkit2.h>

namespace {

using platform::gtk::testing::ControlWidgetOf;
using platform::gtk::testing::TopLevelWidgetOf;

// The screen and an empty registry store exist before GTK starts, which is at the first test.
class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config_ = std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", folder_.Path().string());
    server_ = std::make_unique<sltest::XvfbServer>();
  }
  void TearDown() override { server_.reset(); }

  bool Running() const { return server_ && server_->Running(); }
  const std::string& Display() const { return server_->Display(); }

 private:
  TempFolder folder_;
  std::unique_ptr<ScopedEnvironment> config_;
  std::unique_ptr<sltest::XvfbServer> server_;
};

DesktopEnvironment* const desktop =
    static_cast<DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new DesktopEnvironment));

// GLib and the core's queue, for a few milliseconds a round; the key-down messages of other keys
// than the modifiers that reached the viewer meanwhile are added to keys.
void Pump(HWND viewer, std::vector<WPARAM>& keys, int rounds = 40) {
  for (int round = 0; round < rounds; ++round) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      const bool modifier =
          msg.wParam == VK_MENU || msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL;
      if (msg.hwnd == viewer && msg.message == WM_KEYDOWN && !modifier) keys.push_back(msg.wParam);
      DispatchMessageW(&msg);
    }
    for (int i = 0; i < 20 && g_main_context_iteration(nullptr, FALSE) != FALSE; ++i) {
    }
    g_usleep(5000);
  }
}

struct ViewerKeyCase {
  const char* name;
  const wchar_t* document;
  std::vector<WPARAM> passedOn;  // of Backspace, Alt+Left and F5, in this order
};

TEST(GtkViewerKeysTest, TheViewerPassesOnOnlyTheKeysItsDocumentLeaves) {
  ASSERT_TRUE(desktop->Running()) << "Xvfb did not start";
  ASSERT_TRUE(platform::gtk::ScreenAvailable());
  ASSERT_TRUE(InitHTMLControl(nullptr));
  sltest::XScreen screen(desktop->Display());
  ASSERT_TRUE(screen.Connected());
  const std::vector<ViewerKeyCase> cases = {
      {"text_field",
       L"<html><body style=\"margin:0\"><input type=\"text\" value=\"abc\" "
       L"style=\"width:400px;height:60px\"></body></html>",
       {VK_LEFT, VK_F5}},
      {"plain_text", L"<html><body><p>Table</p></body></html>", {VK_BACK, VK_LEFT, VK_F5}},
  };
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"keys_test_window";
  RegisterClassW(&windowClass);
  for (const ViewerKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND main = CreateWindowExW(0, L"keys_test_window", L"Keys", WS_VISIBLE, 0, 0, 480, 400,
                                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    const HWND viewer = CreateWindowExW(0, kHtmlViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                        480, 400, main, nullptr, nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    SendMessageW(viewer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    SendMessageW(viewer, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(c.document));
    SendMessageW(viewer, DTM_ENDOFSOURCE, 0, 0);
    SetFocus(viewer);
    auto* view = reinterpret_cast<WebKitWebView*>(ControlWidgetOf(viewer));
    ASSERT_NE(view, nullptr);
    std::vector<WPARAM> ignored;
    for (int i = 0; i < 100 && (webkit_web_view_get_uri(view) == nullptr ||
                                webkit_web_view_is_loading(view) != FALSE);
         ++i)
      Pump(viewer, ignored, 1);
    Pump(viewer, ignored);

    // The pointer over the window gives it the keyboard; a click there puts the caret in the
    // text field, where there is one.
    gint x = 0;
    gint y = 0;
    gdk_window_get_origin(gtk_widget_get_window(TopLevelWidgetOf(main)), &x, &y);
    screen.Click(x + 100, y + 20);
    Pump(viewer, ignored);

    std::vector<WPARAM> passedOn;
    screen.PressKey("BackSpace");
    Pump(viewer, passedOn);
    screen.PressChord({"Alt_L", "Left"});
    Pump(viewer, passedOn);
    screen.PressKey("F5");
    Pump(viewer, passedOn);
    EXPECT_EQ(passedOn, c.passedOn);
    DestroyWindow(main);
    Pump(viewer, ignored, 2);
  }
}

}  // namespace
