/*
 * Writes repeatable test pictures into the 1600 x 1200 BGR capture buffer. drawPicture first fills
 * the entire buffer with Mersenne-twister noise from a seed fixed per picture kind, then draws the
 * picture inside its PicturePlace. Every pixel write goes through at, which turns (x, row) into a
 * byte offset using firstRow and stride. drawText keeps drawing from the same generator, so the
 * text picture also repeats exactly from one run to the next.
 */
#include "test_pictures.h"

#include <cstring>
#include <random>

namespace {

constexpr std::size_t kCaptureBytes = 1600 * 1200 * 3;

std::uint8_t* at(std::uint8_t* capture, const PicturePlace& p, int x, int row) {
  return capture + ((static_cast<std::size_t>(p.firstRow) + row) * p.stride + x) * 3;
}

void put(std::uint8_t* px, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  px[0] = b;
  px[1] = g;
  px[2] = r;
}

// Dark strokes on a light page: lines of glyph-like boxes with gaps, plus a
// coloured title bar, the kind of picture a desktop shows most.
void drawText(std::uint8_t* capture, const PicturePlace& p, std::mt19937& rng) {
  for (int row = 0; row < p.height; ++row)
    for (int x = 0; x < p.width; ++x) put(at(capture, p, x, row), 245, 246, 240);
  // The title bar covers the top 24 rows. Rows count from the bottom, hence height - 1 - row.
  for (int row = 0; row < p.height && row < 24; ++row)
    for (int x = 0; x < p.width; ++x) put(at(capture, p, x, p.height - 1 - row), 180, 120, 40);
  std::uniform_int_distribution<int> ink(0, 90);
  // Text lines start 30 rows below the top, 18 rows apart and 12 tall. Glyph cells are 7 wide on a
  // 9-pixel pitch, and the loop bounds keep every cell wholly inside the picture.
  for (int line = 30; line + 12 < p.height; line += 18) {
    for (int x = 8; x + 7 < p.width; x += 9) {
      // About one cell in seven is left blank.
      if (rng() % 7 == 0) continue;  // word gap
      const std::uint32_t glyph = rng();
      for (int dy = 0; dy < 12; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
          // Each cell pixel uses bit (dy * 7 + dx) mod 32 of the glyph, so the 84 pixels of a cell
          // reuse its 32 bits.
          if (!(glyph >> ((dy * 7 + dx) % 32) & 1)) continue;
          const auto v = static_cast<std::uint8_t>(ink(rng));
          put(at(capture, p, x + dx, p.height - 1 - line - dy), v, v, v);
        }
    }
  }
}

void drawGradients(std::uint8_t* capture, const PicturePlace& p) {
  for (int row = 0; row < p.height; ++row)
    for (int x = 0; x < p.width; ++x) {
      // The divisor is guarded for one-pixel pictures. Blue rises left to right, red rises from
      // the bottom row upward, and green is their mean.
      const int across = 255 * x / (p.width > 1 ? p.width - 1 : 1);
      const int up = 255 * row / (p.height > 1 ? p.height - 1 : 1);
      put(at(capture, p, x, row), static_cast<std::uint8_t>(across), static_cast<std::uint8_t>((across + up) / 2),
          static_cast<std::uint8_t>(up));
    }
}

}  // namespace

std::string_view pictureName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Random: return "Random";
    case PictureKind::Text: return "Text";
    case PictureKind::Gradients: return "Gradients";
    case PictureKind::Uniform: return "Uniform";
  }
  // Reached only for a value outside the enum's four kinds.
  return "?";
}

void drawPicture(std::uint8_t* capture, const PicturePlace& place, PictureKind kind) {
  // The seed depends on the kind, so each kind gets its own noise.
  std::mt19937 rng(20240611u + static_cast<unsigned>(kind));
  // Writes 4 bytes at a time; 5,760,000 is a multiple of 4, so the last write ends exactly at the
  // buffer's end.
  for (std::size_t i = 0; i < kCaptureBytes; i += 4) {
    const std::uint32_t v = rng();
    std::memcpy(capture + i, &v, 4);
  }
  switch (kind) {
    case PictureKind::Random: break;
    case PictureKind::Text: drawText(capture, place, rng); break;
    case PictureKind::Gradients: drawGradients(capture, place); break;
    case PictureKind::Uniform:
      for (int row = 0; row < place.height; ++row)
        for (int x = 0; x < place.width; ++x) put(at(capture, place, x, row), 150, 160, 170);
      break;
  }
}

void fillPicture(std::uint8_t* capture, const PicturePlace& place, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  // Unlike drawPicture, blacks out everything outside the picture rather than leaving noise there.
  std::memset(capture, 0, kCaptureBytes);
  for (int row = 0; row < place.height; ++row)
    for (int x = 0; x < place.width; ++x) put(at(capture, place, x, row), b, g, r);
}

void setPixel(std::uint8_t* capture, const PicturePlace& place, int x, int row, std::uint8_t b, std::uint8_t g,
              std::uint8_t r) {
  put(at(capture, place, x, row), b, g, r);
}
