#pragma once

// A panel frame rendered as a person sees the landscape panel: 1600 x 1200
// 8-bit gray, top row first. Frame row 0 is the picture's bottom row, and the
// last byte of a frame row holds its left-most pixels.

#include <cstdint>
#include <vector>

namespace panelview {

inline constexpr int kWidth = 1600;
inline constexpr int kHeight = 1200;

enum class FrameFormat { Mono1, Gray4 };

// 1-bit: 1 = white, bit X mod 8 of byte 199 - X / 8. 4-bit: 0 = black,
// even X in the high nibble of byte 799 - X / 2.
std::vector<std::uint8_t> renderFrame(const std::uint8_t* frame, FrameFormat format);

}  // namespace panelview
