#pragma once

#include <cstdint>

#include "imaging/frame_format.h"

// Where output position i of an axis of outSize positions samples a source axis
// of `size`: between `first` and first + 1, `fraction` / 256 of the way.
struct AxisSample {
  int first;
  int fraction;
};

constexpr AxisSample axisSample(int i, int size, int outSize) {
  const int first = i * size / outSize;
  return {first, 256 * i * size / outSize - 256 * first};
}

// Scales the W x H picture that the stretch capture leaves in the capture buffer
// (columns 0 .. W - 1, rows 1200 - H .. 1199) to 1600 x 1200 bilinearly, in
// integers with 8-bit fractions, blue, green and red apart before the gray sum.
// A neighbour past the last column or row repeats that edge.
class BilinearResize {
 public:
  // Reads `curScreenWidth` and `curScreenHeight`, kept within 1..1600 x 1..1200.
  void begin();

  // The two picture rows, blended along the row, that output row Y (0 = bottom)
  // blends, and its fraction: what the kernels' blendRows* take. Rows are asked
  // for in order; the pointers hold until the next call.
  struct Rows {
    const std::int16_t* lo[3];
    const std::int16_t* hi[3];
    int fraction;
  };
  Rows rows(int y);

  // luma16 of output row Y, 1600 values.
  void row(int y, std::uint16_t* luma);

 private:
  static constexpr int kWidth = frame::kColumns;
  static constexpr int kQuads = kWidth / 4;
  static constexpr int kSpans = kWidth / 32;

  // The cache slot holding picture row `sourceRow` blended along the row; a
  // missing row is blended into the slot other than `keep` (-1: the older one).
  int slotFor(int sourceRow, int keep);

  // Lays out quadStart_, quadPairs_ and pairWeights_ from first_ and weights_.
  void planQuads();
  // The picture column that weighs as column X's right neighbour.
  int rightNeighbour(int x) const;
  // Lays out spanStart_ and spanPairs_ from first_ and weights_.
  void planSpans();

  int width_ = 1;
  int height_ = 1;
  alignas(32) std::int32_t first_[kWidth];
  alignas(32) std::uint32_t weights_[kWidth];
  alignas(32) std::int32_t quadStart_[kQuads];
  alignas(32) std::uint8_t quadPairs_[kQuads][16];
  alignas(32) std::uint16_t pairWeights_[kWidth];
  alignas(64) std::int32_t spanStart_[kSpans];
  alignas(64) std::uint8_t spanPairs_[kSpans][64];
  // Two picture rows blended along the row, and the picture row each holds.
  alignas(32) std::int16_t blended_[2][3][kWidth];
  int cachedSource_[2] = {-1, -1};
};

// The one scaling scratch object, made once for the process.
BilinearResize& bilinearResize();
