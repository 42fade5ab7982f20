// Plain C++ line kernels: the reference behaviour of every kernel set.
#include <algorithm>

#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

// Each pixel takes three bytes in B, G, R order, so pixel i starts at byte 3 * i.
void luma(const std::uint8_t* bgr, int n, std::uint16_t* out) {
  for (int i = 0; i < n; ++i) out[i] = luma16(bgr + 3 * i);
}

void gray8(const std::uint8_t* bgr, int n, std::uint8_t* g) {
  for (int i = 0; i < n; ++i) g[i] = ::gray8(luma16(bgr + 3 * i));
}

void gray8OfLuma(const std::uint16_t* luma, int n, std::uint8_t* g) {
  for (int i = 0; i < n; ++i) g[i] = ::gray8(luma[i]);
}

// Bit k of each byte is pixel 8j + k, and 1 means luma above limit. Bytes are written from the end
// backwards, so with n = 16 pixels 0-7 land in out[1] and pixels 8-15 in out[0]. Pixels past the
// last full group of eight are dropped by n / 8.
void mono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t* out) {
  std::uint8_t* last = out + n / 8 - 1;
  for (int j = 0; j < n / 8; ++j) {
    std::uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) byte |= static_cast<std::uint8_t>((luma[8 * j + k] > limit) << k);
    last[-j] = byte;
  }
}

// The even pixel takes the high nibble and the odd pixel the low one. Bytes run backwards, so with
// n = 4 pixels 0 and 1 land in out[1].
void gray4(const std::uint16_t* luma, int n, std::uint8_t* out) {
  std::uint8_t* last = out + n / 2 - 1;
  for (int i = 0; i < n / 2; ++i) last[-i] = static_cast<std::uint8_t>(level16(luma[2 * i]) << 4 | level16(luma[2 * i + 1]));
}

void gray4Doubled(const std::uint16_t* luma, int n, std::uint8_t* out) {
  // Multiplying by 17 copies the level into both nibbles (level 10 gives 170). There is one byte
  // per pixel, again backwards.
  for (int i = 0; i < n; ++i) out[n - 1 - i] = static_cast<std::uint8_t>(level16(luma[i]) * 17);
}

// Four pixels share a byte, with pixel k at bits 2k and 2k + 1 of both rowA and rowB. Bytes run
// backwards as in mono1.
void a5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], std::uint8_t* rowA, std::uint8_t* rowB) {
  const int bytes = n / 4;
  for (int j = 0; j < bytes; ++j) {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t p = ::a5Pattern(::gray8(luma[4 * j + k]), t);
      a |= static_cast<std::uint8_t>(patternRowA(p) << 2 * k);
      b |= static_cast<std::uint8_t>(patternRowB(p) << 2 * k);
    }
    rowA[bytes - 1 - j] = a;
    rowB[bytes - 1 - j] = b;
  }
}

// The or-kernels only set bits and never clear acc, so the caller decides what acc holds before
// the first call.
void orLevel(const std::uint16_t* luma, int n, int shift, std::uint8_t* acc) {
  for (int i = 0; i < n; ++i) acc[i] |= static_cast<std::uint8_t>(level16(luma[i]) << shift);
}

void orMono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t bit, std::uint8_t* acc) {
  for (int i = 0; i < n; ++i) acc[i] |= luma[i] > limit ? bit : 0;
}

void orA5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], int shift, std::uint8_t* accA,
                 std::uint8_t* accB) {
  for (int i = 0; i < n; ++i) {
    const std::uint8_t p = ::a5Pattern(::gray8(luma[i]), t);
    accA[i] |= static_cast<std::uint8_t>(patternRowA(p) << shift);
    accB[i] |= static_cast<std::uint8_t>(patternRowB(p) << shift);
  }
}

// Output row x gets column x of the eight tile rows, one byte per tile row.
void transpose8(const std::uint8_t* tile, int tileStride, int n, std::uint8_t* dst, int dstStride) {
  for (int x = 0; x < n; ++x)
    for (int k = 0; k < 8; ++k) dst[x * dstStride + k] = tile[k * tileStride + x];
}

// Channel sums are stored less 32768, so 255 * 256 = 65280 becomes 32512 and fits in int16.
constexpr std::int32_t kCentre = 32768;

void blendColumns(const std::uint8_t* bgr, const ColumnSamples& s, int n, std::int16_t* b, std::int16_t* g,
                  std::int16_t* r) {
  std::int16_t* const out[3] = {b, g, r};
  for (int x = 0; x < n; ++x) {
    const std::uint8_t* left = bgr + 3 * s.x0[x];
    // The right neighbour is clamped to lastColumn, so the final column blends with itself.
    const std::uint8_t* right = bgr + 3 * std::min(s.x0[x] + 1, s.lastColumn);
    const auto wLeft = static_cast<std::int32_t>(s.weights[x] & 0xFFFF);
    const auto wRight = static_cast<std::int32_t>(s.weights[x] >> 16);
    for (int c = 0; c < 3; ++c) out[c][x] = static_cast<std::int16_t>(left[c] * wLeft + right[c] * wRight - kCentre);
  }
}

void blendRowsLuma(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                   std::uint16_t* luma) {
  const std::int32_t wLo = 256 - f;
  const std::int32_t wHi = f;
  for (int x = 0; x < n; ++x) {
    std::uint8_t bgr[3];
    for (int c = 0; c < 3; ++c)
      bgr[c] = static_cast<std::uint8_t>(((lo[c][x] + kCentre) * wLo + (hi[c][x] + kCentre) * wHi) >> 16);
    luma[x] = luma16(bgr);
  }
}

// The fused row kernels go through a luma span of their own.
void blendRowsMono1(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint16_t limit, std::uint8_t* out) {
  // This buffer holds frame::kColumns entries, so n must not exceed that.
  alignas(32) std::uint16_t luma[frame::kColumns];
  kPortableKernels.blendRowsLuma(lo, hi, f, n, luma);
  kPortableKernels.mono1(luma, n, limit, out);
}

void blendRowsGray4(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint8_t* out) {
  alignas(32) std::uint16_t luma[frame::kColumns];
  kPortableKernels.blendRowsLuma(lo, hi, f, n, luma);
  kPortableKernels.gray4(luma, n, out);
}

// When a pixel is set white, this much is taken off its value before the error is passed on.
constexpr std::int32_t kWhiteValue = 255;

// One row's walk of the error diffusion: the pixel's inputs and outputs and
// what it carries along.
struct RowWalk {
  const std::uint8_t* gray;
  const std::int16_t* in;  // pixel X reads cell X + 1
  std::int16_t* out;       // pixel X completes cell X of the row above
  std::uint8_t* lastByte;  // byte of pixels 0..7; later pixels go to lower addresses
  std::int32_t alongRow = 0;
  std::int32_t straightUp = 0;
  unsigned bits = 0;

  // 6v/16 and 4v/16 truncate toward zero, as integer division does.
  inline void step(int x, std::int32_t threshold) {
    // For example, with a threshold of 127 and v = 200, the pixel goes white and v becomes -55.
    // Then alongRow = -330 / 16 = -20 and straightUp = -220 / 16 = -13.
    std::int32_t v = gray[x] + in[x + 1] + alongRow;
    const bool white = v > threshold;
    v -= white ? kWhiteValue : 0;
    bits |= unsigned{white} << (x & 7);
    alongRow = 6 * v / 16;
    // Cell x gets the previous pixel's 4/16 share plus this pixel's 6/16 share.
    out[x] = static_cast<std::int16_t>(straightUp + alongRow);
    straightUp = 4 * v / 16;
    if ((x & 7) == 7) {
      lastByte[-(x >> 3)] = static_cast<std::uint8_t>(bits);
      bits = 0;
    }
  }

  // The last pixel's 4/16 share has no next step to land in, so it goes to the extra cell at
  // kColumns.
  inline void finish() { out[frame::kColumns] = static_cast<std::int16_t>(straightUp); }
};

constexpr int kLag = 2;  // the upper row's pixel X needs the lower row's pixel X + 1 done

// Two rows at a time: the upper trails the lower by two pixels, so the two
// dependency chains run side by side. The upper row's cells go back into the
// carry behind the lower row's reads.
void diffuseRowPair(const DiffusionRows& job) {
  constexpr int kLast = frame::kRowBytes1bpp - 1;
  std::int16_t* between = job.scratch;
  // The lower row reads the carry and writes scratch. The upper row reads scratch and writes the
  // carry, so the carry ends up ready for the next pair. The upper row's frame bytes follow the
  // lower row's.
  RowWalk lower{job.gray, job.carry, between, job.frame + kLast};
  RowWalk upper{job.gray + kDiffusionGrayStride, between, job.carry, job.frame + frame::kRowBytes1bpp + kLast};
  const std::int32_t t = job.threshold;
  for (int x = 0; x < kLag; ++x) lower.step(x, t);
  for (int x = kLag; x < frame::kColumns; ++x) {
    lower.step(x, t);
    upper.step(x - kLag, t);
  }
  // This must come before the tail loop, because the upper row's last pixel reads cell kColumns.
  lower.finish();
  for (int x = frame::kColumns - kLag; x < frame::kColumns; ++x) upper.step(x, t);
  upper.finish();
}

}  // namespace

// diffusionRows is 2 because diffuseRowPair handles exactly two rows per call.
const PixelKernels kPortableKernels = {
    .luma = luma,
    .gray8 = gray8,
    .gray8OfLuma = gray8OfLuma,
    .mono1 = mono1,
    .gray4 = gray4,
    .gray4Doubled = gray4Doubled,
    .a5Pattern = a5Pattern,
    .orLevel = orLevel,
    .orMono1 = orMono1,
    .orA5Pattern = orA5Pattern,
    .transpose8 = transpose8,
    .blendColumns = blendColumns,
    .blendRowsLuma = blendRowsLuma,
    .blendRowsMono1 = blendRowsMono1,
    .blendRowsGray4 = blendRowsGray4,
    .diffusionRows = 2,
    .diffuseRows = diffuseRowPair,
};
