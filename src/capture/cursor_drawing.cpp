/*
 * Draws a cursor image into rows of 32-bit pixels. drawCursor clips the cursor's square, capped at
 * kMaxSide on each side, to the target. It then passes each covered pixel to cursorPixel, which
 * chooses between alpha blending and the AND/XOR mask rule.
 */
#include "capture/cursor_drawing.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;

std::uint32_t blendChannel(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha, int shift) {
  const std::uint32_t s = (src >> shift) & 0xFF;
  const std::uint32_t d = (dst >> shift) & 0xFF;
  // Adding 127 rounds to the nearest value: source 255, screen 0 and alpha 128 give (32640 + 127)
  // / 255 = 128.
  return ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
}

std::uint32_t cursorPixel(const CursorImage& c, int x, int y, std::uint32_t screen) {
  if (c.hasColour && c.hasAlpha) {
    const std::uint32_t src = c.colour[std::size_t(y) * CursorImage::kMaxSide + x];
    const std::uint32_t alpha = src >> 24;
    return blendChannel(src, screen, alpha, 16) | blendChannel(src, screen, alpha, 8) |
           blendChannel(src, screen, alpha, 0);
  }
  const std::uint32_t kept = CursorImage::bit(c.andPlane, x, y) ? screen & kRgb : 0;
  const std::uint32_t image = c.hasColour ? c.colour[std::size_t(y) * CursorImage::kMaxSide + x]
                              : CursorImage::bit(c.xorPlane, x, y) ? kRgb
                                                                   : 0;
  // kRgb clears the top byte, so every pixel the cursor covers is written back with a zero top
  // byte.
  return (kept ^ image) & kRgb;
}

}  // namespace

void drawCursor(const BitmapPixels& target, const CursorImage& cursor, int left, int top) {
  if (!target.data) return;
  const int w = std::min(cursor.width, CursorImage::kMaxSide);
  const int h = std::min(cursor.height, CursorImage::kMaxSide);
  const int x0 = std::max(0, -left);
  const int y0 = std::max(0, -top);
  // x0 skips cursor columns left of the bitmap (left -5 gives x0 5), and x1 stops at the bitmap's
  // right edge.
  const int x1 = std::min(w, target.width - left);
  const int y1 = std::min(h, target.height - top);
  for (int y = y0; y < y1; ++y) {
    // row is offset by left, so row[x] is bitmap column left + x.
    std::uint32_t* row = target.data + std::size_t(top + y) * target.width + left;
    for (int x = x0; x < x1; ++x) row[x] = cursorPixel(cursor, x, y, row[x]);
  }
}
