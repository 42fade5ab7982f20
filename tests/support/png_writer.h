#pragma once

// PNG files in the layouts a decoder meets, written row by row so that a large
// picture costs no memory.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PngLayout {
  int width = 0;
  int height = 0;
  int bitDepth = 8;    // 1, 2, 4, 8 or 16
  int colorType = 2;   // a PNG_COLOR_TYPE_*; palettes hold a gray ramp of 2^bitDepth entries
  bool interlaced = false;
  double gamma = 0;    // written as a gAMA chunk when above 0
};

// Fills `samples` (width x channels, each 0 .. 2^bitDepth - 1; palette
// indices for a palette picture) for row `y`, counted from the top.
using PngRows = std::function<void(int y, std::vector<std::uint16_t>& samples)>;

bool writeTestPng(const std::string& path, const PngLayout& layout, const PngRows& rows);
