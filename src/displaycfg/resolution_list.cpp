#include <algorithm>

#include "displaycfg/display_devices.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

// Sizes the 1600 x 1200 panel can hold in a force mode and that are not
// panel sizes themselves.
bool listable(const DisplayMode& m) {
  const std::uint32_t w = m.pelsWidth;
  const std::uint32_t h = m.pelsHeight;
  return w > 800 && w <= 1600 && h > 600 && h <= 1200 && !(w == 1600 && h == 1200);
}

// Calls `visit` for each mode of the primary display, in the platform's order,
// until it returns true; returns whether it did.
template <typename Visit>
bool visitPrimaryModes(Visit visit) {
  DisplayDevice primary;
  if (!FindPrimaryDisplay(primary)) return false;
  DisplaySettings& displays = *platform().displays;
  DisplayMode mode;
  for (std::uint32_t i = 0; displays.enumMode(primary.name, i, mode); ++i) {
    if (visit(mode)) return true;
  }
  return false;
}

}  // namespace

int OV_GetMainScreenResList(std::span<Resolution, kMaxResolutions> list) {
  int count = 0;
  visitPrimaryModes([&](const DisplayMode& m) {
    const Resolution r{m.pelsWidth, m.pelsHeight};
    if (!listable(m) || std::find(list.begin(), list.begin() + count, r) != list.begin() + count)
      return false;
    list[count++] = r;
    if (count < kMaxResolutions) return false;
    LogInfo("****** warning: already get the max resolution(%d) from main.\n", kMaxResolutions);
    return true;
  });
  return count;
}

ResultCode OV_CheckMainScreenRes(int w, int h) {
  const bool offered = visitPrimaryModes([&](const DisplayMode& m) {
    return static_cast<int>(m.pelsWidth) == w && static_cast<int>(m.pelsHeight) == h;
  });
  return offered ? kOk : kErrModeUnavailable;
}
