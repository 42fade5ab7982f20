#pragma once

// Screen::retrieve over a bitmap of 32-bit top-down rows: lines firstLine ..
// of the bottom-up 24-bit picture, which aligns with the bitmap at their
// top-left corners; what the bitmap does not cover is black. rowOf(y) gives
// the bitmap's row y. Returns the lines the bitmap covered; 0 for a request
// outside the picture or larger than `dest`.

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/bgr_rows.h"
#include "platform/screen.h"

template <typename RowOf>
int retrievePictureLines(RowOf&& rowOf, int bitmapWidth, int bitmapHeight, const PictureDescription& picture,
                         int firstLine, int lines, std::span<std::uint8_t> dest) {
  if (picture.width <= 0 || picture.height <= 0 || firstLine < 0 || lines <= 0 || firstLine >= picture.height) {
    return 0;
  }
  const int n = std::min(lines, picture.height - firstLine);
  const std::size_t stride = pictureStride(picture.width);
  if (static_cast<std::size_t>(n) * stride > dest.size()) return 0;
  const int w = std::min(picture.width, bitmapWidth);
  int covered = 0;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* row = dest.data() + static_cast<std::size_t>(i) * stride;
    const int fromTop = picture.height - 1 - (firstLine + i);
    if (fromTop >= bitmapHeight) {
      std::fill(row, row + stride, std::uint8_t{0});
      continue;
    }
    ++covered;
    pixelsToBgrLine(rowOf(fromTop), w, row);
    std::fill(row + static_cast<std::size_t>(w) * 3, row + stride, std::uint8_t{0});
  }
  return covered;
}
