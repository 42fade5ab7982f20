#pragma once

// What grim sees of the session's output: its pixels as 0x00RRGGBB, rows
// top-down; empty when grim failed.

#include <cstdint>
#include <vector>

struct ScreenShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

ScreenShot grimShot();
