// AVX-512 line kernels, chosen only when the processor has AVX-512 F, BW and
// VBMI and the system keeps the ZMM registers. The scaling is done here with
// 512-bit vectors; everything else is the AVX2 set's (the diffusion's 48 rows
// need 16-bit lanes of 16, as 32 does not divide 1200).
#include <immintrin.h>

#include <cstdint>

#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

// Clang ignores the GCC pragma but takes the attribute on every function below.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

namespace {

inline __m512i load(const void* p) { return _mm512_loadu_si512(p); }
inline void store(void* p, __m512i v) { _mm512_storeu_si512(p, v); }

// Per span of 32 columns: one byte permute over the span's 128 source bytes
// (less 128) puts each column's two neighbours of one channel side by side, and
// one multiply-add by the byte weights gives the centred blend (the weights sum
// to 256). The permute indices step by a byte from blue to green to red.
void blendColumns(const std::uint8_t* bgr, const ColumnSamples& s, int n, std::int16_t* b, std::int16_t* g,
                  std::int16_t* r) {
  const __m512i nextChannel = _mm512_set1_epi8(1);
  const __m512i centre = _mm512_set1_epi8(static_cast<char>(0x80));
  for (int x = 0, span = 0; x < n; x += 32, ++span) {
    const std::uint8_t* source = bgr + s.spanStart[span];
    const __m512i low = _mm512_xor_si512(load(source), centre);
    const __m512i high = _mm512_xor_si512(load(source + 64), centre);
    __m512i pairs = load(s.spanPairs + 64 * span);
    const __m512i weights = load(s.pairWeights + x);
    std::int16_t* const out[3] = {b + x, g + x, r + x};
    for (int c = 0; c < 3; ++c) {
      store(out[c], _mm512_maddubs_epi16(weights, _mm512_permutex2var_epi8(low, pairs, high)));
      pairs = _mm512_add_epi8(pairs, nextChannel);
    }
  }
}

// One channel of 32 pixels across two rows of centred values: the signed
// multiply-add leaves the channel less 128 in the high word of each result. The
// low four words of each 128-bit lane (the even columns, as blendColumns lays
// them out) go to the even words, shifted down a word, and the high four (the
// odd columns) to the odd.
inline __m512i blendRows32(__m512i lo, __m512i hi, __m512i weights) {
  const __m512i first = _mm512_bsrli_epi128(_mm512_madd_epi16(_mm512_unpacklo_epi16(lo, hi), weights), 2);
  const __m512i second = _mm512_madd_epi16(_mm512_unpackhi_epi16(lo, hi), weights);
  return _mm512_mask_blend_epi16(0xAAAAAAAA, first, second);
}

// luma16 - 32768 of 32 pixels blended across rows, in order: the weights sum to
// 256, so the channels' 128s make up the 32768. The row pointers are its own
// copies, which the stores cannot change.
class RowBlend {
 public:
  RowBlend(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f)
      : lo_{lo[0], lo[1], lo[2]}, hi_{hi[0], hi[1], hi[2]}, weights_(_mm512_set1_epi32((256 - f) | f << 16)) {}

  __m512i lumaLess32768(int x) const {
    const __m512i b = blendRows32(load(lo_[0] + x), load(hi_[0] + x), weights_);
    const __m512i g = blendRows32(load(lo_[1] + x), load(hi_[1] + x), weights_);
    const __m512i r = blendRows32(load(lo_[2] + x), load(hi_[2] + x), weights_);
    const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(b, _mm512_set1_epi16(kLumaWeightB)),
                                         _mm512_mullo_epi16(g, _mm512_set1_epi16(kLumaWeightG)));
    return _mm512_add_epi16(sum, _mm512_mullo_epi16(r, _mm512_set1_epi16(kLumaWeightR)));
  }

 private:
  const std::int16_t* lo_[3];
  const std::int16_t* hi_[3];
  __m512i weights_;
};

void blendRowsLuma(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                   std::uint16_t* luma) {
  const RowBlend blend(lo, hi, f);
  const __m512i centre = _mm512_set1_epi16(static_cast<short>(0x8000));
  for (int x = 0; x < n; x += 32) store(luma + x, _mm512_xor_si512(blend.lumaLess32768(x), centre));
}

// The test luma > limit on the centred luma, as mono1 has it; the compare's
// mask has bit i for pixel i.
void blendRowsMono1(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint16_t limit, std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m512i edge = _mm512_set1_epi16(static_cast<short>(limit ^ 0x8000));
  std::uint8_t* end = out + n / 8;
  for (int x = 0; x < n; x += 32) {
    const std::uint32_t bits = __builtin_bswap32(_mm512_cmpgt_epi16_mask(blend.lumaLess32768(x), edge));
    end -= 4;
    __builtin_memcpy(end, &bits, sizeof bits);
  }
}

// Each 32-bit pair of levels becomes 16 * even level + odd level; one byte
// permute takes the low bytes of 32 of them, the last first.
void blendRowsGray4(const std::int16_t* const (&lo)[3], const std::int16_t* const (&hi)[3], int f, int n,
                    std::uint8_t* out) {
  const RowBlend blend(lo, hi, f);
  const __m512i centre = _mm512_set1_epi16(static_cast<short>(0x8000));
  const __m512i nibbles = _mm512_set1_epi32(0x00010010);
  const __m512i pairsBackwards = _mm512_set_epi8(  //
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
      0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60,                                      //
      64, 68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124);
  constexpr __mmask64 kLow32Bytes = 0xFFFFFFFF;
  std::uint8_t* end = out + n / 2;
  for (int x = 0; x < n; x += 64) {
    __m512i pairs[2];
    for (int h = 0; h < 2; ++h) {
      const __m512i levels = _mm512_srli_epi16(_mm512_xor_si512(blend.lumaLess32768(x + 32 * h), centre), 12);
      pairs[h] = _mm512_madd_epi16(levels, nibbles);
    }
    end -= 32;
    _mm512_mask_storeu_epi8(end, kLow32Bytes, _mm512_permutex2var_epi8(pairs[0], pairsBackwards, pairs[1]));
  }
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Made from the AVX2 set at its first use, so no order of static
// initialisation can hand out a set not yet made.
const PixelKernels& avx512Kernels() {
  static const PixelKernels set = [] {
    PixelKernels k = kAvx2Kernels;
    k.blendColumns = blendColumns;
    k.blendRowsLuma = blendRowsLuma;
    k.blendRowsMono1 = blendRowsMono1;
    k.blendRowsGray4 = blendRowsGray4;
    return k;
  }();
  return set;
}
