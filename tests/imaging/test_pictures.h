#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

// Deterministic test pictures, written into a capture buffer in its layout
// (blue, green, red; rows bottom-up). The picture is `width` x `height` pixels
// with rows `stride` pixels apart, starting at buffer row `firstRow`.
struct PicturePlace {
  int width;
  int height;
  int stride;
  int firstRow;
};

// The picture of size w x h that a conversion of that source size reads.
constexpr PicturePlace plainPicture(int w, int h) { return {w, h, w, 0}; }
// The stretch capture: a W x H screen in the top-left of a 1600 x 1200 buffer.
constexpr PicturePlace stretchPicture(int w, int h) { return {w, h, 1600, 1200 - h}; }

enum class PictureKind { Random, Text, Gradients, Uniform };

std::string_view pictureName(PictureKind kind);

inline void PrintTo(PictureKind kind, std::ostream* os) { *os << pictureName(kind); }

// Fills the whole 1600 x 1200 x 3 buffer with noise first (what lies outside the
// picture must not matter), then draws the picture.
void drawPicture(std::uint8_t* capture, const PicturePlace& place, PictureKind kind);

// Every pixel of the picture set to one colour; the rest of the buffer black.
void fillPicture(std::uint8_t* capture, const PicturePlace& place, std::uint8_t b, std::uint8_t g, std::uint8_t r);

// One pixel of the picture, (x, row) with row 0 at the bottom.
void setPixel(std::uint8_t* capture, const PicturePlace& place, int x, int row, std::uint8_t b, std::uint8_t g,
              std::uint8_t r);
