/*
 * Checks how the driver keeps the colour registers and its default palette. An 8-bit mode gets an
 * indexed 256-entry palette, loaded whole through IOCTL_VIDEO_SET_COLOR_REGISTERS; other depths
 * get a bitfield palette and no loads. DrvSetPalette copies the engine's colours into the
 * registers, shifted down for a narrower DAC. It fails on short palettes, too many entries or a
 * miniport error. Register values are read back from the simulated miniport's colorRegisters.
 */
#include <vector>

#include "display_fixture.h"

namespace {

using PaletteTest = DisplayTest;

struct Rgb {
  BYTE red, green, blue;
};

// Reads the red, green and blue a miniport register holds, leaving out its fourth byte.
Rgb registerAt(const sim::Miniport& m, int i) {
  const VIDEO_CLUTDATA& c = m.colorRegisters[i];
  return {c.Red, c.Green, c.Blue};
}

bool operator==(const Rgb& a, const Rgb& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Lets gtest print an Rgb as a triple in failure messages.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

TEST_F(PaletteTest, EightBitModesLoadTheDefaultPaletteIntoTheRegisters) {
  ASSERT_TRUE(enable(8));
  const auto loads = miniport.requestsFor(IOCTL_VIDEO_SET_COLOR_REGISTERS);
  ASSERT_EQ(loads.size(), 1u);
  // 1032 bytes: a 4-byte header with the 16-bit NumEntries and FirstEntry read below, then 256
  // entries of 4 bytes each.
  EXPECT_EQ(loads[0]->input.size(), 1032u);
  EXPECT_EQ(loads[0]->input[0] | loads[0]->input[1] << 8, 256);  // NumEntries
  EXPECT_EQ(loads[0]->input[2] | loads[0]->input[3] << 8, 0);    // FirstEntry

  EXPECT_EQ(registerAt(miniport, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(registerAt(miniport, 8), (Rgb{192, 220, 192}));
  EXPECT_EQ(registerAt(miniport, 9), (Rgb{166, 202, 240}));
  // After the 8-bit cube come registers 245 onward, where the last values are fixed greys and
  // white.
  EXPECT_EQ(registerAt(miniport, 10), (Rgb{64, 32, 0})) << "the cube: 10 = 2 + 1 x 8";
  EXPECT_EQ(registerAt(miniport, 100), (Rgb{128, 128, 64})) << "100 = 4 + 4 x 8 + 1 x 64";
  EXPECT_EQ(registerAt(miniport, 245), (Rgb{160, 192, 192}));
  EXPECT_EQ(registerAt(miniport, 246), (Rgb{255, 251, 240}));
  EXPECT_EQ(registerAt(miniport, 248), (Rgb{128, 128, 128}));
  EXPECT_EQ(registerAt(miniport, 255), (Rgb{255, 255, 255}));

  const sim::Palette* palette = engine.palette(devInfo.hpalDefault);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->mode, PAL_INDEXED);
  ASSERT_EQ(palette->colors.size(), 256u);
  EXPECT_EQ(palette->colors[1], 0x00000080u) << "red in the low byte";
}

TEST_F(PaletteTest, OtherDepthsGetABitfieldPaletteAndNoRegisters) {
  ASSERT_TRUE(enable(16));
  const sim::Palette* palette = engine.palette(devInfo.hpalDefault);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->mode, PAL_BITFIELDS);
  // The 5-6-5 split of a 16-bit pixel: 5 red bits at the top, 6 green, 5 blue.
  EXPECT_EQ(palette->masks[0], 0xF800u);
  EXPECT_EQ(palette->masks[1], 0x07E0u);
  EXPECT_EQ(palette->masks[2], 0x001Fu);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_SET_COLOR_REGISTERS), 0u);
  // On a 16-bit device DrvSetPalette returns false, here with a null palette object and 300
  // entries asked for.
  EXPECT_FALSE(DrvSetPalette(dhpdev, nullptr, 0, 0, 300));
}

TEST_F(PaletteTest, ASixBitDacGetsEveryPrimaryShiftedByTwo) {
  for (auto& m : miniport.modes) m.NumberRedBits = m.NumberGreenBits = m.NumberBlueBits = 6;
  ASSERT_TRUE(enable(8));
  // Six bits per primary give a shift of 2, so the default white 255 loads as 255 >> 2 = 63.
  EXPECT_EQ(device().ulPaletteShift, 2u);
  EXPECT_EQ(registerAt(miniport, 255), (Rgb{63, 63, 63}));

  // 0x00FF8040 holds red 0x40, green 0x80, blue 0xFF, which shifted right by 2 give 0x10, 0x20,
  // 0x3F; 0xAA0000FF gives red 0xFF >> 2 = 0x3F, and its top byte 0xAA does not reach Unused.
  PALOBJ* ppalo = engine.createIndexedPalette({0x00FF8040, 0xAA0000FF});
  ASSERT_TRUE(DrvSetPalette(dhpdev, ppalo, 0, 0, 2));
  EXPECT_EQ(registerAt(miniport, 0), (Rgb{0x10, 0x20, 0x3F}));
  EXPECT_EQ(registerAt(miniport, 1), (Rgb{0x3F, 0, 0}));
  EXPECT_EQ(miniport.colorRegisters[1].Unused, 0) << "the flags byte is cleared";
}

TEST_F(PaletteTest, SetPaletteLoadsTheEnginesColoursFromTheirStart) {
  ASSERT_TRUE(enable(8));
  std::vector<ULONG> colors(256, 0);
  colors[20] = 0x00030201;
  colors[21] = 0x00060504;
  PALOBJ* ppalo = engine.createIndexedPalette(colors);
  ASSERT_TRUE(DrvSetPalette(dhpdev, ppalo, 0, 20, 2));
  const auto loads = miniport.requestsFor(IOCTL_VIDEO_SET_COLOR_REGISTERS);
  // Even a two-entry update sends all 1032 bytes, the full table of 256 registers.
  EXPECT_EQ(loads.back()->input.size(), 1032u);
  EXPECT_EQ(registerAt(miniport, 20), (Rgb{1, 2, 3}));
  EXPECT_EQ(registerAt(miniport, 21), (Rgb{4, 5, 6}));
  EXPECT_EQ(registerAt(miniport, 22), (Rgb{192, 64, 0})) << "untouched: 22 = 6 + 2 x 8";
}

TEST_F(PaletteTest, SetPaletteFailsWhenTheEngineHasFewerColours) {
  ASSERT_TRUE(enable(8));
  PALOBJ* ppalo = engine.createIndexedPalette({1, 2, 3});
  // Three colours from index 1 would need index 3, past the three entries the palette has.
  EXPECT_FALSE(DrvSetPalette(dhpdev, ppalo, 0, 1, 3));
  EXPECT_TRUE(engine.traced("PALOBJ_cGetColors failed"));
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_SET_COLOR_REGISTERS), 1u) << "only the default load";
}

TEST_F(PaletteTest, SetPaletteRefusesMoreColoursThanTheRegistersHold) {
  ASSERT_TRUE(enable(8));
  PALOBJ* ppalo = engine.createIndexedPalette(std::vector<ULONG>(300, 0));
  // 257 entries from index 0 exceed the 256 registers, even though the palette itself holds 300.
  EXPECT_FALSE(DrvSetPalette(dhpdev, ppalo, 0, 0, 257));
}

TEST_F(PaletteTest, SetPaletteFailsWhenTheMiniportDoes) {
  ASSERT_TRUE(enable(8));
  miniport.failures[IOCTL_VIDEO_SET_COLOR_REGISTERS] = 5;
  PALOBJ* ppalo = engine.createIndexedPalette({1});
  EXPECT_FALSE(DrvSetPalette(dhpdev, ppalo, 0, 0, 1));
  EXPECT_TRUE(engine.traced("winerr(0x5)!=NO_ERROR"));
}

}  // namespace
