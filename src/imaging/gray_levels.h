#pragma once

#include <cstdint>

// Gray of one BGR pixel: S = 112 B + 604 G + 308 R (weights sum to 1024). The
// weights share a factor 4, so the kernels carry luma16 = S / 4 = 28 B + 151 G + 77 R,
// which fits 16 bits (at most 65280). From it:
//   g = S >> 10 = luma16 >> 8, the 16-level value S >> 14 = luma16 >> 12, and
//   the strict test S > 1024 t holds exactly when luma16 > 256 t.
inline constexpr std::uint16_t kLumaWeightB = 28;
inline constexpr std::uint16_t kLumaWeightG = 151;
inline constexpr std::uint16_t kLumaWeightR = 77;

constexpr std::uint16_t luma16(const std::uint8_t* bgr) {
  return static_cast<std::uint16_t>(kLumaWeightB * bgr[0] + kLumaWeightG * bgr[1] + kLumaWeightR * bgr[2]);
}

constexpr std::uint8_t gray8(std::uint16_t luma) { return static_cast<std::uint8_t>(luma >> 8); }
constexpr std::uint8_t level16(std::uint16_t luma) { return static_cast<std::uint8_t>(luma >> 12); }

// luma16 above which a pixel is white under the strict test S > 1024 t.
constexpr std::uint16_t strictLumaLimit(std::uint8_t t) { return static_cast<std::uint16_t>(t << 8); }

// The thresholds a conversion uses, read once at the start of the call.
struct GrayThresholds {
  std::uint8_t a5[4];      // white, light-gray, dark-gray and black points, tested in this order
  std::uint8_t blackWhite; // A2 and error diffusion
};

GrayThresholds readGrayThresholds();

// The four A5 points all equal to t: level 4 when g >= t, else level 0, which draws
// exactly the doubled black/white picture.
constexpr GrayThresholds blackWhiteAsA5(const GrayThresholds& t) {
  return {{t.blackWhite, t.blackWhite, t.blackWhite, t.blackWhite}, t.blackWhite};
}

// A5 2 x 2 pattern as four bits: bit 0 row a even column, bit 1 row a odd column,
// bit 2 row b even column, bit 3 row b odd column (1 = white). Row a is the lower
// frame row number. Levels 4..0 light 4, 3, 2, 1, 0 of the four panel pixels.
inline constexpr std::uint8_t kA5Pattern[5] = {0x0, 0x8, 0x9, 0xE, 0xF};

// The first test that holds decides, so thresholds out of order still give a level.
constexpr int a5Level(std::uint8_t g, const std::uint8_t (&t)[4]) {
  if (g >= t[0]) return 4;
  if (g >= t[1]) return 3;
  if (g >= t[2]) return 2;
  if (g >= t[3]) return 1;
  return 0;
}

constexpr std::uint8_t a5Pattern(std::uint8_t g, const std::uint8_t (&t)[4]) { return kA5Pattern[a5Level(g, t)]; }
constexpr std::uint8_t patternRowA(std::uint8_t pattern) { return pattern & 3; }
constexpr std::uint8_t patternRowB(std::uint8_t pattern) { return pattern >> 2; }
