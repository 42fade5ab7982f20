#pragma once

// Error diffusion with one row per 16-bit vector lane, for the SIMD kernel
// sets. Included by a kernel file where its instruction set is enabled, with a
// Lanes type of its own; everything here has internal linkage, so each file
// keeps its own copy.
//
// Lane k (counted on across the kVectors vectors of a step) holds row k of the
// group and works on pixel X = t - kLag k at step t.
// Pixel X of a row needs pixel X + 1 of the row below, done kLag - 1 steps
// earlier by the lane below, so the cell a lane hands up is two steps old when
// it is used and stays off the chain that runs along each row. The steps where
// a lane lies outside its row (the ramps) run with that lane's value forced to
// 0, which makes it pass nothing on.
//
// Lanes provides: V, kLanes, kVectors, zero(), set1(v), load(p), store(p, v),
// add, sub, andBits, orBits, greater (signed), shiftLeft<n>, shiftRightSigned<n>,
// shiftRightUnsigned<n>, and laneUp(v, below) (lane k takes lane k - 1, lane 0
// the top lane of `below`).

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "imaging/frame_format.h"
#include "imaging/pixel_kernels.h"

namespace {
namespace diffusion_lanes {

constexpr int kLag = 3;
constexpr int kWhiteValue = 255;

constexpr int roundUp(int v, int to) { return (v + to - 1) / to * to; }

// Sizes for `lanes` rows per group; cells are 16-bit.
struct Layout {
  int lanes;
  constexpr int skew() const { return kLag * (lanes - 1); }
  // Steps until the top lane has passed column 1600 (the cell it completes there).
  constexpr int steps() const { return roundUp(frame::kColumns + 1 + skew(), 16); }
  constexpr int padLeft() const { return roundUp(skew(), 8); }
  constexpr int grayStride() const { return padLeft() + steps(); }
  constexpr int grayCells() const { return lanes * grayStride(); }
  // One step more than run: the last step reads ahead.
  constexpr int skewedCells() const { return (steps() + 1) * lanes; }
  constexpr int bitCells() const { return steps() / 16 * lanes; }
  constexpr int streamCells() const { return steps() / 16 + 8; }
  constexpr int scratchCells() const { return grayCells() + skewedCells() + bitCells() + streamCells(); }
};

inline void transpose8x8(__m128i (&r)[8]) {
  __m128i a[8];
  for (int k = 0; k < 4; ++k) {
    a[2 * k] = _mm_unpacklo_epi16(r[2 * k], r[2 * k + 1]);
    a[2 * k + 1] = _mm_unpackhi_epi16(r[2 * k], r[2 * k + 1]);
  }
  __m128i b[8];
  for (int half = 0; half < 2; ++half) {
    const __m128i* h = a + 4 * half;
    b[4 * half + 0] = _mm_unpacklo_epi32(h[0], h[2]);
    b[4 * half + 1] = _mm_unpackhi_epi32(h[0], h[2]);
    b[4 * half + 2] = _mm_unpacklo_epi32(h[1], h[3]);
    b[4 * half + 3] = _mm_unpackhi_epi32(h[1], h[3]);
  }
  for (int q = 0; q < 4; ++q) {
    r[2 * q] = _mm_unpacklo_epi64(b[q], b[4 + q]);
    r[2 * q + 1] = _mm_unpackhi_epi64(b[q], b[4 + q]);
  }
}

// Gray rows (g = luma16 >> 8) padded with zeros on both sides; the lowest row
// also takes the error it receives from the previous group.
template <class L>
void padGrayRows(const DiffusionRows& job, const Layout& lay, std::int16_t* gray) {
  for (int k = 0; k < lay.lanes; ++k) {
    std::int16_t* row = gray + k * lay.grayStride();
    std::memset(row, 0, sizeof(std::int16_t) * lay.padLeft());
    std::memset(row + lay.padLeft() + frame::kColumns, 0, sizeof(std::int16_t) * (lay.steps() - frame::kColumns));
    const std::uint16_t* luma = job.luma + k * frame::kColumns;
    for (int x = 0; x < frame::kColumns; x += L::kLanes) {
      typename L::V g = L::template shiftRightUnsigned<8>(L::load(reinterpret_cast<const std::int16_t*>(luma + x)));
      if (k == 0) g = L::add(g, L::load(job.carry + x + 1));
      L::store(row + lay.padLeft() + x, g);
    }
  }
}

// skewed[t * lanes + k] = gray of lane k at step t, in 8 x 8 blocks.
inline void skewRows(const Layout& lay, const std::int16_t* gray, std::int16_t* skewed) {
  for (int t0 = 0; t0 < lay.steps(); t0 += 8) {
    for (int k0 = 0; k0 < lay.lanes; k0 += 8) {
      __m128i r[8];
      for (int i = 0; i < 8; ++i) {
        const int k = k0 + i;
        const std::int16_t* src = gray + k * lay.grayStride() + lay.padLeft() + t0 - kLag * k;
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
      }
      transpose8x8(r);
      for (int j = 0; j < 8; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(skewed + (t0 + j) * lay.lanes + k0), r[j]);
    }
  }
  std::memset(skewed + lay.steps() * lay.lanes, 0, sizeof(std::int16_t) * lay.lanes);
}

template <class L>
struct LaneState {
  using V = typename L::V;
  V along[L::kVectors];       // 6/16 going on to the next pixel of the row
  V straightUp[L::kVectors];  // 4/16 for the cell above the previous pixel
  V received[L::kVectors];    // this step's gray and the cell from the lane below, summed a step ahead
  V handed[L::kVectors];      // the cells completed in the previous step
  V bits[L::kVectors];        // white bits of the last 16 steps, newest on top
};

// One step of every lane; the cells completed go back over the step's input.
// The next step's input is summed here, so only `along` links step to step.
template <class L, bool kRamp>
inline void step(LaneState<L>& s, std::int16_t* cell, typename L::V threshold, const typename L::V* valid) {
  using V = typename L::V;
  constexpr int kRows = L::kLanes * L::kVectors;
  V handed[L::kVectors];
  for (int i = 0; i < L::kVectors; ++i) {
    V v = L::add(s.received[i], s.along[i]);
    if constexpr (kRamp) v = L::andBits(v, valid[i]);
    const V white = L::greater(v, threshold);
    v = L::sub(v, L::andBits(white, L::set1(kWhiteValue)));
    // Division by 16 truncating toward zero: negative values round up by 15.
    const V bias = L::andBits(L::template shiftRightSigned<15>(v), L::set1(15));
    const V four = L::template shiftLeft<2>(v);
    const V six = L::add(four, L::template shiftLeft<1>(v));
    s.along[i] = L::template shiftRightSigned<4>(L::add(six, bias));
    handed[i] = L::add(s.straightUp[i], s.along[i]);
    s.straightUp[i] = L::template shiftRightSigned<4>(L::add(four, bias));
    L::store(cell + i * L::kLanes, handed[i]);
    s.bits[i] = L::orBits(L::template shiftRightUnsigned<1>(s.bits[i]),
                          L::andBits(white, L::set1(static_cast<std::int16_t>(0x8000))));
  }
  for (int i = 0; i < L::kVectors; ++i) {
    const V below = i == 0 ? L::zero() : s.handed[i - 1];
    s.received[i] = L::add(L::load(cell + kRows + i * L::kLanes), L::laneUp(s.handed[i], below));
  }
  for (int i = 0; i < L::kVectors; ++i) s.handed[i] = handed[i];
}

// Runs every step; bitWords[j * rows + k] = lane k's white bits of steps 16j .. 16j + 15.
template <class L>
void runSteps(const Layout& lay, std::int16_t* skewed, std::uint8_t threshold, std::int16_t* bitWords) {
  using V = typename L::V;
  constexpr int kRows = L::kLanes * L::kVectors;
  alignas(32) std::int16_t lag[kRows];
  for (int k = 0; k < kRows; ++k) lag[k] = static_cast<std::int16_t>(kLag * k);
  LaneState<L> s;
  V lagOfLane[L::kVectors];
  for (int i = 0; i < L::kVectors; ++i) {
    lagOfLane[i] = L::load(lag + i * L::kLanes);
    s.along[i] = s.straightUp[i] = s.handed[i] = s.bits[i] = L::zero();
    s.received[i] = L::load(skewed + i * L::kLanes);
  }
  const V t = L::set1(threshold);
  for (int t0 = 0; t0 < lay.steps(); t0 += 16) {
    const bool ramp = t0 < lay.skew() || t0 + 16 > frame::kColumns;
    for (int j = 0; j < 16; ++j) {
      std::int16_t* cell = skewed + (t0 + j) * kRows;
      if (ramp) {
        V valid[L::kVectors];
        for (int i = 0; i < L::kVectors; ++i) {
          const V x = L::sub(L::set1(static_cast<std::int16_t>(t0 + j)), lagOfLane[i]);
          valid[i] = L::andBits(L::greater(x, L::set1(-1)), L::greater(L::set1(frame::kColumns), x));
        }
        step<L, true>(s, cell, t, valid);
      } else {
        step<L, false>(s, cell, t, nullptr);
      }
    }
    for (int i = 0; i < L::kVectors; ++i) L::store(bitWords + t0 / 16 * kRows + i * L::kLanes, s.bits[i]);
  }
}

// Frame rows from the bit words: pixel X of lane k is bit X + kLag k of its stream.
inline void storeFrameRows(const Layout& lay, const std::int16_t* bitWords, std::uint16_t* stream,
                           std::uint8_t* frame) {
  const int words = lay.steps() / 16;
  for (int k = 0; k < lay.lanes; ++k) {
    for (int j = 0; j < words; ++j) stream[j] = static_cast<std::uint16_t>(bitWords[j * lay.lanes + k]);
    for (int j = words; j < lay.streamCells(); ++j) stream[j] = 0;
    std::uint8_t* row = frame + k * frame::kRowBytes1bpp;
    for (int q = 0; q < frame::kColumns / 64; ++q) {
      const int first = 64 * q + kLag * k;
      const int shift = first % 16;
      std::uint64_t lo;
      std::memcpy(&lo, stream + first / 16, sizeof lo);
      std::uint64_t bits = lo >> shift;
      if (shift) bits |= std::uint64_t{stream[first / 16 + 4]} << (64 - shift);
      // Pixels 0..7 of the 64 go to the highest of their 8 bytes.
      const std::uint64_t backwards = __builtin_bswap64(bits);
      std::memcpy(row + frame::kRowBytes1bpp - 8 * (q + 1), &backwards, sizeof backwards);
    }
  }
}

// The cells the top lane completed are what the next group's lowest row receives.
inline void keepTopCells(const Layout& lay, const std::int16_t* skewed, std::int16_t* carry) {
  const int top = lay.lanes - 1;
  for (int x = 0; x <= frame::kColumns; ++x) carry[x] = skewed[(x + lay.skew()) * lay.lanes + top];
}

template <class L>
void diffuseInLanes(const DiffusionRows& job) {
  constexpr Layout lay{L::kLanes * L::kVectors};
  static_assert(lay.scratchCells() <= static_cast<int>(kDiffusionScratchCells));
  static_assert(frame::kColumns % 64 == 0 && frame::kColumns % 16 == 0);
  std::int16_t* gray = job.scratch;
  std::int16_t* skewed = gray + lay.grayCells();
  std::int16_t* bitWords = skewed + lay.skewedCells();
  auto* stream = reinterpret_cast<std::uint16_t*>(bitWords + lay.bitCells());
  padGrayRows<L>(job, lay, gray);
  skewRows(lay, gray, skewed);
  runSteps<L>(lay, skewed, job.threshold, bitWords);
  storeFrameRows(lay, bitWords, stream, job.frame);
  keepTopCells(lay, skewed, job.carry);
}

}  // namespace diffusion_lanes
}  // namespace
