/*
 * Centres a smaller bottom-up 24-bit screen picture in a white picture, with an optional black
 * outline. centreOnWhite whites the whole buffer, draws the outline when the margins allow it,
 * then copies every screen row through placeCentredRows. A later call of placeCentredRows alone
 * refreshes chosen rows. Both work out the same offsets from the sizes, so a row lands in the same
 * place on either path, and the white and the outline drawn once stay valid.
 */
#include "capture/centre_fit.h"

#include <algorithm>
#include <cstring>

#include "platform/screen.h"

namespace {

constexpr std::uint8_t kWhite = 0xFF;
constexpr std::uint8_t kBlack = 0x00;
// The outline's 2 pixels take the outer half of this gap, which leaves 2 white pixels between the
// outline and the screen.
constexpr int kFrameGap = 4;  // from the screen's edge to the outline's outer edge
constexpr int kFrameWidth = 2;

// Blackens the pixels [x0, x1) of memory row `row`.
void blackRun(std::span<std::uint8_t> picture, std::size_t stride, int row, int x0, int x1) {
  // Each pixel is 3 bytes, and `stride` includes any row padding, so rows are found by stride and
  // not by width times 3.
  std::memset(picture.data() + row * stride + std::size_t(x0) * 3, kBlack,
              std::size_t(x1 - x0) * 3);
}

void drawFrame(std::span<std::uint8_t> picture, std::size_t stride, int offX, int offY, int sW,
               int sH) {
  // Example: offX 10 and sW 100 give left 6 and right 114, so the outline covers columns 6–7 and
  // 112–113 and the screen covers columns 10–109.
  const int left = offX - kFrameGap;
  const int right = offX + sW + kFrameGap;  // one past the outline
  const int bottom = offY - kFrameGap;
  const int top = offY + sH + kFrameGap;
  for (int i = 0; i < kFrameWidth; ++i) {
    blackRun(picture, stride, bottom + i, left, right);
    blackRun(picture, stride, top - 1 - i, left, right);
  }
  // The side bars span only the rows between the two horizontal bars, so each corner is written
  // once.
  for (int row = bottom + kFrameWidth; row < top - kFrameWidth; ++row) {
    blackRun(picture, stride, row, left, left + kFrameWidth);
    blackRun(picture, stride, row, right - kFrameWidth, right);
  }
}

}  // namespace

void centreOnWhite(std::span<std::uint8_t> picture, int pW, int pH,
                   std::span<const std::uint8_t> screen, int sW, int sH) {
  const std::size_t stride = pictureStride(pW);
  const int offX = (pW - sW) / 2;
  const int offY = (pH - sH) / 2;
  std::fill_n(picture.begin(), stride * pH, kWhite);
  // Only the left and lower margins are tested: offX and offY round down, so the right and upper
  // margins are at least as large and the outline stays inside the picture.
  if (offX >= kFrameGap && offY >= kFrameGap) drawFrame(picture, stride, offX, offY, sW, sH);
  placeCentredRows(picture, pW, pH, screen, sW, sH, 0, sH);
}

void placeCentredRows(std::span<std::uint8_t> picture, int pW, int pH,
                      std::span<const std::uint8_t> screen, int sW, int sH, int firstLine, int lines) {
  const std::size_t stride = pictureStride(pW);
  const std::size_t screenStride = pictureStride(sW);
  const int offX = (pW - sW) / 2;
  const int offY = (pH - sH) / 2;
  // Screen memory row k goes to picture row offY + k; both pictures are bottom-up, so nothing is
  // flipped.
  for (int k = firstLine; k < firstLine + lines; ++k) {
    std::memcpy(picture.data() + (offY + k) * stride + std::size_t(offX) * 3,
                screen.data() + k * screenStride, std::size_t(sW) * 3);
  }
}
