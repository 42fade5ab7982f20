#pragma once

// Screen::retrieve over a bitmap of 32-bit top-down rows: lines firstLine ..
// of the bottom-up 24-bit picture, which aligns with the bitmap at their
// top-left corners; what the bitmap does not cover is black. Of the lines the
// bitmap covers, only the picture's columns left to right are written.
// rowOf(y) gives the bitmap's row y. Returns the lines the bitmap covered; 0
// for a request outside the picture or larger than `dest`.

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
  const int left = std::max(picture.left, 0);
  const int right = std::min(picture.right, picture.width);
  // Pixels of the bitmap from `left`, then black to `right` (to the line's
  // end, its padding too, when that is the picture's right edge).
  const int pixels = std::min(right, w) - left;
  const std::size_t blackFrom = static_cast<std::size_t>(std::max(w, left)) * 3;
  const std::size_t blackTo = right >= picture.width ? stride : static_cast<std::size_t>(std::max(right, 0)) * 3;
  int covered = 0;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* row = dest.data() + static_cast<std::size_t>(i) * stride;
    const int fromTop = picture.height - 1 - (firstLine + i);
    if (fromTop >= bitmapHeight) {
      std::fill(row, row + stride, std::uint8_t{0});
      continue;
    }
    ++covered;
    if (pixels > 0) pixelsToBgrLine(rowOf(fromTop) + left, pixels, row + static_cast<std::size_t>(left) * 3);
    if (blackFrom < blackTo) std::fill(row + blackFrom, row + blackTo, std::uint8_t{0});
  }
  return covered;
}
