#pragma once

#include <cstdint>
#include <span>

// Places a bottom-up 24-bit screen picture of sW x sH in the middle of a white
// pW x pH picture (sW <= pW, sH <= pH). With an odd margin the extra white
// column is at the right and the extra row at the top. When both margins are
// at least 4 pixels, a 2-pixel black outline runs 4 pixels out from the screen.
void centreOnWhite(std::span<std::uint8_t> picture, int pW, int pH,
                   std::span<const std::uint8_t> screen, int sW, int sH);

// Copies `lines` memory rows from `firstLine` of the bottom-up sW x sH screen
// picture to their place in the centred pW x pH picture, leaving the white
// and the outline around them as they are.
void placeCentredRows(std::span<std::uint8_t> picture, int pW, int pH,
                      std::span<const std::uint8_t> screen, int sW, int sH, int firstLine, int lines);
