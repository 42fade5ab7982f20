/*
 * Converts the session's captured picture into the 1-bit frame by error diffusion, in batches of
 * rowsAtOnce() rows. begin() must run first; each batch's gray rows are then filled through
 * grayRow() and passed to diffuse(), whose carry_ takes the error into the next batch.
 */
#include "imaging/error_diffusion.h"

#include <algorithm>

#include "imaging/conversions.h"
#include "imaging/frame_access.h"
#include "imaging/gray_levels.h"

void ErrorDiffusion::begin(std::uint8_t threshold) {
  // Caching the set keeps rowsAtOnce() and diffuse() on one kernel set for the whole frame.
  kernels_ = &kernels();
  threshold_ = threshold;
  std::fill(std::begin(carry_), std::end(carry_), 0);
}

void ErrorDiffusion::putLumaRow(int i, const std::uint16_t* luma) {
  kernels_->gray8OfLuma(luma, frame::kColumns, grayRow(i));
}

void ErrorDiffusion::diffuse(std::uint8_t* firstFrameRow) {
  kernels_->diffuseRows({grayRow(0), firstFrameRow, carry_, scratch_, threshold_});
}

ErrorDiffusion& errorDiffusion() {
  static ErrorDiffusion diffusion;
  return diffusion;
}

void OV_Conv_A5_L() {
  ErrorDiffusion& diffusion = errorDiffusion();
  diffusion.begin(readGrayThresholds().blackWhite);
  const int rows = diffusion.rowsAtOnce();
  const PixelKernels& k = kernels();
  for (int r = 0; r < frame::kRows; r += rows) {
    for (int i = 0; i < rows; ++i) k.gray8(captureRow(frame::kColumns, r + i), frame::kColumns, diffusion.grayRow(i));
    diffusion.diffuse(frameRow(frame::kRowBytes1bpp, r));
  }
}
