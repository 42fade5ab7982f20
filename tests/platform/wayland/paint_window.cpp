// A user's window for the end-to-end run: fullscreen on the focused output,
// white with black blocks of several sizes (so any fit or conversion shows
// them), held until the process is ended. Says "shown WIDTHxHEIGHT" once the
// compositor has shown it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "surface_painter.h"

int main() {
  SurfacePainter painter;
  if (!painter.ok()) {
    std::fprintf(stderr, "paint-window: no window could be made\n");
    return 1;
  }
  const int w = painter.width(), h = painter.height();
  painter.fill(0, 0, w, h, 0xFFFFFF);
  for (int i = 0; i < 6; ++i) {
    const int size = 20 + i * 20;
    painter.fill(w / 8 + i * w / 8, h / 4, size, size * 2, 0x000000);
  }
  painter.fill(w / 10, h * 3 / 4, w * 8 / 10, h / 20, 0x000000);
  std::printf("shown %dx%d\n", w, h);
  std::fflush(stdout);
  pause();
  return 0;
}
