/*
 * Draws the simulated displays pixel by pixel in packed 0xRRGGBB colours. paint takes the desktop
 * lock, finds the primary and mirror devices and gives each a callback that uses primaryPixel or
 * extensionPixel according to the device's primary flag.
 */
#include "simworld/demo_desktop.h"

namespace {

constexpr std::uint32_t rgb(int r, int g, int b) {
  return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}
constexpr std::uint32_t gray(int v) { return rgb(v, v, v); }

constexpr int kTaskbar = 28;
constexpr int kTitleBar = 26;
constexpr int kLine = 18;

// The editor's text: line n is a dark bar of a length that looks like prose.
bool textAt(int x, int y, int left, int top, int typed) {
  if (y < top) return false;
  const int line = (y - top) / kLine;
  if (line >= typed || (y - top) % kLine >= 9) return false;
  const int length = 60 + (line * 97) % 260;
  return x >= left + 16 && x < left + 16 + length;
}

std::uint32_t primaryPixel(int x, int y, int w, int h, int typed) {
  if (y < kTaskbar) return rgb(40, 60, 110);
  const int left = w / 10, top = h / 8, right = w * 13 / 20, bottom = h * 4 / 5;
  if (x >= left && x < right && y >= top && y < bottom) {
    if (y < top + kTitleBar) return gray(30);
    const int capacity = (bottom - top - kTitleBar - 12) / kLine;
    // Past capacity the count alternates with each line typed: with room for 30 lines, 31 typed
    // shows 29 and 32 shows 30, which reads as scrolling.
    const int shown = typed <= capacity ? typed : capacity - (typed % 2);  // scrolls
    return textAt(x, y, left, top + kTitleBar + 12, shown) ? gray(0) : gray(250);
  }
  const int pl = w * 7 / 10, pr = w * 19 / 20, pt = h / 5, pb = h * 9 / 10;
  // The photo is a vertical gradient from 255 at its top to near 0 at its bottom.
  if (x >= pl && x < pr && y >= pt && y < pb) return gray(255 - (y - pt) * 255 / (pb - pt));
  return rgb(70, 130, 180);
}

std::uint32_t extensionPixel(int x, int y, int w, int h, int typed) {
  const int margin = w / 12;
  if (x < margin || x >= w - margin) return gray(90);
  if (y >= h / 12 && y < h / 12 + 30 && x < w / 2) return gray(0);  // headline
  // The figure, a 160-pixel checkerboard of 20-pixel squares, moves 23 pixels right for each typed
  // line and wraps within half the width.
  const int fx = margin + 40 + (typed * 23) % (w / 2), fy = h / 3;
  if (x >= fx && x < fx + 160 && y >= fy && y < fy + 160) {
    return ((x - fx) / 20 + (y - fy) / 20) % 2 ? gray(0) : gray(200);
  }
  const int row = (y - h * 2 / 3) / 16;
  if (y >= h * 2 / 3 && (y - h * 2 / 3) % 16 < 7 && x < margin + 80 + (row * 131) % (w / 2)) {
    return gray(40);
  }
  return gray(255);
}

}  // namespace

void DemoDesktop::paint(int typed) {
  std::lock_guard g(lock_);
  for (const char* name : {SimDisplays::kPrimaryName, SimDisplays::kMirrorName}) {
    SimDisplays::Device* d = displays_.find(name);
    if (!d) continue;
    const int w = d->picture.width, h = d->picture.height;
    const bool primary = d->primary;
    displays_.paint(name, [&](int x, int y) {
      return primary ? primaryPixel(x, y, w, h, typed) : extensionPixel(x, y, w, h, typed);
    });
  }
}
