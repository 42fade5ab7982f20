// The sim's screen copy and retrieval: top-left alignment as the real
// platform does it, bottom-up rows, bounded by the buffer.

#include "platform/sim/sim_screen.h"

#include "platform/contract/screen_contract.h"

#include <gtest/gtest.h>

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

TEST(SimScreen, LinesClampToThePicture) {
  Fixture f(8, 6);
  const int w = 4, h = 3;
  std::vector<std::uint8_t> pic(pictureStride(w) * h, 0);
  ASSERT_EQ(f.screen.retrieve(f.bitmap, {w, h}, 0, 100, pic), h);
  EXPECT_EQ(pixelOf(pic, w, h, 3, 2), colourAt(3, 2));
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
