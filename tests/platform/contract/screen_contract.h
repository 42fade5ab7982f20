#pragma once

// How every screen backend retrieves a picture of another size than the
// bitmap (the rule Wine's GetDIBits shows): the two align at their top-left
// corners; the lines asked for are written whole, pixels the bitmap does not
// cover as black; the result counts the lines that hold bitmap rows. `bitmap`
// is w x h and holds colourAt(x, y) from the top-left; colourAt gives
// 0x00RRGGBB.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/screen.h"

namespace screencontract {

inline std::uint32_t pictureAt(const std::vector<std::uint8_t>& picture, int width, int height,
                               int x, int y) {
  const std::uint8_t* p = &picture[pictureStride(width) * (height - 1 - y) + x * 3];
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

inline void expectRetrievalAlignsAtTheTopLeft(Screen& screen, ScreenObject bitmap, int w, int h,
                                              const std::function<std::uint32_t(int, int)>& colourAt) {
  const int bigW = w + 3, bigH = h + 2;
  std::vector<std::uint8_t> big(pictureStride(bigW) * bigH, 0xEE);
  EXPECT_EQ(screen.retrieve(bitmap, {bigW, bigH}, 0, bigH, big), h);
  for (int y = 0; y < bigH; ++y) {
    for (int x = 0; x < bigW; ++x) {
      const std::uint32_t want = x < w && y < h ? colourAt(x, y) : 0;
      ASSERT_EQ(pictureAt(big, bigW, bigH, x, y), want) << "larger picture, x " << x << " y " << y;
    }
  }
  const int smallW = w / 2 + 1, smallH = h / 2 + 1;
  std::vector<std::uint8_t> small(pictureStride(smallW) * smallH);
  EXPECT_EQ(screen.retrieve(bitmap, {smallW, smallH}, 0, smallH, small), smallH);
  for (int y = 0; y < smallH; ++y) {
    for (int x = 0; x < smallW; ++x) {
      ASSERT_EQ(pictureAt(small, smallW, smallH, x, y), colourAt(x, y)) << "smaller picture, x " << x << " y " << y;
    }
  }
}

// A copy of some rows writes those rows and keeps the others. `bitmap` is
// w x h (h at least 6) and holds before(x, y) from a copy of the whole
// display, which now shows after(x, y). Rows outside the bitmap are refused.
inline void expectRowCopyKeepsTheOtherRows(Screen& screen, ScreenObject display, ScreenObject bitmap,
                                           int w, int h,
                                           const std::function<std::uint32_t(int, int)>& before,
                                           const std::function<std::uint32_t(int, int)>& after) {
  ASSERT_TRUE(screen.copyRows(display, bitmap, 2, 3));
  const BitmapPixels px = screen.pixels(bitmap);
  ASSERT_EQ(px.height, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t want = y >= 2 && y < 5 ? after(x, y) : before(x, y);
      ASSERT_EQ(px.data[y * px.width + x], want) << "x " << x << " y " << y;
    }
  }
  const BitmapPixels rows = screen.pixelRows(bitmap, 3, 2);
  EXPECT_EQ(rows.data, px.data + 3 * px.width);
  EXPECT_EQ(rows.height, 2);
  EXPECT_EQ(screen.pixelRows(bitmap, h - 1, 5).height, 1) << "rows end with the bitmap";
  EXPECT_EQ(screen.pixelRows(bitmap, h, 1).data, nullptr);
  EXPECT_FALSE(screen.copyRows(display, bitmap, h - 1, 2));
  EXPECT_FALSE(screen.copyRows(display, bitmap, -1, 2));
  EXPECT_FALSE(screen.copyRows(display, bitmap, 0, 0));
}

}  // namespace screencontract
