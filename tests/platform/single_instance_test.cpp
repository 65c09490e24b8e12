#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"

namespace {

constexpr wchar_t kClass[] = L"single_instance_test";

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A one-way pipe between a test and a child process; each side closes the end it does not use.
class Pipe {
 public:
  Pipe() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    for (int fd : ends_) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool Ok() const { return ends_[0] >= 0; }
  void Send(char c) { EXPECT_EQ(::write(ends_[1], &c, 1), 1); }
  // The next byte, or nothing once the writing end is closed.
  std::optional<char> Receive() {
    char c = 0;
    if (::read(ends_[0], &c, 1) != 1) return std::nullopt;
    return c;
  }

 private:
  int ends_[2];
};

// Runs ask in a child process: its exit code is 1 when it returned true, 0 when false.
template <typename Body>
pid_t Child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 1 : 0);
  return pid;
}

std::optional<int> ExitCode(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// Every test takes a title of its own, so that no name is held from an earlier test.
std::wstring TitleFor(const char* test) {
  return L"instance " + std::to_wstring(::getpid()) + L" " +
         std::wstring(test, test + std::char_traits<char>::length(test));
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    title_ = TitleFor(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  bool Ask() const { return platform::ForwardToRunningInstance(kClass, title_.c_str()); }

  std::wstring title_;
  HWND window_ = nullptr;
};

TEST_F(SingleInstanceTest, ALaterProcessBringsTheHoldersWindowForward) {
  ASSERT_FALSE(Ask());  // this process holds the name now
  ASSERT_FALSE(Ask());  // and asking again does not make it a second instance

  Pipe go;
  ASSERT_TRUE(go.Ok());
  // The child is made before the window, so its copy of this process's windows lacks it and it
  // has to ask across processes.
  const pid_t child = Child([&] {
    go.Receive();
    return Ask();
  });
  ASSERT_GT(child, 0);
  window_ = CreateWindowExW(0, kClass, title_.c_str(), WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  const HWND other = CreateWindowExW(0, kClass, L"another title", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  go.Send('g');

  EXPECT_EQ(ExitCode(child), 1);
  // The asker returns only once the holder has acted.
  EXPECT_EQ(GetForegroundWindow(), window_);
  DestroyWindow(other);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceItsHolderEnds) {
  Pipe held;
  Pipe end;
  ASSERT_TRUE(held.Ok() && end.Ok());
  const pid_t holder = Child([&] {
    const bool running = Ask();
    held.Send(running ? 'r' : 'h');
    end.Receive();
    return running;
  });
  ASSERT_GT(holder, 0);
  ASSERT_EQ(held.Receive(), 'h');

  const pid_t second = Child([&] { return Ask(); });
  EXPECT_EQ(ExitCode(second), 1);

  end.Send('e');
  EXPECT_EQ(ExitCode(holder), 0);

  const pid_t third = Child([&] { return Ask(); });
  EXPECT_EQ(ExitCode(third), 0);
}

// A name is carried in a socket address of limited room, and a long one is made to fit. Names
// that differ only in their last character stay two names at every length around that room.
TEST_F(SingleInstanceTest, NamesThatDifferOnlyAtTheEndAreTwoNamesAtAnyLength) {
  // A short start of its own, so that the lengths run from well inside the room to past it.
  const std::wstring start = L"n" + std::to_wstring(::getpid());
  for (std::size_t length = start.size() + 1; length <= 140; ++length) {
    SCOPED_TRACE(length);
    const std::wstring stem = start + std::wstring(length - start.size() - 1, L'.');
    const std::wstring held = stem + L"a";
    const std::wstring other = stem + L"b";
    Pipe holding;
    Pipe end;
    ASSERT_TRUE(holding.Ok() && end.Ok());
    const pid_t holder = Child([&] {
      const bool running = platform::ForwardToRunningInstance(kClass, held.c_str());
      holding.Send(running ? 'r' : 'h');
      end.Receive();
      return running;
    });
    ASSERT_GT(holder, 0);
    ASSERT_EQ(holding.Receive(), 'h');
    const pid_t asksOther =
        Child([&] { return platform::ForwardToRunningInstance(kClass, other.c_str()); });
    EXPECT_EQ(ExitCode(asksOther), 0) << "the other name is free";
    const pid_t asksHeld =
        Child([&] { return platform::ForwardToRunningInstance(kClass, held.c_str()); });
    EXPECT_EQ(ExitCode(asksHeld), 1) << "the held name is running";
    end.Send('e');
    EXPECT_EQ(ExitCode(holder), 0);
  }
}

TEST_F(SingleInstanceTest, AWindowOfThisProcessCountsAsRunning) {
  window_ = CreateWindowExW(0, kClass, title_.c_str(), WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  const HWND other = CreateWindowExW(0, kClass, L"another title", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  // Class and title match without regard to case.
  std::wstring shouted = title_;
  for (wchar_t& c : shouted)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  EXPECT_TRUE(platform::ForwardToRunningInstance(L"SINGLE_INSTANCE_TEST", shouted.c_str()));
  EXPECT_EQ(GetForegroundWindow(), window_);
  DestroyWindow(other);
}

// One copy per user, display and settings folder: a start that differs in either runs on its
// own, one that names the same display or folder another way counts as the running copy.
TEST_F(SingleInstanceTest, ACopyOnAnotherDisplayOrWithOtherSettingsRunsOnItsOwn) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "config/scorelane");
  std::filesystem::create_directories(folder / "other");
  std::filesystem::create_directory_symlink(folder / "config", folder / "linked");
  ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string());
  ScopedEnvironment display("DISPLAY", ":41");
  ScopedEnvironment wayland("WAYLAND_DISPLAY", "");
  // The holder is a child, so that this process starts no thread before it forks the others.
  Pipe holding;
  Pipe end;
  ASSERT_TRUE(holding.Ok() && end.Ok());
  const pid_t holder = Child([&] {
    const bool running = Ask();
    holding.Send(running ? 'r' : 'h');
    end.Receive();
    return running;
  });
  ASSERT_GT(holder, 0);
  ASSERT_EQ(holding.Receive(), 'h');  // held for display :41 and the folder config

  struct Case {
    const char* what;
    const char* variable;
    std::string value;
    bool running;
  };
  const std::vector<Case> cases = {
      {"the same display and folder", "DISPLAY", ":41", true},
      {"the display's screen named", "DISPLAY", ":41.0", true},
      {"the folder with a trailing slash", "XDG_CONFIG_HOME", (folder / "config/").string(), true},
      {"the folder through a link", "XDG_CONFIG_HOME", (folder / "linked").string(), true},
      {"another X display", "DISPLAY", ":42", false},
      {"a Wayland display", "WAYLAND_DISPLAY", "wayland-0", false},
      {"another settings folder", "XDG_CONFIG_HOME", (folder / "other").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = Child([&] {
      ::setenv(c.variable, c.value.c_str(), 1);
      return Ask();
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitCode(child), c.running ? 1 : 0);
  }
  end.Send('e');
  EXPECT_EQ(ExitCode(holder), 0);
}

}  // namespace
