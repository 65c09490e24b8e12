// The cache of decoded pictures: a file decoded once while it stays as it was, decoded anew
// once it is replaced or rewritten, recent files never trusted, the least recently used
// picture dropped past the capacity, and loads from several threads at once.
#include "platform/image_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/window_surface.h"
#include "testing/gif_file.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::ImageCache;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

LRESULT PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::string Solid(int width, int height, COLORREF colour) {
  sltest::GifPicture picture;
  picture.width = width;
  picture.height = height;
  picture.palette = {{GetRValue(colour), GetGValue(colour), GetBValue(colour)}};
  return sltest::GifBytes(picture);
}

// What a bitmap shows: its size and the colour of its top-left pixel, read back through a
// window it is copied onto. The bitmap is deleted.
struct Shown {
  int width = 0;
  int height = 0;
  COLORREF colour = CLR_INVALID;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.width << " x " << shown.height << " colour " << std::hex << shown.colour
             << std::dec;
}

Shown ShownBy(HBITMAP bitmap) {
  Shown shown;
  BITMAP description;
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(description), &description) == 0) return shown;
  shown.width = description.bmWidth;
  shown.height = description.bmHeight;
  const HWND hwnd = CreateWindowExW(0, L"SlImageCacheTestWindow", L"", 0, 0, 0, shown.width,
                                    shown.height, nullptr, nullptr, nullptr, nullptr);
  const HDC window = GetDC(hwnd);
  const HDC memory = CreateCompatibleDC(window);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(window, 0, 0, shown.width, shown.height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(hwnd, window);
  shown.colour = platform::WindowPixel(hwnd, 0, 0).value_or(CLR_INVALID);
  DestroyWindow(hwnd);
  DeleteObject(bitmap);
  return shown;
}

class ImageCacheTest : public ::testing::Test {
 public:  // for the cases' changes too
  static void SetUpTestSuite() {
    static const bool registered = [] {
      WNDCLASSW windowClass;
      windowClass.lpfnWndProc = &PlainProcedure;
      windowClass.lpszClassName = L"SlImageCacheTestWindow";
      return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
  }

  // Writes the picture in place (the file keeps its inode) and dates it age ago, so that the
  // cache may keep it.
  void Write(const std::string& name, const std::string& bytes,
             std::chrono::minutes age = std::chrono::minutes(60)) {
    ASSERT_TRUE(sltest::WriteBytes(folder_ / name, bytes));
    Date(name, age);
  }
  void Date(const std::string& name, std::chrono::minutes age) {
    fs::last_write_time(folder_ / name, now_ - age);
  }
  std::wstring Path(const std::string& name) const { return folder_.Wide(name); }

  TempFolder folder_;
  // One moment for a whole test, so that two files dated alike have one time to the bit.
  fs::file_time_type now_ = fs::file_time_type::clock::now();
};

TEST_F(ImageCacheTest, AnUnchangedFileIsDecodedOnceAndEachLoadGetsACopyOfItsOwn) {
  Write("a.gif", Solid(30, 10, kRed));
  ImageCache cache;
  const HBITMAP first = cache.Load(Path("a.gif"));
  const HBITMAP second = cache.Load(Path("a.gif"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(cache.Decodes(), 1u);
  EXPECT_EQ(cache.Size(), 1u);
  // Each copy is the caller's: deleting one leaves the other and what the cache keeps.
  EXPECT_EQ(ShownBy(first), (Shown{30, 10, kRed}));
  EXPECT_EQ(ShownBy(second), (Shown{30, 10, kRed}));
  EXPECT_EQ(ShownBy(cache.Load(Path("a.gif"))), (Shown{30, 10, kRed}));
  EXPECT_EQ(cache.Decodes(), 1u);
}

TEST_F(ImageCacheTest, AFileThatChangedInAnyOfItsMarksIsDecodedAnew) {
  struct Case {
    const char* what;
    void (*change)(ImageCacheTest& test);
    Shown expected;
  };
  const std::vector<Case> cases = {
      // Another file of the same size and time put in its place: only the inode differs.
      {"replaced by another file",
       [](ImageCacheTest& t) {
         t.Write("new.gif", Solid(30, 10, kBlue));
         fs::rename(t.folder_ / "new.gif", t.folder_ / "a.gif");
       },
       Shown{30, 10, kBlue}},
      {"rewritten in place at another time",
       [](ImageCacheTest& t) { t.Write("a.gif", Solid(30, 10, kBlue), std::chrono::minutes(90)); },
       Shown{30, 10, kBlue}},
      {"rewritten in place to another size at the same time",
       [](ImageCacheTest& t) { t.Write("a.gif", Solid(31, 10, kBlue)); }, Shown{31, 10, kBlue}},
  };
  for (const Case& c : cases) {
    Write("a.gif", Solid(30, 10, kRed));
    ImageCache cache;
    ASSERT_EQ(ShownBy(cache.Load(Path("a.gif"))), (Shown{30, 10, kRed})) << c.what;
    c.change(*this);
    EXPECT_EQ(ShownBy(cache.Load(Path("a.gif"))), c.expected) << c.what;
    EXPECT_EQ(ShownBy(cache.Load(Path("a.gif"))), c.expected) << c.what;
    EXPECT_EQ(cache.Decodes(), 2u) << c.what;
    EXPECT_EQ(cache.Size(), 1u) << c.what;
  }
}

TEST_F(ImageCacheTest, ARecentFileIsDecodedAtEveryLoad) {
  // Written just now: a rewrite within the file system clock's tick would go unseen.
  ASSERT_TRUE(sltest::WriteBytes(folder_ / "a.gif", Solid(4, 4, kRed)));
  ImageCache cache;
  EXPECT_EQ(ShownBy(cache.Load(Path("a.gif"))), (Shown{4, 4, kRed}));
  ASSERT_TRUE(sltest::WriteBytes(folder_ / "a.gif", Solid(4, 4, kBlue)));
  EXPECT_EQ(ShownBy(cache.Load(Path("a.gif"))), (Shown{4, 4, kBlue}));
  EXPECT_EQ(cache.Decodes(), 2u);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(ImageCacheTest, MissingAndUndecodableFilesGiveNoBitmapAndAreNotKept) {
  Write("a.gif", Solid(4, 4, kRed));
  Write("bad.gif", "GIF89a, but nothing after it");
  fs::create_directory(folder_ / "folder.gif");
  ImageCache cache;
  ASSERT_NE(cache.Load(Path("a.gif")), nullptr);
  EXPECT_EQ(cache.Load(Path("missing.gif")), nullptr);
  EXPECT_EQ(cache.Load(Path("bad.gif")), nullptr);
  EXPECT_EQ(cache.Load(Path("folder.gif")), nullptr);
  EXPECT_EQ(cache.Size(), 1u);
  // A kept picture whose file has gone is gone too.
  fs::remove(folder_ / "a.gif");
  EXPECT_EQ(cache.Load(Path("a.gif")), nullptr);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(ImageCacheTest, PastTheCapacityTheLeastRecentlyUsedPictureGoes) {
  for (const char* name : {"a.gif", "b.gif", "c.gif"})
    Write(name, Solid(2, 2, kRed));
  ImageCache cache(2);
  for (const char* name : {"a.gif", "b.gif", "a.gif", "c.gif"})
    DeleteObject(cache.Load(Path(name)));
  EXPECT_EQ(cache.Decodes(), 3u);
  EXPECT_EQ(cache.Size(), 2u);
  DeleteObject(cache.Load(Path("a.gif")));  // used after b: still kept
  EXPECT_EQ(cache.Decodes(), 3u);
  DeleteObject(cache.Load(Path("b.gif")));  // dropped for c
  EXPECT_EQ(cache.Decodes(), 4u);
  EXPECT_EQ(cache.Size(), 2u);
}

TEST_F(ImageCacheTest, LoadsFromSeveralThreadsAtOnceEachGetTheirPicture) {
  const std::vector<COLORREF> colours = {kRed, kBlue, RGB(0, 255, 0)};
  for (std::size_t i = 0; i < colours.size(); ++i)
    Write(std::to_string(i) + ".gif", Solid(8 + static_cast<int>(i), 8, colours[i]));
  ImageCache cache(2);  // fewer than the files: pictures come and go while others load
  constexpr int kThreads = 4;
  constexpr int kLoads = 30;
  std::array<int, kThreads> wrong{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kLoads; ++n) {
        const std::size_t i = static_cast<std::size_t>(t + n) % colours.size();
        const HBITMAP bitmap = cache.Load(Path(std::to_string(i) + ".gif"));
        BITMAP description;
        if (bitmap == nullptr || GetObjectW(bitmap, sizeof(description), &description) == 0 ||
            description.bmWidth != 8 + static_cast<int>(i)) {
          ++wrong[static_cast<std::size_t>(t)];
        }
        DeleteObject(bitmap);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, (std::array<int, kThreads>{}));
  EXPECT_LE(cache.Size(), 2u);
  EXPECT_EQ(ShownBy(cache.Load(Path("1.gif"))), (Shown{9, 8, kBlue}));
}

}  // namespace
