/*
 * Turns a tile of 8 byte rows into n columns of 8 bytes, with byte k of each output taken from
 * tile row k. SSE2 turns 16 columns at a time: bytes, then 16-bit pairs, then 32-bit quads of rows
 * are interleaved. The portable kernel turns the rest.
 */
#include "imaging/transpose_sse2.h"

#include <emmintrin.h>

#include "imaging/pixel_kernels.h"

namespace {

inline __m128i load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The low 8 bytes are one turned column, written at dst. The high 8 are the next column, written
// one stride further.
inline void storeColumns(__m128i twoColumns, std::uint8_t* dst, int dstStride) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), twoColumns);
  _mm_storeh_pd(reinterpret_cast<double*>(dst + dstStride), _mm_castsi128_pd(twoColumns));
}

}  // namespace

// 16 columns at a time: three rounds of interleaving turn 8 rows of 16 bytes
// into 16 columns of 8 bytes.
void transpose8Sse2(const std::uint8_t* tile, int tileStride, int n, std::uint8_t* dst, int dstStride) {
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i r[8];
    for (int k = 0; k < 8; ++k) r[k] = load16(tile + k * tileStride + x);
    __m128i a[8];
    for (int k = 0; k < 4; ++k) {
      // After this step a[0] holds rows 0 and 1 of columns 0-7, byte by byte alternating, and a[1]
      // holds the same rows for columns 8-15.
      a[2 * k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
      a[2 * k + 1] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
    }
    // b[q] (q < 4): rows 0-3 of columns 4q .. 4q + 3; b[4 + q]: rows 4-7.
    __m128i b[8];
    for (int half = 0; half < 2; ++half) {
      const __m128i* h = a + 4 * half;
      b[4 * half + 0] = _mm_unpacklo_epi16(h[0], h[2]);
      b[4 * half + 1] = _mm_unpackhi_epi16(h[0], h[2]);
      b[4 * half + 2] = _mm_unpacklo_epi16(h[1], h[3]);
      b[4 * half + 3] = _mm_unpackhi_epi16(h[1], h[3]);
    }
    std::uint8_t* out = dst + x * dstStride;
    for (int q = 0; q < 4; ++q) {
      // Joining rows 0-3 of b[q] with rows 4-7 of b[4 + q] gives columns 4q and 4q + 1 as full
      // 8-byte columns. The high unpack gives 4q + 2 and 4q + 3.
      storeColumns(_mm_unpacklo_epi32(b[q], b[4 + q]), out + 4 * q * dstStride, dstStride);
      storeColumns(_mm_unpackhi_epi32(b[q], b[4 + q]), out + (4 * q + 2) * dstStride, dstStride);
    }
  }
  // The last n % 16 columns, possibly none.
  kPortableKernels.transpose8(tile + x, tileStride, n - x, dst + x * dstStride, dstStride);
}
