#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/frame_format.h"

// Error cells handed from one group of diffused rows to the next, all 0 at the
// start of a frame, each set laying them out its own way (the portable set:
// cell X + 1 holds what pixel X receives from the row below, cell 0 the share
// that falls left of the picture).
inline constexpr int kDiffusionCarryCells = 2048;

// Working space of the diffusion kernels, enough for the widest set.
inline constexpr std::size_t kDiffusionScratchCells = 192 * 1024;

// The gray rows handed to the diffusion start this many bytes into rows of
// kDiffusionGrayStride, so that a set walking its rows skewed may read past
// either end of a row; what it reads there it never uses.
inline constexpr int kDiffusionGrayMargin = 192;
inline constexpr int kDiffusionGrayStride = frame::kColumns + 2 * kDiffusionGrayMargin;

// One call's work for the diffusion kernel (error_diffusion.h states the rule).
struct DiffusionRows {
  const std::uint8_t* gray;   // the set's diffusionRows rows of 1600 g, bottom row first, kDiffusionGrayStride apart
  std::uint8_t* frame;        // their 200-byte frame rows, in the same order
  std::int16_t* carry;        // kDiffusionCarryCells: what the first row receives; left holding what the next row receives
  std::int16_t* scratch;      // kDiffusionScratchCells
  std::uint8_t threshold;
};

// Where the scaled columns of a row sample their 1600-pixel BGR source row. x0
// rises by at most 1 per column (the scale never shrinks), so each quad of
// columns 4q .. 4q + 3 reads within 16 bytes from byte quadStart[q].
// Within each 8 columns the even ones come first: column 8k + j has place
// i = j / 2 + 4 (j % 2), so that a row blend which unpacks the low and the high
// four of each 8 and interleaves its results has them in order. The blue bytes of
// a column's two neighbours are entries 2 i and 2 i + 1 of its quad's 16 at
// quadPairs[16 p], where p is q with the middle two of every four quads swapped
// (32 bytes hold quads 0 and 2 of 16 columns, the next 32 quads 1 and 3); the
// quad's other 8 entries are 0x80 (zero), so the shuffles of an even and the next
// odd quad OR together into 8 columns. Green and red sit 1 and 2 bytes further.
// pairWeights[8k + i] holds the neighbours' weights as unsigned bytes, 256 - f
// then f (with f = 0 both neighbours are the left one, weighted 255 and 1).
// The same neighbours once more for a byte permute over 128 bytes: each span of
// columns 32s .. 32s + 31 reads within 128 bytes from byte spanStart[s], and
// spanPairs[64 s + 2 (8k + i)] and the next entry hold the blue bytes of the
// column at place i of its span's k-th 8.
struct ColumnSamples {
  const std::int32_t* x0;
  const std::uint32_t* weights;
  int lastColumn;
  const std::int32_t* quadStart;
  const std::uint8_t* quadPairs;
  const std::uint16_t* pairWeights;
  const std::int32_t* spanStart;
  const std::uint8_t* spanPairs;
};

// Line kernels: the hot loops of the conversions, over one span of pixels in
// picture order (index 0 = left-most, or bottom-most for a portrait column).
// Every set computes the same bytes; the portable set is the reference the
// faster ones are tested against. Luma is luma16 of gray_levels.h.
struct PixelKernels {
  // luma16 of n BGR pixels.
  void (*luma)(const std::uint8_t* bgr, int n, std::uint16_t* luma);
  // g = luma16 >> 8 of n BGR pixels.
  void (*gray8)(const std::uint8_t* bgr, int n, std::uint8_t* g);
  // g = luma16 >> 8 of n luma16 values, n % 32 == 0.
  void (*gray8OfLuma)(const std::uint16_t* luma, int n, std::uint8_t* g);

  // 1-bit span, n % 32 == 0: bit = 1 (white) when luma > limit. Written backwards:
  // pixel i goes to bit i % 8 of byte n / 8 - 1 - i / 8.
  void (*mono1)(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t* out);

  // 4-bit span, n % 64 == 0: byte n / 2 - 1 - i holds level16 of pixel 2i in its
  // high nibble and of pixel 2i + 1 in its low nibble.
  void (*gray4)(const std::uint16_t* luma, int n, std::uint8_t* out);

  // Doubled 4-bit span, n % 32 == 0: byte n - 1 - i = level16 of pixel i, in both nibbles.
  void (*gray4Doubled)(const std::uint16_t* luma, int n, std::uint8_t* out);

  // Doubled A5 spans of rows a and b, n % 32 == 0: pixel i gives bits 2 (i % 4)
  // (even column) and 2 (i % 4) + 1 (odd column) of byte n / 4 - 1 - i / 4 by its
  // pattern (gray_levels.h) under the points t.
  void (*a5Pattern)(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], std::uint8_t* rowA,
                    std::uint8_t* rowB);

  // Accumulators for the portrait frames, any n: acc[i] |= value of pixel i << shift.
  void (*orLevel)(const std::uint16_t* luma, int n, int shift, std::uint8_t* acc);
  void (*orMono1)(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t bit, std::uint8_t* acc);
  // Two-bit pattern rows: accA[i] |= patternRowA << shift, accB[i] |= patternRowB << shift.
  void (*orA5Pattern)(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], int shift,
                      std::uint8_t* accA, std::uint8_t* accB);

  // dst[x * dstStride + k] = tile[k * tileStride + x] for k < 8 and x < n.
  void (*transpose8)(const std::uint8_t* tile, int tileStride, int n, std::uint8_t* dst, int dstStride);

  // Scaling along a row: per channel, out[X] = c(x0[X]) (256 - f) + c(x1) f - 32768
  // of the BGR source row, with weights[X] = (256 - f) | f << 16, x1 = x0[X] + 1
  // kept within the picture; n % 32 == 0 (ColumnSamples says where to read). The
  // vector sets put out[X] at the place ColumnSamples gives column X, and their
  // row blends take it from there. Centred on zero, the values take a signed
  // multiply-add across rows as they are.
  void (*blendColumns)(const std::uint8_t* bgr, const ColumnSamples& s, int n, std::int16_t* b, std::int16_t* g,
                       std::int16_t* r);
  // Across two rows of blendColumns' blue, green and red: channel =
  // ((lo + 32768) (256 - f) + (hi + 32768) f) >> 16, then luma16; n % 32 == 0.
  void (*blendRowsLuma)(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                        std::uint16_t* luma);
  // blendRowsLuma, then mono1 of that luma, in one pass; n % 32 == 0, n <= 1600.
  void (*blendRowsMono1)(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                         std::uint16_t limit, std::uint8_t* out);
  // blendRowsLuma, then gray4 of that luma, in one pass; n % 64 == 0, n <= 1600.
  void (*blendRowsGray4)(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                         std::uint8_t* out);

  // Error diffusion of diffusionRows rows per call (a divisor of 1200): each
  // row's chain of pixels depends on the one before, so the rows run side by
  // side, each a few pixels behind the row below.
  int diffusionRows;
  void (*diffuseRows)(const DiffusionRows& job);
};

enum class KernelSet { Portable, Sse41, Avx2, Avx512 };

// Every set, the fastest first.
inline constexpr KernelSet kKernelSetsFastestFirst[] = {KernelSet::Avx512, KernelSet::Avx2, KernelSet::Sse41,
                                                        KernelSet::Portable};

// The active set: the fastest the processor offers, chosen once.
const PixelKernels& kernels();

bool kernelSetAvailable(KernelSet set);

// Makes `set` the active one (tests compare the sets); false when the processor lacks it.
bool useKernelSet(KernelSet set);

extern const PixelKernels kPortableKernels;
extern const PixelKernels kSse41Kernels;
extern const PixelKernels kAvx2Kernels;
// The AVX2 set with the scaling kernels in 512-bit vectors.
const PixelKernels& avx512Kernels();
