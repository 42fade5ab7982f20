#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "known_window.h"
#include "platform/contract/screen_contract.h"
#include "platform/win32/win32_displays.h"
#include "platform/win32/win32_screen.h"

namespace {

// The primary display's name, as the capture finds it.
std::string primaryName() {
  Win32Displays displays;
  DisplayDevice d;
  for (std::uint32_t i = 0; displays.enumDevice(i, d); ++i) {
    if (d.primary) return d.name;
  }
  return {};
}

// Blue, green, red of pixel (x, y) from the top of a bottom-up 24-bit picture.
std::uint32_t pictureAt(const std::vector<std::uint8_t>& picture, int width, int height, int x, int y) {
  const std::uint8_t* p = &picture[pictureStride(width) * (height - 1 - y) + x * 3];
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

class Win32ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.waitPainted();
    display_ = screen_.openDisplay(primaryName());
    ASSERT_NE(display_, 0u);
  }
  void TearDown() override {
    if (display_) screen_.release(display_);
  }

  KnownWindow window_;
  Win32Screen screen_;
  ScreenObject display_ = 0;
};

// The window's pixels come back bottom-up, blue first, each row where it belongs.
TEST_F(Win32ScreenTest, CopyOfTheScreenHoldsTheWindowInThePictureLayout) {
  const int w = KnownWindow::kWidth, h = KnownWindow::kHeight;
  const ScreenObject bitmap = screen_.createBitmap(display_, w, h);
  ASSERT_NE(bitmap, 0u);
  ASSERT_TRUE(screen_.copyDisplay(display_, bitmap));
  std::vector<std::uint8_t> picture(pictureStride(w) * h, 0xEE);
  EXPECT_EQ(screen_.retrieve(bitmap, {w, h}, 0, h, picture), h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(pictureAt(picture, w, h, x, y), KnownWindow::colourAt(x, y)) << x << "," << y;
    }
  }
  screen_.release(bitmap);
}

// Drawing into the lent pixels reaches the next retrieval.
TEST_F(Win32ScreenTest, PixelsDrawnIntoTheBitmapAreRetrieved) {
  const int w = KnownWindow::kWidth, h = KnownWindow::kHeight;
  const ScreenObject bitmap = screen_.createBitmap(display_, w, h);
  ASSERT_TRUE(screen_.copyDisplay(display_, bitmap));
  const BitmapPixels pixels = screen_.pixels(bitmap);
  ASSERT_NE(pixels.data, nullptr);
  ASSERT_EQ(pixels.width, w);
  EXPECT_EQ(pixels.data[5 * w + 7] & 0xFFFFFF, KnownWindow::colourAt(7, 5));
  pixels.data[5 * w + 7] = 0x00123456;
  std::vector<std::uint8_t> picture(pictureStride(w) * h);
  ASSERT_EQ(screen_.retrieve(bitmap, {w, h}, 0, h, picture), h);
  EXPECT_EQ(pictureAt(picture, w, h, 7, 5), 0x123456u);
  EXPECT_EQ(pictureAt(picture, w, h, 8, 5), KnownWindow::colourAt(8, 5));
  screen_.release(bitmap);
}

// Rows copied again replace only themselves: the bitmap, blackened where it
// was lent out, gets back the window's rows 2 to 4 alone.
TEST_F(Win32ScreenTest, ACopyOfSomeRowsKeepsTheOthers) {
  const int w = KnownWindow::kWidth, h = KnownWindow::kHeight;
  const ScreenObject bitmap = screen_.createBitmap(display_, w, h);
  ASSERT_TRUE(screen_.copyDisplay(display_, bitmap));
  const BitmapPixels pixels = screen_.pixels(bitmap);
  std::fill(pixels.data, pixels.data + w * h, 0u);
  screencontract::expectRowCopyKeepsTheOtherRows(
      screen_, display_, bitmap, w, h, [](int, int) { return 0u; }, KnownWindow::colourAt);
  screen_.release(bitmap);
}

TEST_F(Win32ScreenTest, ReportsEveryDisplayAsChanged) {
  EXPECT_EQ(screen_.takeChanges(display_).everything, ScreenChanges::Everything::Untracked);
}

// How the system places a picture of another size than the bitmap: the rule
// the sim follows too.
TEST_F(Win32ScreenTest, PictureOfAnotherSizeAlignsAtTheTopLeftCorner) {
  const int w = KnownWindow::kWidth, h = KnownWindow::kHeight;
  const ScreenObject bitmap = screen_.createBitmap(display_, w, h);
  ASSERT_TRUE(screen_.copyDisplay(display_, bitmap));
  screencontract::expectRetrievalAlignsAtTheTopLeft(screen_, bitmap, w, h, KnownWindow::colourAt);
  screen_.release(bitmap);
}

TEST_F(Win32ScreenTest, RefusesARetrievalLargerThanItsBufferAndReleasesEveryObject) {
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 20; ++i) {
    const ScreenObject bitmap = screen_.createBitmap(display_, 32, 32);
    ASSERT_TRUE(screen_.copyDisplay(display_, bitmap));
    ASSERT_NE(screen_.pixels(bitmap).data, nullptr);
    std::vector<std::uint8_t> tooSmall(pictureStride(32) * 32 - 1);
    EXPECT_EQ(screen_.retrieve(bitmap, {32, 32}, 0, 32, tooSmall), 0);
    screen_.release(bitmap);
  }
  EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST_F(Win32ScreenTest, CursorPositionIsTheSystems) {
  ASSERT_TRUE(SetCursorPos(21, 13));
  const Point p = screen_.cursorPosition();
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 13);
}

}  // namespace
