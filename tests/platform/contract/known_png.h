#pragma once

// The pixels of the known PNG files beside this header (make_known_pngs.py
// writes them): the same picture in three encodings that every image decoder
// must decode alike.

#include <array>
#include <cstdint>

namespace knownpng {

inline constexpr int kWidth = 37;
inline constexpr int kHeight = 23;
inline constexpr std::array<const char*, 3> kFiles = {"known-rgb.png", "known-gray.png",
                                                      "known-palette.png"};

struct Rgb {
  std::uint8_t r, g, b;
};

inline Rgb rgb(int x, int y) {
  return {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 11),
          static_cast<std::uint8_t>(x * 3 + y * 5)};
}

// Pixel (x, y) from the top-left of each file.
inline Rgb expected(const char* file, int x, int y) {
  const Rgb c = rgb(x, y);
  if (file == kFiles[1]) return {c.r, c.r, c.r};
  if (file == kFiles[2]) return rgb((x + y) % 37, (x + y) % 37);
  return c;
}

}  // namespace knownpng
