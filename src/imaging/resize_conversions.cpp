// The stretch-fit conversions: the scaled picture reduced by the strict
// threshold, to 16 levels, or by error diffusion.
#include "imaging/bilinear_resize.h"
#include "imaging/conversions.h"
#include "imaging/error_diffusion.h"
#include "imaging/frame_access.h"
#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

// Hands each output row's blended picture rows to `reduce`, bottom row first.
template <typename ReduceRow>
void eachScaledRow(ReduceRow&& reduce) {
  // begin() comes before any rows(y), once per conversion, and the rows are then asked for in
  // rising y. Each output row y is handed on with its frame row y, so the scaled picture fills the
  // frame bottom row first.
  BilinearResize& resize = bilinearResize();
  resize.begin();
  for (int y = 0; y < frame::kRows; ++y) reduce(resize.rows(y), y);
}

}  // namespace

void OV_Conv_A2_Resize() {
  // blendRowsMono1 sets a pixel's bit to 1 (white) only when its blended luma is above this limit,
  // so a luma equal to the limit stays black.
  const std::uint16_t limit = strictLumaLimit(readGrayThresholds().blackWhite);
  const PixelKernels& k = kernels();
  eachScaledRow([&](const BilinearResize::Rows& r, int y) {
    // Each row is blended from the two scaled source rows lo and hi, weighted by fraction, and
    // thresholded in the same pass. The 1-bit result goes straight into frame row y, with no luma
    // row kept between the steps.
    k.blendRowsMono1(r.lo, r.hi, r.fraction, frame::kColumns, limit, frameRow(frame::kRowBytes1bpp, y));
  });
}

void OV_Conv_A16_Resize() {
  const PixelKernels& k = kernels();
  eachScaledRow([&](const BilinearResize::Rows& r, int y) {
    // blendRowsGray4 needs a width that is a multiple of 64. It packs two pixels to a byte
    // straight into frame row y.
    k.blendRowsGray4(r.lo, r.hi, r.fraction, frame::kColumns, frameRow(frame::kRowBytes4bpp, y));
  });
}

void OV_Conv_A5_Resize() {
  ErrorDiffusion& diffusion = errorDiffusion();
  // begin() is given the black/white threshold before the first group of rows is put.
  diffusion.begin(readGrayThresholds().blackWhite);
  BilinearResize& resize = bilinearResize();
  resize.begin();
  const int rows = diffusion.rowsAtOnce();
  alignas(32) std::uint16_t luma[frame::kColumns];
  // Each pass fills rows 0 .. rows - 1 of the diffusion, so y + i stays inside the frame only when
  // rowsAtOnce divides frame::kRows.
  for (int y = 0; y < frame::kRows; y += rows) {
    for (int i = 0; i < rows; ++i) {
      resize.row(y + i, luma);
      diffusion.putLumaRow(i, luma);
    }
    // The group's frame rows start at row y. The groups go in rising y, so each group's diffusion
    // follows the one below it.
    diffusion.diffuse(frameRow(frame::kRowBytes1bpp, y));
  }
}
