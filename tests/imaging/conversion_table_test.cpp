/*
 * Checks the conversion registry: looking up each name must return the function, source size and
 * frame format listed here, and the registry must hold exactly these entries. Lookup matches whole
 * names only, and each frame format has the panel's byte size.
 */
#include <gtest/gtest.h>

#include "imaging/conversion_table.h"
#include "imaging/conversions.h"

namespace {

// Expected registry row; a width and height of 0 mark a conversion that accepts any source size.
struct Entry {
  const char* name;
  void (*convert)();
  int width, height;
  FrameFormat format;
};

// What a tool looking a conversion up by name must get back.
const Entry kEntries[] = {
    {"A16_L", OV_Conv_A16_L, 1600, 1200, FrameFormat::Gray4},
    {"A2_L", OV_Conv_A2_L, 1600, 1200, FrameFormat::Mono1},
    {"A5_S", OV_Conv_A5_S, 800, 600, FrameFormat::Mono1},
    {"A2_S", OV_Conv_A2_S, 800, 600, FrameFormat::Mono1},
    {"A16_S", OV_Conv_A16_S, 800, 600, FrameFormat::Gray4},
    {"A16_L_H", OV_Conv_A16_L_H, 1200, 1600, FrameFormat::Gray4},
    {"A2_L_H", OV_Conv_A2_L_H, 1200, 1600, FrameFormat::Mono1},
    {"A5_S_H", OV_Conv_A5_S_H, 600, 800, FrameFormat::Mono1},
    {"A2_S_H", OV_Conv_A2_S_H, 600, 800, FrameFormat::Mono1},
    {"A16_S_H", OV_Conv_A16_S_H, 600, 800, FrameFormat::Gray4},
    {"A5_L", OV_Conv_A5_L, 1600, 1200, FrameFormat::Mono1},
    {"A2_Resize", OV_Conv_A2_Resize, 0, 0, FrameFormat::Mono1},
    {"A5_Resize", OV_Conv_A5_Resize, 0, 0, FrameFormat::Mono1},
    {"A16_Resize", OV_Conv_A16_Resize, 0, 0, FrameFormat::Gray4},
};

TEST(ConversionTable, NamesMapToTheirFunctionSizeAndFormat) {
  EXPECT_EQ(conversionTable().size(), std::size(kEntries));
  for (const Entry& e : kEntries) {
    const ConversionInfo* c = findConversion(e.name);
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(c->convert, e.convert) << e.name;
    EXPECT_EQ(c->sourceWidth, e.width) << e.name;
    EXPECT_EQ(c->sourceHeight, e.height) << e.name;
    EXPECT_EQ(c->anySourceSize(), e.width == 0) << e.name;
    EXPECT_EQ(c->format, e.format) << e.name;
  }
}

TEST(ConversionTable, UnknownAndPrefixedNamesAreNotFound) {
  // Neither a name's prefix nor the function's own identifier counts as a name, and an empty name
  // finds nothing.
  EXPECT_EQ(findConversion("A5"), nullptr);
  EXPECT_EQ(findConversion("OV_Conv_A5_S"), nullptr);
  EXPECT_EQ(findConversion(""), nullptr);
}

TEST(ConversionTable, FrameFormatsHaveThePanelSizes) {
  // For 1600 x 1200 pixels: 240000 bytes at one bit each, 960000 at four bits each.
  EXPECT_EQ(frameBytes(FrameFormat::Mono1), 240000u);
  EXPECT_EQ(frameBytes(FrameFormat::Gray4), 960000u);
}

}  // namespace
