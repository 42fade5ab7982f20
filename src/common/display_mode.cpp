/*
 * Lays a partial mode change over a base mode: each field group is copied only when its bit is set
 * in change.fields, and the base's fields gain the change's bits.
 */
#include "common/display_mode.h"

DisplayMode mergedMode(DisplayMode base, const DisplayMode& change) {
  const std::uint32_t f = change.fields;
  if (f & DisplayMode::kPosition) {
    base.positionX = change.positionX;
    base.positionY = change.positionY;
  }
  // A zero depth or frequency keeps the base's value even when its bit is set.
  if ((f & DisplayMode::kBitsPerPel) && change.bitsPerPel != 0) base.bitsPerPel = change.bitsPerPel;
  if (f & DisplayMode::kPelsWidth) base.pelsWidth = change.pelsWidth;
  if (f & DisplayMode::kPelsHeight) base.pelsHeight = change.pelsHeight;
  if (f & DisplayMode::kDisplayFlags) base.displayFlags = change.displayFlags;
  if ((f & DisplayMode::kDisplayFrequency) && change.displayFrequency != 0)
    base.displayFrequency = change.displayFrequency;
  base.fields |= f;
  return base;
}
