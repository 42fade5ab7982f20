// The sim's screen copy and retrieval: top-left alignment as the real
// platform does it, bottom-up rows, bounded by the buffer.

#include "platform/sim/sim_screen.h"

#include "platform/contract/screen_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::uint32_t colourAt(int x, int y) { return 0x010000u * (y & 0xFF) + 0x0100u * (x & 0xFF) + 7; }

struct Fixture {
  SimDisplays displays;
  SimScreen screen{displays};
  ScreenObject dc = 0;
  ScreenObject bitmap = 0;

  Fixture(int bitmapW, int bitmapH) {
    displays.setSize(SimDisplays::kPrimaryName, 8, 6);
    displays.paint(SimDisplays::kPrimaryName, colourAt);
    dc = screen.openDisplay(SimDisplays::kPrimaryName);
    bitmap = screen.createBitmap(dc, bitmapW, bitmapH);
    screen.copyDisplay(dc, bitmap);
  }
};

// The blue, green, red bytes of picture pixel (x, y from the top).
std::uint32_t pixelOf(const std::vector<std::uint8_t>& pic, int w, int h, int x, int y) {
  const std::uint8_t* p = pic.data() + (h - 1 - y) * pictureStride(w) + x * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

TEST(SimScreen, PictureOfAnotherSizeAlignsAtTheTopLeftCorner) {
  Fixture f(8, 6);
  screencontract::expectRetrievalAlignsAtTheTopLeft(f.screen, f.bitmap, 8, 6, colourAt);
}

TEST(SimScreen, ACopyOfSomeRowsKeepsTheOthers) {
  Fixture f(8, 6);
  const auto repainted = [](int x, int y) { return colourAt(x, y) ^ 0xFFFFFFu; };
  f.displays.paint(SimDisplays::kPrimaryName, repainted);
  screencontract::expectRowCopyKeepsTheOtherRows(f.screen, f.dc, f.bitmap, 8, 6,
                                                 colourAt, repainted);
}

// As on Windows, nothing tells what was drawn: every capture is a whole one.
TEST(SimScreen, ReportsEveryDisplayAsChanged) {
  Fixture f(8, 6);
  for (int i = 0; i < 2; ++i) {
    const ScreenChanges changes = f.screen.takeChanges(f.dc);
    EXPECT_EQ(changes.everything, ScreenChanges::Everything::Untracked);
    EXPECT_TRUE(changes.cursorShape);
  }
}

TEST(SimScreen, LinesClampToThePicture) {
  Fixture f(8, 6);
  const int w = 4, h = 3;
  std::vector<std::uint8_t> pic(pictureStride(w) * h, 0);
  ASSERT_EQ(f.screen.retrieve(f.bitmap, {w, h}, 0, 100, pic), h);
  EXPECT_EQ(pixelOf(pic, w, h, 3, 2), colourAt(3, 2));
}

// The 10 x 7 bitmap's picture: the 8 x 6 display where it was copied, black
// everywhere else.
void expectDisplayOnBlack(SimScreen& screen, ScreenObject bitmap, bool copied) {
  const int w = 10, h = 7;
  std::vector<std::uint8_t> pic(pictureStride(w) * h, 0xEE);
  ASSERT_EQ(screen.retrieve(bitmap, {w, h}, 0, h, pic), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(pixelOf(pic, w, h, x, y), copied && x < 8 && y < 6 ? colourAt(x, y) : 0u) << x << "," << y;
}

void paintWhite(SimScreen& screen, ScreenObject bitmap) {
  const BitmapPixels p = screen.pixels(bitmap);
  std::fill(p.data, p.data + p.width * p.height, 0xFFFFFFu);
}

// A new bitmap is black where nothing wrote it, also when it reuses the
// storage of a released one.
TEST(SimScreen, NewBitmapIsBlackWhereNothingWroteIt) {
  Fixture f(10, 7);
  expectDisplayOnBlack(f.screen, f.bitmap, true);
  paintWhite(f.screen, f.bitmap);
  f.screen.release(f.bitmap);

  const ScreenObject copied = f.screen.createBitmap(f.dc, 10, 7);
  ASSERT_TRUE(f.screen.copyDisplay(f.dc, copied));
  expectDisplayOnBlack(f.screen, copied, true);
  paintWhite(f.screen, copied);
  f.screen.release(copied);

  const ScreenObject untouched = f.screen.createBitmap(f.dc, 10, 7);
  expectDisplayOnBlack(f.screen, untouched, false);
}

TEST(SimScreen, RefusesARetrievalLargerThanItsBufferAndTracksObjects) {
  Fixture f(8, 6);
  std::vector<std::uint8_t> pic(pictureStride(8) * 5, 0);
  EXPECT_EQ(f.screen.retrieve(f.bitmap, {8, 6}, 0, 6, pic), 0);
  EXPECT_EQ(f.screen.overruns(), 1);
  EXPECT_EQ(f.screen.liveObjects(), 2u);
  f.screen.release(f.bitmap);
  f.screen.release(f.dc);
  f.screen.release(f.dc);
  EXPECT_EQ(f.screen.liveObjects(), 0u);
  EXPECT_EQ(f.screen.strayReleases(), 1);
}

}  // namespace
