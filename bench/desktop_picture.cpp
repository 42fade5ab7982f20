/*
 * Paints a fixed test picture into a 24-bit bottom-up buffer. The layers go down in order:
 * background bands (title bar, page, gradient), then pseudo-random text, then rules, then a
 * diagonal, each overwriting the one before.
 */
#include "desktop_picture.h"

#include <cstddef>
#include <random>

void drawDesktopPicture(std::uint8_t* capture, int width, int height, int stride, int firstRow) {
  // The constant seed gives the same text pattern on every call.
  std::mt19937 rng(7);
  const auto px = [&](int x, int top) {
    // Converts a top-down row into a bottom-up buffer row; with firstRow 0 and height 768, top 0
    // lands in row 767. Each pixel takes 3 bytes.
    return capture + ((static_cast<std::size_t>(firstRow) + height - 1 - top) * stride + x) * 3;
  };
  const auto put = [&](int x, int top, int b, int g, int r) {
    std::uint8_t* p = px(x, top);
    p[0] = static_cast<std::uint8_t>(b);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(r);
  };
  for (int top = 0; top < height; ++top)
    for (int x = 0; x < width; ++x) {
      if (top < 28) put(x, top, 200, 120, 40);                       // title bar
      else if (x > width * 2 / 3) put(x, top, 255 * top / height, 128, 255 * x / width);  // gradient panel
      else put(x, top, 250, 248, 244);                                // page
    }
  // Text lines start every 20 rows from row 40, as long as a 13-row glyph still fits.
  for (int line = 40; line + 14 < height; line += 20) {
    for (int x = 12; x + 8 < width * 2 / 3; x += 9) {
      if (rng() % 6 == 0) continue;  // word gap
      const std::uint32_t glyph = rng();
      for (int dy = 0; dy < 13; ++dy)
        for (int dx = 0; dx < 7; ++dx)
          if (glyph >> ((dy * 7 + dx) % 32) & 1) put(x + dx, line + dy, 30, 30, 30);
    }
    // Lines at multiples of 200 also get a grey rule 3 rows above them.
    if (line % 200 == 0)
      for (int x = 0; x < width * 2 / 3; ++x) put(x, line - 3, 120, 120, 120);  // rule
  }
  // The diagonal stops at the smaller of width and height.
  for (int d = 0; d < width && d < height; ++d) put(d, d, 0, 0, 200);         // diagonal stroke
}
