#include "imaging/error_diffusion.h"

#include <algorithm>

#include "imaging/conversions.h"
#include "imaging/frame_access.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

constexpr std::int32_t kWhiteValue = 255;

// One row's walk: the pixel's inputs and outputs and what it carries along.
struct RowWalk {
  const std::uint16_t* luma;
  const std::int32_t* in;
  std::int32_t* out;
  std::uint8_t* lastByte;  // byte of pixels 0..7; later pixels go to lower addresses
  std::int32_t alongRow = 0;
  std::int32_t straightUp = 0;
  unsigned bits = 0;

  // 6v/16 and 4v/16 truncate toward zero, as integer division does.
  inline void step(int x, std::int32_t threshold) {
    std::int32_t v = gray8(luma[x]) + in[x + 1] + alongRow;
    const bool white = v > threshold;
    v -= white ? kWhiteValue : 0;
    bits |= unsigned{white} << (x & 7);
    alongRow = 6 * v / 16;
    out[x] = straightUp + alongRow;
    straightUp = 4 * v / 16;
    if ((x & 7) == 7) {
      lastByte[-(x >> 3)] = static_cast<std::uint8_t>(bits);
      bits = 0;
    }
  }

  inline void finish() { out[frame::kColumns] = straightUp; }
};

constexpr int kLag = 2;  // the upper row's pixel X needs the lower row's pixel X + 1 done

}  // namespace

void ErrorDiffusion::begin(std::uint8_t threshold) {
  threshold_ = threshold;
  std::fill(std::begin(intoLower_), std::end(intoLower_), 0);
}

void ErrorDiffusion::rowPair(const std::uint16_t* lowerLuma, const std::uint16_t* upperLuma,
                             std::uint8_t* lowerFrameRow, std::uint8_t* upperFrameRow) {
  constexpr int kLast = frame::kRowBytes1bpp - 1;
  RowWalk lower{lowerLuma, intoLower_, intoUpper_, lowerFrameRow + kLast};
  RowWalk upper{upperLuma, intoUpper_, intoLower_, upperFrameRow + kLast};
  const std::int32_t t = threshold_;
  for (int x = 0; x < kLag; ++x) lower.step(x, t);
  for (int x = kLag; x < frame::kColumns; ++x) {
    lower.step(x, t);
    upper.step(x - kLag, t);
  }
  lower.finish();
  for (int x = frame::kColumns - kLag; x < frame::kColumns; ++x) upper.step(x, t);
  upper.finish();
}

ErrorDiffusion& errorDiffusion() {
  static ErrorDiffusion diffusion;
  return diffusion;
}

void OV_Conv_A5_L() {
  ErrorDiffusion& diffusion = errorDiffusion();
  diffusion.begin(readGrayThresholds().blackWhite);
  alignas(32) std::uint16_t luma[2][frame::kColumns];
  const PixelKernels& k = kernels();
  for (int r = 0; r < frame::kRows; r += 2) {
    for (int i = 0; i < 2; ++i) k.luma(captureRow(frame::kColumns, r + i), frame::kColumns, luma[i]);
    diffusion.rowPair(luma[0], luma[1], frameRow(frame::kRowBytes1bpp, r), frameRow(frame::kRowBytes1bpp, r + 1));
  }
}
