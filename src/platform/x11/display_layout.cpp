/*
 * Plain arithmetic on layout values. Rotation swaps the sides, missing panel sizes are appended to
 * what an output offers, neighbours shift with a resized output, a new display goes right of the
 * rightmost one, and scaling is built in 16.16 fixed point.
 */
#include "platform/x11/display_layout.h"

#include <algorithm>

namespace {

constexpr std::int64_t kFixedOne = 1 << 16;

}  // namespace

bool isPanelSize(LayoutSize size) {
  for (LayoutSize panel : kPanelSizes) {
    if (panel == size) return true;
  }
  return false;
}

LayoutSize desktopSize(LayoutSize mode, std::uint16_t rotation) {
  if (rotation & (kRotate90 | kRotate270)) return {mode.height, mode.width};
  return mode;
}

std::vector<OfferedSize> offeredSizes(const std::vector<OfferedSize>& modes, std::uint16_t rotation) {
  std::vector<OfferedSize> offered;
  for (const OfferedSize& m : modes) offered.push_back({desktopSize(m.size, rotation), m.hz});
  for (LayoutSize panel : kPanelSizes) {
    const bool listed = std::any_of(offered.begin(), offered.end(),
                                    [&](const OfferedSize& o) { return o.size == panel; });
    // For example, an 800x600 mode under kRotate90 is offered as 600x800, so only 800x600,
    // 1600x1200 and 1200x1600 are appended, at kMadeModeHz.
    if (!listed) offered.push_back({panel, kMadeModeHz});
  }
  return offered;
}

std::vector<LayoutRect> keepNeighbours(const std::vector<LayoutRect>& others, LayoutRect before,
                                       LayoutRect after) {
  std::vector<LayoutRect> moved = others;
  for (LayoutRect& r : moved) {
    // Only `before`'s edges are tested. With a right edge of 1920 before and 1600 after, a
    // rectangle at x=1920 moves to x=1600.
    if (r.x >= before.right()) r.x += after.right() - before.right();
    if (r.y >= before.bottom()) r.y += after.bottom() - before.bottom();
  }
  return moved;
}

LayoutRect rightOfRightmost(const std::vector<LayoutRect>& outputs, LayoutSize size) {
  LayoutRect place{0, 0, size.width, size.height};
  bool found = false;
  for (const LayoutRect& r : outputs) {
    // The first rectangle is always taken; a later one wins by a larger right edge, or by an equal
    // right edge with a smaller y.
    if (!found || r.right() > place.x || (r.right() == place.x && r.y < place.y)) {
      place.x = r.right();
      place.y = r.y;
      found = true;
    }
  }
  return place;
}

std::array<std::int32_t, 9> scalingTransform(LayoutSize mode, std::uint16_t rotation,
                                             LayoutSize desktop) {
  const LayoutSize shown = desktopSize(mode, rotation);
  std::array<std::int32_t, 9> m = identityTransform();
  if (shown.width <= 0 || shown.height <= 0) return m;
  // Integer division rounds down: a desktop width of 800 over a shown width of 1920 gives
  // 800*65536/1920 = 27306.
  m[0] = static_cast<std::int32_t>(desktop.width * kFixedOne / shown.width);
  m[4] = static_cast<std::int32_t>(desktop.height * kFixedOne / shown.height);
  return m;
}

std::array<std::int32_t, 9> identityTransform() {
  return {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne};
}
