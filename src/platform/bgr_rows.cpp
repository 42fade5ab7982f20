/*
 * Converts rows of 32-bit 0x00RRGGBB pixels to packed 3-byte blue, green, red. pixelsToBgrLine
 * runs the SSSE3 loop over whole blocks of sixteen pixels when the processor has it, then hands
 * the rest to the portable loop, which writes the same bytes.
 */
#include "platform/bgr_rows.h"

#include <immintrin.h>

namespace {

// Four pixels to 12 bytes at the bottom of the register, zeros above.
__attribute__((target("ssse3"))) inline __m128i group(const std::uint32_t* p) {
  // Keeps bytes 0, 1 and 2 of each little-endian pixel and skips byte 3; the -1 entries make the
  // shuffle write zeros in the top four bytes.
  const __m128i dropTop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), dropTop);
}

// Sixteen pixels to 48 bytes at a time, the four 12-byte groups end to end;
// returns the pixels done.
__attribute__((target("ssse3"))) int pixelsToBgrSsse3(const std::uint32_t* src, int count,
                                                      std::uint8_t* dst) {
  int x = 0;
  for (; x + 16 <= count; x += 16, src += 16, dst += 48) {
    const __m128i g0 = group(src), g1 = group(src + 4), g2 = group(src + 8), g3 = group(src + 12);
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    // The first 16 bytes are g0's 12 bytes and g1's first 4; the next store takes g1's last 8 and
    // g2's first 8; the last takes g2's last 4 and g3's 12.
    _mm_storeu_si128(out, _mm_or_si128(g0, _mm_slli_si128(g1, 12)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(g1, 4), _mm_slli_si128(g2, 8)));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(g2, 8), _mm_slli_si128(g3, 4)));
  }
  return x;
}

bool haveSsse3() {
  // The static is set once, on the first call; the CPU data is initialised before it is queried.
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return have;
}

}  // namespace

void pixelsToBgrLinePortable(const std::uint32_t* src, int count, std::uint8_t* dst) {
  for (int x = 0; x < count; ++x, dst += 3) {
    dst[0] = static_cast<std::uint8_t>(src[x]);
    dst[1] = static_cast<std::uint8_t>(src[x] >> 8);
    dst[2] = static_cast<std::uint8_t>(src[x] >> 16);
  }
}

void pixelsToBgrLine(const std::uint32_t* src, int count, std::uint8_t* dst) {
  // Example: 21 pixels give done = 16 by SSSE3 and 5 left for the portable loop at src + 16 and
  // dst + 48; without SSSE3 done is 0.
  const int done = haveSsse3() ? pixelsToBgrSsse3(src, count, dst) : 0;
  pixelsToBgrLinePortable(src + done, count - done, dst + 3 * done);
}
