#pragma once

#include <cstddef>

// The panel's two packed frame formats and their cut into upload bands.
// 1-bit: 1 = white; 4-bit: 0 = black .. 15 = white. In both, the last byte of a
// row holds the left-most columns.
namespace frame {

inline constexpr int kColumns = 1600;
inline constexpr int kRows = 1200;

inline constexpr int kRowBytes1bpp = kColumns / 8;
inline constexpr int kRowBytes4bpp = kColumns / 2;
static_assert(kRowBytes1bpp == 200 && kRowBytes4bpp == 800);

inline constexpr std::size_t kFrameBytes1bpp = std::size_t{kRowBytes1bpp} * kRows;
inline constexpr std::size_t kFrameBytes4bpp = std::size_t{kRowBytes4bpp} * kRows;
static_assert(kFrameBytes1bpp == 240000 && kFrameBytes4bpp == 960000);

inline constexpr int kBandRows = 300;
inline constexpr int kBands = kRows / kBandRows;
inline constexpr std::size_t kBandBytes1bpp = std::size_t{kBandRows} * kRowBytes1bpp;
inline constexpr std::size_t kBandBytes4bpp = std::size_t{kBandRows} * kRowBytes4bpp;
static_assert(kBands == 4 && kBandBytes1bpp == 60000 && kBandBytes4bpp == 240000);

}  // namespace frame
