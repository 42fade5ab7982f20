// AVX2 line kernels, chosen only when the processor has AVX2. Same contracts and
// bytes as the portable set: 1 = white, bit 0 / the high nibble is the left (or
// lower) pixel, spans written backwards; luma16 = 28 B + 151 G + 77 R.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"
#include "imaging/transpose_sse2.h"

// Clang ignores the GCC pragma but takes the attribute on every function below.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The diffusion's lane walk, compiled for this set.
#include "imaging/diffusion_lanes.h"

namespace {

inline __m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline __m256i load2x128(const std::uint8_t* lo, const std::uint8_t* hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

// Permutation immediates for 64-bit quarters.
constexpr int kQuartersInOrder = 0xD8;     // 0, 2, 1, 3: undoes the lane split of a pack
constexpr int kQuartersReversed = 0x27;    // 3, 1, 2, 0: the same, reversed

// The 48 bytes of 16 pixels as two registers whose 128-bit lanes start at whole
// pixels: x holds pixels 0-3 and 8-11, y pixels 4-7 and 12-15 (the last group 4
// bytes in, so nothing past the 48 bytes is read).
struct PixelQuads {
  __m256i x;
  __m256i y;
};

inline PixelQuads loadQuads(const std::uint8_t* p) { return {load2x128(p, p + 24), load2x128(p + 12, p + 32)}; }

// luma16 of 16 pixels in order. Blue and green, then green and red, are paired
// for an unsigned-by-signed multiply-add: 28 B + 100 G and 51 G + 77 R each stay
// below 32768, and their sum is the 16-bit luma.
inline __m256i luma16x16(const std::uint8_t* p) {
  const PixelQuads q = loadQuads(p);
  const __m256i pairsX = _mm256_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11,  //
                                          0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11);
  const __m256i pairsY = _mm256_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11,  //
                                          4, 5, 7, 8, 10, 11, 13, 14, 5, 6, 8, 9, 11, 12, 14, 15);
  const __m256i weights = _mm256_setr_epi8(28, 100, 28, 100, 28, 100, 28, 100, 51, 77, 51, 77, 51, 77, 51, 77,  //
                                           28, 100, 28, 100, 28, 100, 28, 100, 51, 77, 51, 77, 51, 77, 51, 77);
  const __m256i a = _mm256_maddubs_epi16(_mm256_shuffle_epi8(q.x, pairsX), weights);
  const __m256i b = _mm256_maddubs_epi16(_mm256_shuffle_epi8(q.y, pairsY), weights);
  return _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
}

void luma(const std::uint8_t* bgr, int n, std::uint16_t* out) {
  int i = 0;
  for (; i + 16 <= n; i += 16) store(out + i, luma16x16(bgr + 3 * i));
  kPortableKernels.luma(bgr + 3 * i, n - i, out + i);
}

void gray8(const std::uint8_t* bgr, int n, std::uint8_t* g) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i lo = _mm256_srli_epi16(luma16x16(bgr + 3 * i), 8);
    const __m256i hi = _mm256_srli_epi16(luma16x16(bgr + 3 * i + 48), 8);
    store(g + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), kQuartersInOrder));
  }
  kPortableKernels.gray8(bgr + 3 * i, n - i, g + i);
}

// 0xFF bytes for luma > limit over 32 pixels, in pixel order.
inline __m256i aboveMask32(const std::uint16_t* luma, std::uint16_t limit) {
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i edge = _mm256_set1_epi16(static_cast<short>(limit ^ 0x8000));
  const __m256i lo = _mm256_cmpgt_epi16(_mm256_xor_si256(load(luma), flip), edge);
  const __m256i hi = _mm256_cmpgt_epi16(_mm256_xor_si256(load(luma + 16), flip), edge);
  return _mm256_permute4x64_epi64(_mm256_packs_epi16(lo, hi), kQuartersInOrder);
}

// g (luma >> 8) or level16 (luma >> 12) of 32 pixels as bytes, lanes split as a
// pack leaves them: pixels 0-7, 16-23 | 8-15, 24-31.
inline __m256i shiftedBytes32(const std::uint16_t* luma, int shift) {
  const __m128i count = _mm_cvtsi32_si128(shift);
  return _mm256_packus_epi16(_mm256_srl_epi16(load(luma), count), _mm256_srl_epi16(load(luma + 16), count));
}

void gray8OfLuma(const std::uint16_t* luma, int n, std::uint8_t* g) {
  for (int i = 0; i < n; i += 32) store(g + i, _mm256_permute4x64_epi64(shiftedBytes32(luma + i, 8), kQuartersInOrder));
}

inline __m256i atLeast(__m256i bytes, std::uint8_t t) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(static_cast<char>(t))), bytes);
}

// Stores 64 column bits (bit i = column i) backwards: columns 0-7 in the last byte.
inline void storeBitsBackwards(std::uint8_t* last8, std::uint64_t bits) {
  const std::uint64_t reversed = __builtin_bswap64(bits);
  __builtin_memcpy(last8, &reversed, sizeof reversed);
}

void mono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t* out) {
  std::uint8_t* end = out + n / 8;
  for (int i = 0; i < n; i += 32) {
    const std::uint32_t bits = __builtin_bswap32(static_cast<std::uint32_t>(_mm256_movemask_epi8(aboveMask32(luma + i, limit))));
    end -= 4;
    __builtin_memcpy(end, &bits, sizeof bits);
  }
}

// The bytes of 64 levels in pairs (16 * even level + odd level), backwards.
inline __m256i levelPairsBackwards(const __m256i (&levels)[4]) {
  // Each 32-bit pair becomes 16 * even level + odd level.
  const __m256i nibbles = _mm256_set1_epi32(0x00010010);
  const __m256i backwardsDwords = _mm256_setr_epi32(7, 3, 6, 2, 5, 1, 4, 0);
  const __m256i backwardsBytes = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                                  3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  __m256i d[4];
  for (int q = 0; q < 4; ++q) d[q] = _mm256_madd_epi16(levels[q], nibbles);
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(d[0], d[1]), _mm256_packus_epi32(d[2], d[3]));
  return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, backwardsDwords), backwardsBytes);
}

void gray4(const std::uint16_t* luma, int n, std::uint8_t* out) {
  std::uint8_t* end = out + n / 2;
  for (int i = 0; i < n; i += 64) {
    __m256i levels[4];
    for (int q = 0; q < 4; ++q) levels[q] = _mm256_srli_epi16(load(luma + i + 16 * q), 12);
    end -= 32;
    store(end, levelPairsBackwards(levels));
  }
}

void gray4Doubled(const std::uint16_t* luma, int n, std::uint8_t* out) {
  const __m256i backwardsBytes = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                                  7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  std::uint8_t* end = out + n;
  for (int i = 0; i < n; i += 32) {
    const __m256i levels = shiftedBytes32(luma + i, 12);
    const __m256i both = _mm256_or_si256(levels, _mm256_slli_epi16(levels, 4));
    end -= 32;
    store(end, _mm256_shuffle_epi8(_mm256_permute4x64_epi64(both, kQuartersReversed), backwardsBytes));
  }
}

// The four pattern bits of 32 pixels as 0xFF masks (lanes as shiftedBytes32).
struct PatternMasks {
  __m256i aEven, aOdd, bEven, bOdd;
};

inline PatternMasks patternMasks(__m256i gray, const std::uint8_t (&t)[4]) {
  const __m256i c0 = atLeast(gray, t[0]);
  const __m256i c1 = atLeast(gray, t[1]);
  const __m256i c2 = atLeast(gray, t[2]);
  const __m256i c3 = atLeast(gray, t[3]);
  const __m256i upper = _mm256_or_si256(c0, c1);  // levels 4 and 3
  return {_mm256_or_si256(c0, _mm256_andnot_si256(c1, c2)), upper, upper,
          _mm256_or_si256(upper, _mm256_or_si256(c2, c3))};
}

// Interleaves even and odd column masks of 32 pixels into 64 column bits.
inline std::uint64_t columnBits(__m256i even, __m256i odd) {
  const auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_unpacklo_epi8(even, odd)));
  const auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_unpackhi_epi8(even, odd)));
  return lo | std::uint64_t{hi} << 32;
}

void a5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], std::uint8_t* rowA, std::uint8_t* rowB) {
  std::uint8_t* endA = rowA + n / 4;
  std::uint8_t* endB = rowB + n / 4;
  for (int i = 0; i < n; i += 32) {
    const PatternMasks m = patternMasks(shiftedBytes32(luma + i, 8), t);
    endA -= 8;
    endB -= 8;
    storeBitsBackwards(endA, columnBits(m.aEven, m.aOdd));
    storeBitsBackwards(endB, columnBits(m.bEven, m.bOdd));
  }
}

inline void orInto(std::uint8_t* acc, __m256i bits) { store(acc, _mm256_or_si256(load(acc), bits)); }

inline __m256i shiftBytes(__m256i smallBytes, int shift) {
  return _mm256_sll_epi16(smallBytes, _mm_cvtsi32_si128(shift));
}

void orLevel(const std::uint16_t* luma, int n, int shift, std::uint8_t* acc) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i levels = _mm256_permute4x64_epi64(shiftedBytes32(luma + i, 12), kQuartersInOrder);
    orInto(acc + i, shiftBytes(levels, shift));
  }
  kPortableKernels.orLevel(luma + i, n - i, shift, acc + i);
}

void orMono1(const std::uint16_t* luma, int n, std::uint16_t limit, std::uint8_t bit, std::uint8_t* acc) {
  const __m256i value = _mm256_set1_epi8(static_cast<char>(bit));
  int i = 0;
  for (; i + 32 <= n; i += 32) orInto(acc + i, _mm256_and_si256(aboveMask32(luma + i, limit), value));
  kPortableKernels.orMono1(luma + i, n - i, limit, bit, acc + i);
}

void orA5Pattern(const std::uint16_t* luma, int n, const std::uint8_t (&t)[4], int shift, std::uint8_t* accA,
                 std::uint8_t* accB) {
  const __m256i even = _mm256_set1_epi8(1);
  const __m256i odd = _mm256_set1_epi8(2);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i gray = _mm256_permute4x64_epi64(shiftedBytes32(luma + i, 8), kQuartersInOrder);
    const PatternMasks m = patternMasks(gray, t);
    const __m256i a = _mm256_or_si256(_mm256_and_si256(m.aEven, even), _mm256_and_si256(m.aOdd, odd));
    const __m256i b = _mm256_or_si256(_mm256_and_si256(m.bEven, even), _mm256_and_si256(m.bOdd, odd));
    orInto(accA + i, shiftBytes(a, shift));
    orInto(accB + i, shiftBytes(b, shift));
  }
  kPortableKernels.orA5Pattern(luma + i, n - i, t, shift, accA + i, accB + i);
}

// 16 bytes from each address, as the low and the high lane.
inline __m256i lanesFrom(const void* lo, const void* hi) {
  return _mm256_blend_epi32(_mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(lo))),
                            _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(hi))), 0xF0);
}

// Per 128-bit lane, 8 columns: the byte shuffles of two quads' source bytes
// put each column's two neighbours of one channel side by side, and one
// multiply-add of the bytes less 128 by the byte weights gives the centred blend
// (the weights sum to 256). The shuffles step by a byte from blue to green to red.
void blendColumns(const std::uint8_t* bgr, const ColumnSamples& s, int n, std::int16_t* b, std::int16_t* g,
                  std::int16_t* r) {
  const __m256i nextChannel = _mm256_set1_epi8(1);
  const __m256i centre = _mm256_set1_epi8(static_cast<char>(0x80));
  const std::int32_t* quadStart = s.quadStart;
  const std::uint8_t* quadPairs = s.quadPairs;
  const std::uint16_t* pairWeights = s.pairWeights;
  for (int x = 0; x < n; x += 16, quadStart += 4, quadPairs += 64, pairWeights += 16) {
    // Lanes hold quads 0 and 2 of the 16 columns, then quads 1 and 3.
    const __m256i even = _mm256_xor_si256(lanesFrom(bgr + quadStart[0], bgr + quadStart[2]), centre);
    const __m256i odd = _mm256_xor_si256(lanesFrom(bgr + quadStart[1], bgr + quadStart[3]), centre);
    __m256i evenPairs = load(quadPairs);
    __m256i oddPairs = load(quadPairs + 32);
    const __m256i weights = load(pairWeights);
    std::int16_t* const out[3] = {b + x, g + x, r + x};
    for (int c = 0; c < 3; ++c) {
      const __m256i neighbours =
          _mm256_or_si256(_mm256_shuffle_epi8(even, evenPairs), _mm256_shuffle_epi8(odd, oddPairs));
      store(out[c], _mm256_maddubs_epi16(weights, neighbours));
      evenPairs = _mm256_add_epi8(evenPairs, nextChannel);
      oddPairs = _mm256_add_epi8(oddPairs, nextChannel);
    }
  }
}

// One channel of 16 pixels across two rows of centred values: the signed
// multiply-add leaves the channel less 128 in the high word of each result. The
// low four words of each lane (the even columns, as blendColumns lays them out)
// go to the even words and the high four (the odd columns) to the odd words.
inline __m256i blendRows16(__m256i lo, __m256i hi, __m256i weights) {
  const __m256i first = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(lo, hi), weights), 16);
  const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(lo, hi), weights);
  return _mm256_blend_epi16(first, second, 0xAA);
}

// luma16 - 32768 of 16 pixels blended across rows, in order: the weights sum to
// 256, so the channels' 128s make up the 32768. The row pointers are its own copies, which
// the stores cannot change.
class RowBlend {
 public:
  RowBlend(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f)
      : lo_{lo[0], lo[1], lo[2]}, hi_{hi[0], hi[1], hi[2]}, weights_(_mm256_set1_epi32((256 - f) | f << 16)) {}

  __m256i lumaLess32768(int x) const {
    const __m256i b = blendRows16(load(lo_[0] + x), load(hi_[0] + x), weights_);
    const __m256i g = blendRows16(load(lo_[1] + x), load(hi_[1] + x), weights_);
    const __m256i r = blendRows16(load(lo_[2] + x), load(hi_[2] + x), weights_);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(b, _mm256_set1_epi16(kLumaWeightB)),
                                         _mm256_mullo_epi16(g, _mm256_set1_epi16(kLumaWeightG)));
    return _mm256_add_epi16(sum, _mm256_mullo_epi16(r, _mm256_set1_epi16(kLumaWeightR)));
  }

 private:
  const std::int16_t* lo_[3];
  const std::int16_t* hi_[3];
  __m256i weights_;
};

void blendRowsLuma(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                   std::uint16_t* luma) {
  const RowBlend blend(lo, hi, f);
  const __m256i centre = _mm256_set1_epi16(static_cast<short>(0x8000));
  for (int x = 0; x < n; x += 16) store(luma + x, _mm256_xor_si256(blend.lumaLess32768(x), centre));
}

// The test luma > limit on the centred luma, as mono1 has it.
void blendRowsMono1(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint16_t limit, std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m256i edge = _mm256_set1_epi16(static_cast<short>(limit ^ 0x8000));
  std::uint8_t* end = out + n / 8;
  for (int x = 0; x < n; x += 32) {
    const __m256i first = _mm256_cmpgt_epi16(blend.lumaLess32768(x), edge);
    const __m256i second = _mm256_cmpgt_epi16(blend.lumaLess32768(x + 16), edge);
    const __m256i mask = _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), kQuartersInOrder);
    const std::uint32_t bits = __builtin_bswap32(static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)));
    end -= 4;
    __builtin_memcpy(end, &bits, sizeof bits);
  }
}

void blendRowsGray4(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m256i centre = _mm256_set1_epi16(static_cast<short>(0x8000));
  std::uint8_t* end = out + n / 2;
  for (int x = 0; x < n; x += 64) {
    __m256i levels[4];
    for (int q = 0; q < 4; ++q) levels[q] = _mm256_srli_epi16(_mm256_xor_si256(blend.lumaLess32768(x + 16 * q), centre), 12);
    end -= 32;
    store(end, levelPairsBackwards(levels));
  }
}

// Forty-eight rows of the error diffusion side by side, one per 16-bit lane.
struct Avx2Lanes {
  using V = __m256i;
  static constexpr int kLanes = 16;
  // One vector's chain along its rows leaves the processor idle; three run side
  // by side, about what the sixteen registers hold.
  static constexpr int kVectors = 3;
  static V zero() { return _mm256_setzero_si256(); }
  static V set1(std::int16_t v) { return _mm256_set1_epi16(v); }
  static V load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(std::int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V widen(const std::uint8_t* p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
  static V loadBytes(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static V interleaveLowBytes(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  static V interleaveHighBytes(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  static void storeHalves(std::uint8_t* p, std::ptrdiff_t apart, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + apart), _mm256_extracti128_si256(v, 1));
  }
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V addSaturating(V a, V b) { return _mm256_adds_epi16(a, b); }
  static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V andBits(V a, V b) { return _mm256_and_si256(a, b); }
  static V greater(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  static V abs(V v) { return _mm256_abs_epi16(v); }
  static V mulHigh(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V signOf(V v, V s) { return _mm256_sign_epi16(v, s); }
  template <int n> static V shiftRightUnsigned(V v) { return _mm256_srli_epi16(v, n); }
  // Lined up per half: [top half of below, low half of v] against v.
  static V laneUp(V v, V below) { return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, below, 0x03), 14); }
};

void diffuseRows(const DiffusionRows& job) { diffusion_lanes::diffuseInLanes<Avx2Lanes>(job); }

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const PixelKernels kAvx2Kernels = {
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
    .diffusionRows = Avx2Lanes::kLanes * Avx2Lanes::kVectors,
    .diffuseRows = diffuseRows,
};
