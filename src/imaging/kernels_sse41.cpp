// SSE4.1 line kernels for processors without AVX2. Same contracts and bytes as
// the portable set: 1 = white, bit 0 / the high nibble is the left (or lower)
// pixel, spans written backwards; luma16 = 28 B + 151 G + 77 R.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"
#include "imaging/transpose_sse2.h"

// Clang ignores the GCC pragma but takes the attribute on every function below.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

// The diffusion's lane walk, compiled for this set.
#include "imaging/diffusion_lanes.h"

namespace {

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// luma16 of 8 pixels (24 bytes) in order; pixels 4-7 are loaded 4 bytes in so
// that nothing past the 24 bytes is read. Pairing as in the AVX2 kernel:
// 28 B + 100 G and 51 G + 77 R each fit a signed 16-bit sum.
inline __m128i luma16x8(const std::uint8_t* p) {
  const __m128i pairsLow = _mm_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11);
  const __m128i pairsHigh = _mm_setr_epi8(4, 5, 7, 8, 10, 11, 13, 14, 5, 6, 8, 9, 11, 12, 14, 15);
  const __m128i weights = _mm_setr_epi8(28, 100, 28, 100, 28, 100, 28, 100, 51, 77, 51, 77, 51, 77, 51, 77);
  const __m128i a = _mm_maddubs_epi16(_mm_shuffle_epi8(load(p), pairsLow), weights);
  const __m128i b = _mm_maddubs_epi16(_mm_shuffle_epi8(load(p + 8), pairsHigh), weights);
  return _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

void luma(const std::uint8_t* bgr, int n, std::uint16_t* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8) store(out + i, luma16x8(bgr + 3 * i));
  kPortableKernels.luma(bgr + 3 * i, n - i, out + i);
}

void gray8(const std::uint8_t* bgr, int n, std::uint8_t* g) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i lo = _mm_srli_epi16(luma16x8(bgr + 3 * i), 8);
    const __m128i hi = _mm_srli_epi16(luma16x8(bgr + 3 * i + 24), 8);
    store(g + i, _mm_packus_epi16(lo, hi));
  }
  kPortableKernels.gray8(bgr + 3 * i, n - i, g + i);
}

inline __m128i reversed(__m128i bytes) {
  return _mm_shuffle_epi8(bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// 0xFF bytes for luma > limit over 16 pixels.
inline __m128i aboveMask16(const std::uint16_t* luma, std::uint16_t limit) {
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i edge = _mm_set1_epi16(static_cast<short>(limit ^ 0x8000));
  const __m128i lo = _mm_cmpgt_epi16(_mm_xor_si128(load(luma), flip), edge);
  const __m128i hi = _mm_cmpgt_epi16(_mm_xor_si128(load(luma + 8), flip), edge);
  return _mm_packs_epi16(lo, hi);
}

// luma >> shift of 16 pixels as bytes, in order.
inline __m128i shiftedBytes16(const std::uint16_t* luma, int shift) {
  const __m128i count = _mm_cvtsi32_si128(shift);
  return _mm_packus_epi16(_mm_srl_epi16(load(luma), count), _mm_srl_epi16(load(luma + 8), count));
}

void gray8OfLuma(const std::uint16_t* luma, int n, std::uint8_t* g) {
  for (int i = 0; i < n; i += 16) store(g + i, shiftedBytes16(luma + i, 8));
}

inline __m128i atLeast(__m128i bytes, std::uint8_t t) {
  return _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(t))), bytes);
}

void mono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t* out) {
  std::uint8_t* end = out + n / 8;
  for (int i = 0; i < n; i += 16) {
    const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(aboveMask16(luma + i, limit)));
    const std::uint16_t backwards = __builtin_bswap16(bits);
    end -= 2;
    __builtin_memcpy(end, &backwards, sizeof backwards);
  }
}

// The bytes of 32 levels in pairs (16 * even level + odd level), backwards.
inline __m128i levelPairsBackwards(const __m128i (&levels)[4]) {
  const __m128i nibbles = _mm_set1_epi32(0x00010010);
  __m128i d[4];
  for (int q = 0; q < 4; ++q) d[q] = _mm_madd_epi16(levels[q], nibbles);
  return reversed(_mm_packus_epi16(_mm_packus_epi32(d[0], d[1]), _mm_packus_epi32(d[2], d[3])));
}

void gray4(const std::uint16_t* luma, int n, std::uint8_t* out) {
  std::uint8_t* end = out + n / 2;
  for (int i = 0; i < n; i += 32) {
    __m128i levels[4];
    for (int q = 0; q < 4; ++q) levels[q] = _mm_srli_epi16(load(luma + i + 8 * q), 12);
    end -= 16;
    store(end, levelPairsBackwards(levels));
  }
}

void gray4Doubled(const std::uint16_t* luma, int n, std::uint8_t* out) {
  std::uint8_t* end = out + n;
  for (int i = 0; i < n; i += 16) {
    const __m128i levels = shiftedBytes16(luma + i, 12);
    end -= 16;
    store(end, reversed(_mm_or_si128(levels, _mm_slli_epi16(levels, 4))));
  }
}

struct PatternMasks {
  __m128i aEven, aOdd, bEven, bOdd;
};

inline PatternMasks patternMasks(__m128i gray, const std::uint8_t (&t)[4]) {
  const __m128i c0 = atLeast(gray, t[0]);
  const __m128i c1 = atLeast(gray, t[1]);
  const __m128i c2 = atLeast(gray, t[2]);
  const __m128i c3 = atLeast(gray, t[3]);
  const __m128i upper = _mm_or_si128(c0, c1);  // levels 4 and 3
  return {_mm_or_si128(c0, _mm_andnot_si128(c1, c2)), upper, upper, _mm_or_si128(upper, _mm_or_si128(c2, c3))};
}

// 32 column bits of 16 pixels, stored backwards (columns 0-7 in the last byte).
inline void storeColumnBits(std::uint8_t* last4, __m128i even, __m128i odd) {
  const auto lo = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_unpacklo_epi8(even, odd)));
  const auto hi = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_unpackhi_epi8(even, odd)));
  const std::uint32_t backwards = __builtin_bswap32(lo | hi << 16);
  __builtin_memcpy(last4, &backwards, sizeof backwards);
}

void a5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], std::uint8_t* rowA, std::uint8_t* rowB) {
  std::uint8_t* endA = rowA + n / 4;
  std::uint8_t* endB = rowB + n / 4;
  for (int i = 0; i < n; i += 16) {
    const PatternMasks m = patternMasks(shiftedBytes16(luma + i, 8), t);
    endA -= 4;
    endB -= 4;
    storeColumnBits(endA, m.aEven, m.aOdd);
    storeColumnBits(endB, m.bEven, m.bOdd);
  }
}

inline void orInto(std::uint8_t* acc, __m128i bits) { store(acc, _mm_or_si128(load(acc), bits)); }

inline __m128i shiftBytes(__m128i smallBytes, int shift) { return _mm_sll_epi16(smallBytes, _mm_cvtsi32_si128(shift)); }

void orLevel(const std::uint16_t* luma, int n, int shift, std::uint8_t* acc) {
  int i = 0;
  for (; i + 16 <= n; i += 16) orInto(acc + i, shiftBytes(shiftedBytes16(luma + i, 12), shift));
  kPortableKernels.orLevel(luma + i, n - i, shift, acc + i);
}

void orMono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t bit, std::uint8_t* acc) {
  const __m128i value = _mm_set1_epi8(static_cast<char>(bit));
  int i = 0;
  for (; i + 16 <= n; i += 16) orInto(acc + i, _mm_and_si128(aboveMask16(luma + i, limit), value));
  kPortableKernels.orMono1(luma + i, n - i, limit, bit, acc + i);
}

void orA5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], int shift, std::uint8_t* accA,
                 std::uint8_t* accB) {
  const __m128i even = _mm_set1_epi8(1);
  const __m128i odd = _mm_set1_epi8(2);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const PatternMasks m = patternMasks(shiftedBytes16(luma + i, 8), t);
    orInto(accA + i, shiftBytes(_mm_or_si128(_mm_and_si128(m.aEven, even), _mm_and_si128(m.aOdd, odd)), shift));
    orInto(accB + i, shiftBytes(_mm_or_si128(_mm_and_si128(m.bEven, even), _mm_and_si128(m.bOdd, odd)), shift));
  }
  kPortableKernels.orA5Pattern(luma + i, n - i, t, shift, accA + i, accB + i);
}

// Eight columns (an even and an odd quad) per pair of shuffles and multiply-add,
// as in the AVX2 kernel; its plan puts quads 0 and 2, then 1 and 3, side by side.
void blendColumns(const std::uint8_t* bgr, const ColumnSamples& s, int n, std::int16_t* b, std::int16_t* g,
                  std::int16_t* r) {
  const __m128i nextChannel = _mm_set1_epi8(1);
  const __m128i centre = _mm_set1_epi8(static_cast<char>(0x80));
  const std::int32_t* quadStart = s.quadStart;
  const std::uint8_t* quadPairs = s.quadPairs;
  const std::uint16_t* pairWeights = s.pairWeights;
  for (int x = 0; x < n; x += 16, quadStart += 4, quadPairs += 64, pairWeights += 16) {
    for (int h = 0; h < 2; ++h) {
      const __m128i even = _mm_xor_si128(load(bgr + quadStart[2 * h]), centre);
      const __m128i odd = _mm_xor_si128(load(bgr + quadStart[2 * h + 1]), centre);
      __m128i evenPairs = load(quadPairs + 16 * h);
      __m128i oddPairs = load(quadPairs + 32 + 16 * h);
      const __m128i weights = load(pairWeights + 8 * h);
      std::int16_t* const out[3] = {b + x + 8 * h, g + x + 8 * h, r + x + 8 * h};
      for (int c = 0; c < 3; ++c) {
        const __m128i neighbours = _mm_or_si128(_mm_shuffle_epi8(even, evenPairs), _mm_shuffle_epi8(odd, oddPairs));
        store(out[c], _mm_maddubs_epi16(weights, neighbours));
        evenPairs = _mm_add_epi8(evenPairs, nextChannel);
        oddPairs = _mm_add_epi8(oddPairs, nextChannel);
      }
    }
  }
}

// One channel of 8 pixels across two rows of centred values, less 128, in order
// as in the AVX2 kernel: the low four words (the even columns) go to the even
// words and the high four (the odd columns) to the odd words.
inline __m128i blendRows8(__m128i lo, __m128i hi, __m128i weights) {
  const __m128i first = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(lo, hi), weights), 16);
  const __m128i second = _mm_madd_epi16(_mm_unpackhi_epi16(lo, hi), weights);
  return _mm_blend_epi16(first, second, 0xAA);
}

// luma16 - 32768 of 8 pixels blended across rows: the channels' 128s make up
// the 32768. The row pointers are its own copies, which the stores cannot change.
class RowBlend {
 public:
  RowBlend(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f)
      : lo_{lo[0], lo[1], lo[2]}, hi_{hi[0], hi[1], hi[2]}, weights_(_mm_set1_epi32((256 - f) | f << 16)) {}

  __m128i lumaLess32768(int x) const {
    const __m128i b = blendRows8(load(lo_[0] + x), load(hi_[0] + x), weights_);
    const __m128i g = blendRows8(load(lo_[1] + x), load(hi_[1] + x), weights_);
    const __m128i r = blendRows8(load(lo_[2] + x), load(hi_[2] + x), weights_);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(kLumaWeightB)),
                                      _mm_mullo_epi16(g, _mm_set1_epi16(kLumaWeightG)));
    return _mm_add_epi16(sum, _mm_mullo_epi16(r, _mm_set1_epi16(kLumaWeightR)));
  }

 private:
  const std::int16_t* lo_[3];
  const std::int16_t* hi_[3];
  __m128i weights_;
};

void blendRowsLuma(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                   std::uint16_t* luma) {
  const RowBlend blend(lo, hi, f);
  const __m128i centre = _mm_set1_epi16(static_cast<short>(0x8000));
  for (int x = 0; x < n; x += 8) store(luma + x, _mm_xor_si128(blend.lumaLess32768(x), centre));
}

// The test luma > limit on the centred luma, as mono1 has it.
void blendRowsMono1(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint16_t limit, std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m128i edge = _mm_set1_epi16(static_cast<short>(limit ^ 0x8000));
  std::uint8_t* end = out + n / 8;
  for (int x = 0; x < n; x += 16) {
    const __m128i first = _mm_cmpgt_epi16(blend.lumaLess32768(x), edge);
    const __m128i second = _mm_cmpgt_epi16(blend.lumaLess32768(x + 8), edge);
    const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
    const std::uint16_t backwards = __builtin_bswap16(bits);
    end -= 2;
    __builtin_memcpy(end, &backwards, sizeof backwards);
  }
}

void blendRowsGray4(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m128i centre = _mm_set1_epi16(static_cast<short>(0x8000));
  std::uint8_t* end = out + n / 2;
  for (int x = 0; x < n; x += 32) {
    __m128i levels[4];
    for (int q = 0; q < 4; ++q) levels[q] = _mm_srli_epi16(_mm_xor_si128(blend.lumaLess32768(x + 8 * q), centre), 12);
    end -= 16;
    store(end, levelPairsBackwards(levels));
  }
}

// Sixteen rows of the error diffusion side by side, one per 16-bit lane.
struct Sse41Lanes {
  using V = __m128i;
  static constexpr int kLanes = 8;
  // One vector's chain along its rows leaves the processor idle; two run side by side.
  static constexpr int kVectors = 2;
  static V zero() { return _mm_setzero_si128(); }
  static V set1(std::int16_t v) { return _mm_set1_epi16(v); }
  static V load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(std::int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V widen(const std::uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
  static V loadBytes(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static V interleaveLowBytes(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  static V interleaveHighBytes(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  static void storeHalves(std::uint8_t* p, std::ptrdiff_t, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V addSaturating(V a, V b) { return _mm_adds_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V andBits(V a, V b) { return _mm_and_si128(a, b); }
  static V greater(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V abs(V v) { return _mm_abs_epi16(v); }
  static V mulHigh(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V signOf(V v, V s) { return _mm_sign_epi16(v, s); }
  template <int n> static V shiftRightUnsigned(V v) { return _mm_srli_epi16(v, n); }
  static V laneUp(V v, V below) { return _mm_alignr_epi8(v, below, 14); }
};

void diffuseRows(const DiffusionRows& job) { diffusion_lanes::diffuseInLanes<Sse41Lanes>(job); }

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const PixelKernels kSse41Kernels = {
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
    .transpose8 = transpose8Sse2,
    .blendColumns = blendColumns,
    .blendRowsLuma = blendRowsLuma,
    .blendRowsMono1 = blendRowsMono1,
    .blendRowsGray4 = blendRowsGray4,
    .diffusionRows = Sse41Lanes::kLanes * Sse41Lanes::kVectors,
    .diffuseRows = diffuseRows,
};
