/*
 * Runs grim for one binary PPM of the session's output and unpacks each RGB byte triple into
 * 0x00RRGGBB, rows top-down. Any bad header, non-255 depth, short read or nonzero exit from grim
 * gives an empty ScreenShot.
 */
#include "screen_shot.h"

#include <cstdio>
#include <cstring>

ScreenShot grimShot() {
  ScreenShot shot;
  // PPM (P6, 8 bits a channel) keeps the reading simple.
  std::FILE* grim = popen("grim -t ppm -", "r");
  if (!grim) return shot;
  int maxValue = 0;
  // The fgetc consumes the single whitespace byte that ends the header, so fread starts at the
  // first pixel.
  if (std::fscanf(grim, "P6 %d %d %d", &shot.width, &shot.height, &maxValue) == 3 && maxValue == 255 &&
      std::fgetc(grim) != EOF && shot.width > 0 && shot.height > 0) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(shot.width) * shot.height * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), grim) == rgb.size()) {
      shot.pixels.resize(rgb.size() / 3);
      for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        shot.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
      }
    }
  }
  // pclose waits for grim, so its exit status is known here; a failed fscanf leaves pixels empty
  // and lands here too.
  if (pclose(grim) != 0 || shot.pixels.empty()) return {};
  return shot;
}
