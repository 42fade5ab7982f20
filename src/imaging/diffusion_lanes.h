#pragma once

// Error diffusion with one row per 16-bit vector lane, for the SIMD kernel
// sets. Included by a kernel file where its instruction set is enabled, with a
// Lanes type of its own; everything here has internal linkage, so each file
// keeps its own copy.
//
// Lane k (counted on across the kVectors vectors of a step) holds row k of the
// group and works on pixel X = t - kLag k at step t. Pixel X of a row needs
// pixel X + 1 of the row below, done kLag - 1 steps earlier by the lane below,
// so the cell a lane hands up is two steps old when it is used and stays off
// the chain that runs along each row. The steps where
// a lane lies outside its row (the ramps) run with that lane's value forced to
// 0, which makes it pass nothing on whatever it read beside its row.
//
// The gray values are laid out step by step as bytes, in 16 x 16 blocks; the
// lowest row reads the error from the previous group where that group's top
// lane left it in the carry.
//
// Lanes provides: V, kLanes, kVectors, zero(), set1(v), load(p), store(p, v),
// widen(bytes), add, addSaturating, sub, andBits, greater (signed), abs, mulHigh
// (unsigned), signOf(v, s) (v negated where s < 0, 0 where s = 0),
// shiftRightUnsigned<n>, laneUp(v, below) (lane k takes lane k - 1, lane 0 the
// top lane of `below`), and for the skew loadBytes(p), interleaveLowBytes and
// interleaveHighBytes (within 16-byte halves) and storeHalves(p, apart, v)
// (half h of v to p + h * apart).

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/frame_format.h"
#include "imaging/pixel_kernels.h"

namespace {
namespace diffusion_lanes {

constexpr int kLag = 3;
constexpr std::int16_t kSixSixteenths = 6 << 12;  // of 65536
constexpr int kBlock = 16;     // rows and steps of one transposed block

constexpr int roundUp(int v, int to) { return (v + to - 1) / to * to; }
constexpr int cellsOfBytes(int bytes) { return roundUp(bytes, 32) / 2; }

// Sizes for `rows` rows per group, in bytes or 16-bit cells as named; the gray
// rows are skewed `span` steps at a time.
struct Layout {
  int rows;
  int span;
  constexpr int skew() const { return kLag * (rows - 1); }
  // Steps until the top lane has passed column 1600 (the cell it completes there).
  constexpr int steps() const { return roundUp(frame::kColumns + 1 + skew(), kBlock); }
  constexpr int skewedSteps() const { return roundUp(steps(), span); }
  // One step more than run: the last step reads ahead.
  constexpr int skewedBytes() const { return (skewedSteps() + 1) * rows; }
  // Where the top vector of step 0 goes in the carry (see runSteps).
  constexpr int carryBase(int lanes) const { return steps() + skew() + lanes; }
  // Bit words of 16 steps and room for the frame rows' last reads, whole 8 x 8 blocks of them.
  constexpr int streamWords() const { return roundUp(steps() / 16 + 4, 8); }
  constexpr int bitCells() const { return streamWords() * rows; }
  constexpr int scratchCells() const { return cellsOfBytes(skewedBytes()) + 2 * bitCells(); }
};

// Four rounds of interleaving rows i and i + 8 turn 16 rows of 16 bytes into 16
// columns, within each 16-byte half of the vectors.
template <class L>
inline void transpose16x16(typename L::V (&r)[kBlock]) {
  for (int round = 0; round < 4; ++round) {
    typename L::V t[kBlock];
    for (int i = 0; i < 8; ++i) {
      t[2 * i] = L::interleaveLowBytes(r[i], r[i + 8]);
      t[2 * i + 1] = L::interleaveHighBytes(r[i], r[i + 8]);
    }
    for (int i = 0; i < kBlock; ++i) r[i] = t[i];
  }
}

// skewed[t * rows + k] = gray of lane k at step t, 16 rows by one vector's bytes of steps at a time.
template <class L>
inline void skewRows(Layout lay, const std::uint8_t* gray, std::uint8_t* skewed) {
  for (int t0 = 0; t0 < lay.steps(); t0 += lay.span) {
    for (int k0 = 0; k0 < lay.rows; k0 += kBlock) {
      typename L::V r[kBlock];
      for (int i = 0; i < kBlock; ++i) {
        const int k = k0 + i;
        r[i] = L::loadBytes(gray + k * kDiffusionGrayStride + t0 - kLag * k);
      }
      transpose16x16<L>(r);
      for (int j = 0; j < kBlock; ++j) L::storeHalves(skewed + (t0 + j) * lay.rows + k0, kBlock * lay.rows, r[j]);
    }
  }
  std::memset(skewed + lay.steps() * lay.rows, 0, lay.rows);
}

template <class L>
struct LaneState {
  using V = typename L::V;
  V value[L::kVectors];       // this step's gray, the cell from the lane below and 6/16 from the pixel before
  V straightUp[L::kVectors];  // 4/16 for the cell above the previous pixel
  V handed[L::kVectors];      // the cells completed in the previous step
  V bits[L::kVectors];        // white bits of the last 16 steps, newest at the bottom
};

// Where one step reads and writes.
struct StepPlace {
  const std::uint8_t* nextGray;  // the next step's gray bytes
  const std::int16_t* nextBelow;  // its top lane is what the lowest row receives in the next step
  std::int16_t* top;              // where the top vector's cells of this step go
};

// One step of every lane. The next step's value is summed here but for what
// goes along the row, so only that one add links step to step; holding the
// sum rather than its parts keeps the state within the registers.
template <class L, bool kRamp>
inline void step(LaneState<L>& s, const StepPlace& at, typename L::V threshold, const typename L::V* valid) {
  using V = typename L::V;
  V along[L::kVectors];
  V handed[L::kVectors];
  for (int i = 0; i < L::kVectors; ++i) {
    V v = s.value[i];
    if constexpr (kRamp) v = L::andBits(v, valid[i]);
    const V white = L::greater(v, threshold);
    // The all-ones mask shifted down a byte is the 255 a white pixel gives up.
    v = L::sub(v, L::template shiftRightUnsigned<8>(white));
    // Sixteenths truncating toward zero: shares of |v| given v's sign back,
    // 6|v| / 16 as the high half of |v| * 24576.
    const V magnitude = L::abs(v);
    along[i] = L::signOf(L::mulHigh(magnitude, L::set1(kSixSixteenths)), v);
    handed[i] = L::add(s.straightUp[i], along[i]);
    s.straightUp[i] = L::signOf(L::template shiftRightUnsigned<2>(magnitude), v);
    s.bits[i] = L::sub(L::add(s.bits[i], s.bits[i]), white);
  }
  L::store(at.top, handed[L::kVectors - 1]);
  for (int i = 0; i < L::kVectors; ++i) {
    const V below = i == 0 ? L::load(at.nextBelow) : s.handed[i - 1];
    // A saturating add, which no sum here reaches, is one the compiler leaves
    // in place: regrouped, the sum would put two adds on the chain.
    const V received = L::addSaturating(L::widen(at.nextGray + i * L::kLanes), L::laneUp(s.handed[i], below));
    s.value[i] = L::add(received, along[i]);
  }
  for (int i = 0; i < L::kVectors; ++i) s.handed[i] = handed[i];
}

// Runs every step; bitWords[j * rows + k] = lane k's white bits of steps 16j .. 16j + 15,
// step 16j + i in bit 15 - i.
//
// The carry holds the top lane's cells backwards: the top vector of step t is
// stored from cell base - t, so its top cell outlives the later stores, which
// all lie lower. The lowest row receives at pixel X the cell the previous
// group's top lane completed at step X + 1 + skew, the top lane of the vector
// at base - (X + 1 + skew); that lies below every cell this group has stored
// by then, so one carry serves both groups.
template <class L>
void runSteps(Layout lay, const std::uint8_t* skewed, std::int16_t* carry, std::uint8_t threshold,
              std::int16_t* bitWords) {
  using V = typename L::V;
  constexpr int kRows = L::kLanes * L::kVectors;
  alignas(32) std::int16_t lag[kRows];
  for (int k = 0; k < kRows; ++k) lag[k] = static_cast<std::int16_t>(kLag * k);
  LaneState<L> s;
  V lagOfLane[L::kVectors];
  std::int16_t* const base = carry + lay.carryBase(L::kLanes);
  const auto receivedAt = [&](int t) { return base - (t + 1 + lay.skew()); };
  for (int i = 0; i < L::kVectors; ++i) {
    lagOfLane[i] = L::load(lag + i * L::kLanes);
    s.straightUp[i] = s.handed[i] = s.bits[i] = L::zero();
    s.value[i] = L::widen(skewed + i * L::kLanes);
  }
  s.value[0] = L::add(s.value[0], L::laneUp(L::zero(), L::load(receivedAt(0))));
  const V t = L::set1(threshold);
  for (int t0 = 0; t0 < lay.steps(); t0 += 16) {
    const bool ramp = t0 < lay.skew() || t0 + 16 > frame::kColumns;
    for (int j = 0; j < 16; ++j) {
      const int at = t0 + j;
      const StepPlace place{skewed + (at + 1) * kRows, receivedAt(at + 1), base - at};
      if (ramp) {
        V valid[L::kVectors];
        for (int i = 0; i < L::kVectors; ++i) {
          const V x = L::sub(L::set1(static_cast<std::int16_t>(at)), lagOfLane[i]);
          valid[i] = L::andBits(L::greater(x, L::set1(-1)), L::greater(L::set1(frame::kColumns), x));
        }
        step<L, true>(s, place, t, valid);
      } else {
        step<L, false>(s, place, t, nullptr);
      }
    }
    for (int i = 0; i < L::kVectors; ++i) L::store(bitWords + t0 / 16 * kRows + i * L::kLanes, s.bits[i]);
  }
}

// Three rounds of interleaving rows i and i + 4 turn 8 rows of 8 words into 8 columns.
inline void transpose8x8Words(__m128i (&r)[8]) {
  for (int round = 0; round < 3; ++round) {
    __m128i t[8];
    for (int i = 0; i < 4; ++i) {
      t[2 * i] = _mm_unpacklo_epi16(r[i], r[i + 4]);
      t[2 * i + 1] = _mm_unpackhi_epi16(r[i], r[i + 4]);
    }
    for (int i = 0; i < 8; ++i) r[i] = t[i];
  }
}

// The bits of each word in reverse order: bytes swapped, then each byte's two
// halves reversed through a table and swapped.
inline __m128i reversedWordBits(__m128i v) {
  const __m128i swapBytes = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m128i reversedLow = _mm_setr_epi8(0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15);
  const __m128i reversedHigh = _mm_slli_epi16(reversedLow, 4);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i b = _mm_shuffle_epi8(v, swapBytes);
  return _mm_or_si128(_mm_shuffle_epi8(reversedHigh, _mm_and_si128(b, nibble)),
                      _mm_shuffle_epi8(reversedLow, _mm_and_si128(_mm_srli_epi16(b, 4), nibble)));
}

// streams[k * streamWords + j] = bitWords[j * rows + k] with its bits reversed:
// each lane's bits in step order.
inline void laneStreams(Layout lay, const std::int16_t* bitWords, std::int16_t* streams) {
  for (int j0 = 0; j0 < lay.streamWords(); j0 += 8) {
    for (int k0 = 0; k0 < lay.rows; k0 += 8) {
      __m128i r[8];
      for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bitWords + (j0 + i) * lay.rows + k0));
      transpose8x8Words(r);
      for (int i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(streams + (k0 + i) * lay.streamWords() + j0), reversedWordBits(r[i]));
    }
  }
}

// 16 bytes of a stream from `bytes` on, each shifted down by `shift` and taking
// the low bits of the byte after it, in reverse order.
inline __m128i shiftedBackwards(const std::uint8_t* bytes, __m128i shift, __m128i complement) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 8));
  // A shift by 64 gives 0, so shift 0 takes nothing of the next byte.
  return _mm_shuffle_epi8(_mm_or_si128(_mm_srl_epi64(lo, shift), _mm_sll_epi64(next, complement)), reverse);
}

// Frame rows from the lanes' bit streams: pixel X of lane k is bit X + kLag k of
// its stream, so a row is its stream's bytes from byte kLag k / 8 on, shifted
// by kLag k % 8, backwards; the last 16 bytes are cut from 8 bytes back.
inline void storeFrameRows(Layout lay, const std::int16_t* streams, std::uint8_t* frame) {
  constexpr int kPieces = frame::kRowBytes1bpp / 16;
  constexpr int kLastPiece = frame::kRowBytes1bpp - 16;
  for (int k = 0; k < lay.rows; ++k) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(streams + k * lay.streamWords()) + kLag * k / 8;
    const __m128i shift = _mm_cvtsi32_si128(kLag * k % 8);
    const __m128i complement = _mm_cvtsi32_si128(64 - kLag * k % 8);
    std::uint8_t* row = frame + k * frame::kRowBytes1bpp;
    for (int m = 0; m < kPieces; ++m)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + kLastPiece - 16 * m), shiftedBackwards(bytes + 16 * m, shift, complement));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), shiftedBackwards(bytes + kLastPiece, shift, complement));
  }
}

template <class L>
void diffuseInLanes(const DiffusionRows& job) {
  constexpr Layout lay{L::kLanes * L::kVectors, static_cast<int>(sizeof(typename L::V))};
  static_assert(lay.scratchCells() <= static_cast<int>(kDiffusionScratchCells));
  static_assert(lay.carryBase(L::kLanes) + L::kLanes <= kDiffusionCarryCells);
  // The vector a step reads from the carry lies below the one it stores.
  static_assert(L::kLanes <= lay.skew() + 2);
  static_assert(lay.rows % kBlock == 0 && frame::kColumns % 64 == 0);
  // The skewed walk reads the gray rows from skew() bytes before to steps() bytes after their start.
  static_assert(lay.skew() <= kDiffusionGrayMargin && lay.skewedSteps() <= frame::kColumns + kDiffusionGrayMargin);
  // A frame row reads its stream from byte skew / 8 on, up to 8 bytes past its 200.
  static_assert(lay.skew() / 8 + frame::kRowBytes1bpp + 8 <= 2 * lay.streamWords());
  auto* skewed = reinterpret_cast<std::uint8_t*>(job.scratch);
  std::int16_t* bitWords = job.scratch + cellsOfBytes(lay.skewedBytes());
  std::int16_t* streams = bitWords + lay.bitCells();
  skewRows<L>(lay, job.gray, skewed);
  runSteps<L>(lay, skewed, job.carry, job.threshold, bitWords);
  laneStreams(lay, bitWords, streams);
  storeFrameRows(lay, streams, job.frame);
}

}  // namespace diffusion_lanes
}  // namespace
