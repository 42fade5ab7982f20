/*
 * Walks the platform's display devices from index 0 until enumeration stops, returning at the
 * first device a predicate accepts; the primary lookup tests the primary flag, the mirror lookup
 * the description.
 */
#include "displaycfg/display_devices.h"

#include <cstdint>

#include "platform/platform.h"

namespace {

template <typename Match>
bool findDisplay(DisplayDevice& out, Match match) {
  DisplaySettings& displays = *platform().displays;
  for (std::uint32_t i = 0; displays.enumDevice(i, out); ++i) {
    if (match(out)) return true;
  }
  return false;
}

}  // namespace

bool FindPrimaryDisplay(DisplayDevice& out) {
  return findDisplay(out, [](const DisplayDevice& d) { return d.primary; });
}

bool FindMirrorDisplay(DisplayDevice& out) {
  return findDisplay(out, IsMirrorDisplay);
}
