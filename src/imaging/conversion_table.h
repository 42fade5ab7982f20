#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "imaging/frame_format.h"

enum class FrameFormat { Mono1, Gray4 };

constexpr std::size_t frameBytes(FrameFormat f) {
  return f == FrameFormat::Mono1 ? frame::kFrameBytes1bpp : frame::kFrameBytes4bpp;
}

struct ConversionInfo {
  std::string_view name;  // the conversion's name without "OV_Conv_", e.g. "A5_S"
  void (*convert)();
  int sourceWidth;        // 0 x 0: any size up to 1600 x 1200 (the stretch fit)
  int sourceHeight;
  FrameFormat format;

  constexpr bool anySourceSize() const { return sourceWidth == 0; }
};

// All fourteen conversions.
std::span<const ConversionInfo> conversionTable();

// The entry named `name`, or nullptr.
const ConversionInfo* findConversion(std::string_view name);
