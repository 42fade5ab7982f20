/*
 * Turns one raw panel frame into 8-bit gray pixels, top row first. renderFrame reads frame rows
 * from last to first, and mono1 or gray4 picks each pixel counting bytes back from the row's end.
 * The frame must hold 1200 rows of 200 bytes for 1-bit or 800 bytes for 4-bit.
 */
#include "panelview/frame_view.h"

namespace panelview {
namespace {

constexpr int kRowBytes1bpp = kWidth / 8;
constexpr int kRowBytes4bpp = kWidth / 2;

std::uint8_t mono1(const std::uint8_t* row, int x) {
  // x = 0 reads bit 0 of byte 199; x = 9 reads bit 1 of byte 198.
  return (row[kRowBytes1bpp - 1 - x / 8] >> (x % 8)) & 1 ? 255 : 0;
}

std::uint8_t gray4(const std::uint8_t* row, int x) {
  const std::uint8_t b = row[kRowBytes4bpp - 1 - x / 2];
  // Multiplying by 17 spreads nibbles 0..15 over 0..255, so 15 gives 255.
  return static_cast<std::uint8_t>(((x % 2 == 0) ? b >> 4 : b & 0x0F) * 17);
}

}  // namespace

std::vector<std::uint8_t> renderFrame(const std::uint8_t* frame, FrameFormat format) {
  std::vector<std::uint8_t> image(std::size_t{kWidth} * kHeight);
  const int rowBytes = format == FrameFormat::Mono1 ? kRowBytes1bpp : kRowBytes4bpp;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = frame + std::size_t(kHeight - 1 - y) * rowBytes;
    std::uint8_t* out = image.data() + std::size_t(y) * kWidth;
    for (int x = 0; x < kWidth; ++x) {
      out[x] = format == FrameFormat::Mono1 ? mono1(row, x) : gray4(row, x);
    }
  }
  return image;
}

}  // namespace panelview
