#pragma once

#include <cstdint>

#include "platform/displays.h"

// A 32-bit mode of this size, as the tray's size commands ask for.
inline DisplayMode sized(std::uint32_t width, std::uint32_t height) {
  DisplayMode m;
  m.fields = DisplayMode::kBitsPerPel | DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  m.bitsPerPel = 32;
  m.pelsWidth = width;
  m.pelsHeight = height;
  return m;
}
