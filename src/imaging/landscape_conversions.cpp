// Landscape frames: frame row R shows source row R (bottom-up); the doubled
// ones put source row r on frame rows 2r + 1 and 2r + 2, leaving frame row 0 alone
// and the second copy of the top row in the spare bytes after the frame.
#include <cstring>

#include "imaging/conversions.h"
#include "imaging/frame_access.h"
#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

constexpr int kFullWidth = frame::kColumns;
constexpr int kFullHeight = frame::kRows;
constexpr int kHalfWidth = kFullWidth / 2;
constexpr int kHalfHeight = kFullHeight / 2;

// Walks source rows first .. first + count - 1 of a width-pixel picture,
// handing each row's luma on.
template <typename EmitRow>
void eachRowLuma(int width, int first, int count, EmitRow&& emit) {
  alignas(32) std::uint16_t luma[kFullWidth];
  const PixelKernels& k = kernels();
  for (int r = first; r < first + count; ++r) {
    k.luma(captureRow(width, r), width, luma);
    emit(k, luma, r);
  }
}

void doubledA5(const std::uint8_t (&points)[4], int first, int count) {
  eachRowLuma(kHalfWidth, first, count, [&](const PixelKernels& k, const std::uint16_t* luma, int r) {
    k.a5Pattern(luma, kHalfWidth, points, frameRow(frame::kRowBytes1bpp, 2 * r + 1),
                frameRow(frame::kRowBytes1bpp, 2 * r + 2));
  });
}

}  // namespace

void OV_Conv_A16_L_Lines(int first, int count) {
  eachRowLuma(kFullWidth, first, count, [](const PixelKernels& k, const std::uint16_t* luma, int r) {
    k.gray4(luma, kFullWidth, frameRow(frame::kRowBytes4bpp, r));
  });
}

void OV_Conv_A2_L_Lines(int first, int count) {
  const std::uint16_t limit = strictLumaLimit(readGrayThresholds().blackWhite);
  eachRowLuma(kFullWidth, first, count, [limit](const PixelKernels& k, const std::uint16_t* luma, int r) {
    k.mono1(luma, kFullWidth, limit, frameRow(frame::kRowBytes1bpp, r));
  });
}

void OV_Conv_A5_S_Lines(int first, int count) { doubledA5(readGrayThresholds().a5, first, count); }

void OV_Conv_A2_S_Lines(int first, int count) {
  doubledA5(blackWhiteAsA5(readGrayThresholds()).a5, first, count);
}

void OV_Conv_A16_S_Lines(int first, int count) {
  eachRowLuma(kHalfWidth, first, count, [](const PixelKernels& k, const std::uint16_t* luma, int r) {
    std::uint8_t* rowA = frameRow(frame::kRowBytes4bpp, 2 * r + 1);
    k.gray4Doubled(luma, kHalfWidth, rowA);
    std::memcpy(rowA + frame::kRowBytes4bpp, rowA, frame::kRowBytes4bpp);
  });
}

void OV_Conv_A16_L() { OV_Conv_A16_L_Lines(0, kFullHeight); }
void OV_Conv_A2_L() { OV_Conv_A2_L_Lines(0, kFullHeight); }
void OV_Conv_A5_S() { OV_Conv_A5_S_Lines(0, kHalfHeight); }
void OV_Conv_A2_S() { OV_Conv_A2_S_Lines(0, kHalfHeight); }
void OV_Conv_A16_S() { OV_Conv_A16_S_Lines(0, kHalfHeight); }
