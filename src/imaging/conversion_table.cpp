/*
 * Lists the fourteen panel conversions, each with its name, entry point, source size and output
 * frame format, and looks an entry up by name.
 */
#include "imaging/conversion_table.h"

#include <algorithm>
#include <array>

#include "imaging/conversions.h"

namespace {

constexpr auto kMono1 = FrameFormat::Mono1;
constexpr auto kGray4 = FrameFormat::Gray4;

// Landscape entries come first, then the portrait (_H) ones with width and height swapped, then
// A5_L, then the three Resize entries whose 0 x 0 size anySourceSize reports as taking any size.
constexpr std::array<ConversionInfo, 14> kConversions = {{
    {"A16_L", OV_Conv_A16_L, 1600, 1200, kGray4},
    {"A2_L", OV_Conv_A2_L, 1600, 1200, kMono1},
    {"A5_S", OV_Conv_A5_S, 800, 600, kMono1},
    {"A2_S", OV_Conv_A2_S, 800, 600, kMono1},
    {"A16_S", OV_Conv_A16_S, 800, 600, kGray4},
    {"A16_L_H", OV_Conv_A16_L_H, 1200, 1600, kGray4},
    {"A2_L_H", OV_Conv_A2_L_H, 1200, 1600, kMono1},
    {"A5_S_H", OV_Conv_A5_S_H, 600, 800, kMono1},
    {"A2_S_H", OV_Conv_A2_S_H, 600, 800, kMono1},
    {"A16_S_H", OV_Conv_A16_S_H, 600, 800, kGray4},
    {"A5_L", OV_Conv_A5_L, 1600, 1200, kMono1},
    {"A2_Resize", OV_Conv_A2_Resize, 0, 0, kMono1},
    {"A5_Resize", OV_Conv_A5_Resize, 0, 0, kMono1},
    {"A16_Resize", OV_Conv_A16_Resize, 0, 0, kGray4},
}};

}  // namespace

std::span<const ConversionInfo> conversionTable() { return kConversions; }

const ConversionInfo* findConversion(std::string_view name) {
  // A linear search on whole names. A name with the "OV_Conv_" prefix matches no entry and gives
  // nullptr, like any other name not in the table.
  const auto it = std::find_if(kConversions.begin(), kConversions.end(),
                               [name](const ConversionInfo& c) { return c.name == name; });
  return it == kConversions.end() ? nullptr : &*it;
}
