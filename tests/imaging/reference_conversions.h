#pragma once

#include <cstdint>
#include <string_view>

// A plain, slow model of the fourteen conversions written straight from their
// formulas, sharing no code with the product: one pixel at a time, no kernels.
struct ReferenceInput {
  const std::uint8_t* capture;   // the capture buffer as the conversion sees it
  const std::uint8_t* thresholds; // the six threshold bytes
  int screenWidth;               // W x H of a Resize conversion's picture
  int screenHeight;
};

// Writes what conversion `name` (without "OV_Conv_") produces into `frame`,
// leaving the bytes it does not produce alone.
void referenceConvert(std::string_view name, const ReferenceInput& in, std::uint8_t* frame);
