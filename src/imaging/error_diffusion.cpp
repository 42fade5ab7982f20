#include "imaging/error_diffusion.h"

#include <algorithm>

#include "common/session_state.h"
#include "imaging/conversions.h"
#include "imaging/frame_access.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

constexpr std::int32_t kWhiteValue = 255;

// 6v/16 and 4v/16, truncated toward zero as integer division does.
constexpr std::int32_t sixSixteenths(std::int32_t v) { return 6 * v / 16; }
constexpr std::int32_t fourSixteenths(std::int32_t v) { return 4 * v / 16; }

}  // namespace

void ErrorDiffusion::begin(std::uint8_t threshold) {
  threshold_ = threshold;
  std::fill(std::begin(fromBelow_), std::end(fromBelow_), 0);
}

// fromBelow_ is updated in place: pixel X reads cell X + 1, then writes cell X,
// which the next row's pixel X - 1 reads: 6/16 of pixel X plus 4/16 of pixel X - 1.
void ErrorDiffusion::row(const std::uint16_t* luma, std::uint8_t* frameRow) {
  std::int32_t alongRow = 0;
  std::int32_t straightUp = 0;
  std::uint8_t* byte = frameRow + frame::kRowBytes1bpp - 1;
  for (int x0 = 0; x0 < frame::kColumns; x0 += 8, --byte) {
    unsigned bits = 0;
    for (int k = 0; k < 8; ++k) {
      const int x = x0 + k;
      std::int32_t v = gray8(luma[x]) + fromBelow_[x + 1] + alongRow;
      const bool white = v > threshold_;
      v -= white ? kWhiteValue : 0;
      bits |= unsigned{white} << k;
      alongRow = sixSixteenths(v);
      fromBelow_[x] = straightUp + alongRow;
      straightUp = fourSixteenths(v);
    }
    *byte = static_cast<std::uint8_t>(bits);
  }
  fromBelow_[frame::kColumns] = straightUp;
}

ErrorDiffusion& errorDiffusion() {
  static ErrorDiffusion diffusion;
  return diffusion;
}

void OV_Conv_A5_L() {
  ErrorDiffusion& diffusion = errorDiffusion();
  diffusion.begin(readGrayThresholds().blackWhite);
  alignas(32) std::uint16_t luma[frame::kColumns];
  const PixelKernels& k = kernels();
  for (int r = 0; r < frame::kRows; ++r) {
    k.luma(captureRow(frame::kColumns, r), frame::kColumns, luma);
    diffusion.row(luma, frameRow(frame::kRowBytes1bpp, r));
  }
}
