/*
 * Checks the hardware pointer path. On enable, an attribute buffer is sized from the miniport's
 * pointer capabilities. DrvSetPointerShape packs monochrome and colour shapes into that buffer,
 * converts colour formats to 32 bits, places the hot spot and declines what it cannot show. Each
 * shape sent goes out as IOCTL_VIDEO_SET_POINTER_ATTR, whose input the simulated miniport keeps as
 * pointerAttributes. The helpers build masks and read that buffer back: the AND mask from offset
 * 24, then 32-bit colour pixels. Moves and hides go through DrvMovePointer and are counted by
 * request.
 */
#include <vector>

#include "display/pointer_attributes.h"
#include "display_fixture.h"

namespace {

// The packed pixel for a set XOR bit; a clear XOR bit packs to 0 whatever its AND bit.
constexpr ULONG kWhite = 0x00FFFFFF;

class PointerTest : public DisplayTest {
 protected:
  // A w x 2h monochrome mask: AND rows all andByte, XOR pixel (x, y) set when x == y.
  SURFOBJ* monoMask(LONG w, LONG h, BYTE andByte = 0xF0) {
    SURFOBJ* mask = engine.createBitmap(w, 2 * h, sim::kBmf1bpp);
    // Each row gets (w + 7) / 8 mask bytes, 5 for w = 33; any padding up to lDelta keeps what the
    // bitmap held.
    for (LONG y = 0; y < h; ++y) std::memset(row(mask, y), andByte, (w + 7) / 8);
    // Pixel y is bit 0x80 >> (y % 8) of byte y / 8, most significant first, so pixel 9 is bit 0x40
    // of byte 1; stopping at w keeps a shape taller than wide inside its row.
    for (LONG y = 0; y < h && y < w; ++y) row(mask, h + y)[y / 8] |= static_cast<BYTE>(0x80 >> (y % 8));
    return mask;
  }

  // Rows lie lDelta bytes apart from pvScan0.
  static BYTE* row(SURFOBJ* pso, LONG y) { return static_cast<BYTE*>(pso->pvScan0) + y * pso->lDelta; }

  ULONG setShape(SURFOBJ* mask, SURFOBJ* color, FLONG fl = 0, LONG xHot = 0, LONG yHot = 0,
                 LONG x = 100, LONG y = 100, XLATEOBJ* pxlo = nullptr) {
    // Passes the screen surface and no rectangle; by default the shape is placed at (100, 100)
    // with the hot spot at its corner.
    return DrvSetPointerShape(screen, mask, color, pxlo, xHot, yHot, x, y, nullptr, fl);
  }

  // The attribute buffer as the miniport last received it.
  const VIDEO_POINTER_ATTRIBUTES& sent() {
    return *reinterpret_cast<const VIDEO_POINTER_ATTRIBUTES*>(miniport.pointerAttributes.data());
  }
  const BYTE* sentBytes(size_t offset) { return miniport.pointerAttributes.data() + offset; }
  // Reads the 4-byte pixel at (x, y) of a w-wide colour block starting at colorOffset; memcpy
  // allows an offset that is not aligned for ULONG.
  ULONG sentPixel(size_t colorOffset, ULONG w, ULONG x, ULONG y) {
    ULONG value;
    std::memcpy(&value, sentBytes(colorOffset + (y * w + x) * 4), 4);
    return value;
  }
};

TEST_F(PointerTest, TheBufferStartsWithTheCapabilities) {
  ASSERT_TRUE(enable(32));
  const VIDEO_POINTER_ATTRIBUTES* attrs = device().pPointerAttrs;
  // 28 + 2 x 64 x 64 x 4 = 32796 bytes.
  EXPECT_EQ(device().cjPointerAttrs, 28u + 2 * 64 * 64 * 4);
  EXPECT_EQ(attrs->Flags, 7u);
  EXPECT_EQ(attrs->Width, 64u);
  EXPECT_EQ(attrs->Height, 64u);
  // 256 = 64 pixels x 4 bytes in each row.
  EXPECT_EQ(attrs->WidthInBytes, 256u);
  EXPECT_EQ(attrs->Enable, 0u);
  EXPECT_EQ(engine.allocations.at(device().pPointerAttrs).flags, FL_NONPAGED_MEMORY);
  EXPECT_EQ(devInfo.flGraphicsCaps & 0x1000, 0x1000u);
  EXPECT_EQ(devInfo.flGraphicsCaps2 & 0x20, 0x20u);
}

// Sized for 32-bit pixels even when the miniport takes monochrome shapes only, since
// those are packed with 32-bit pixels too.
TEST_F(PointerTest, AMonochromeOnlyMiniportGetsRoomForTheFullShape) {
  miniport.pointerCaps = {VIDEO_MODE_MONO_POINTER, 64, 64, 0, 0};
  ASSERT_TRUE(enable(32));
  EXPECT_EQ(device().cjPointerAttrs, 28u + 2 * 64 * 64 * 4);
  EXPECT_EQ(device().pPointerAttrs->WidthInBytes, 256u);
  ASSERT_EQ(setShape(monoMask(64, 64), nullptr), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(sent().Flags, VIDEO_MODE_MONO_POINTER);
  // 536 = 24 + 8 x 64: the colour block follows 64 mask rows of 8 bytes.
  EXPECT_EQ(sentPixel(24 + 8 * 64, 64, 63, 63), kWhite);
}

TEST_F(PointerTest, PacksA32By32MonochromeShape) {
  ASSERT_TRUE(enable(32));
  ASSERT_EQ(setShape(monoMask(32, 32), nullptr), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(miniport.pointerAttributes.size(), device().cjPointerAttrs);
  EXPECT_EQ(sent().Flags, VIDEO_MODE_MONO_POINTER);
  EXPECT_EQ(sent().Width, 32u);
  EXPECT_EQ(sent().Height, 32u);
  EXPECT_EQ(sent().WidthInBytes, 128u);
  EXPECT_EQ(std::vector<BYTE>(sentBytes(24), sentBytes(24 + 128)), std::vector<BYTE>(128, 0xF0));
  // 152 = 24 + 32 rows x 4 mask bytes.
  EXPECT_EQ(VDispColorData(device().pPointerAttrs) - reinterpret_cast<BYTE*>(device().pPointerAttrs), 152);
  EXPECT_EQ(sentPixel(152, 32, 0, 0), kWhite);
  EXPECT_EQ(sentPixel(152, 32, 1, 0), 0u);
  EXPECT_EQ(sentPixel(152, 32, 31, 31), kWhite) << "the last of the 4,096 bytes";
  EXPECT_EQ(sentPixel(152, 32, 30, 31), 0u);
}

TEST_F(PointerTest, AShape33PixelsWideHasFiveByteMaskRows) {
  ASSERT_TRUE(enable(32));
  ASSERT_EQ(setShape(monoMask(33, 3, 0xAA), nullptr), SPS_ACCEPT_NOEXCLUDE);
  // Three 33-pixel rows take 5 mask bytes each, 15 in all, yet the colours start at 40; likewise
  // they start at 28 after a single byte, so in these cases the colour block falls on a four-byte
  // boundary.
  EXPECT_EQ(std::vector<BYTE>(sentBytes(24), sentBytes(24 + 15)), std::vector<BYTE>(15, 0xAA));
  const size_t colors = 24 + 16;
  EXPECT_EQ(sentPixel(colors, 33, 0, 0), kWhite);
  EXPECT_EQ(sentPixel(colors, 33, 2, 2), kWhite);
  // Pixel 32 lies in the fifth mask byte and is off the diagonal on row 2.
  EXPECT_EQ(sentPixel(colors, 33, 32, 2), 0u);
}

TEST_F(PointerTest, AShapeLargerThanTheMaximaIsCut) {
  ASSERT_TRUE(enable(32));
  // 80 x 80 pointer: the XOR half starts at row 80 of the mask, not at row 64.
  ASSERT_EQ(setShape(monoMask(80, 80), nullptr), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(sent().Width, 64u);
  EXPECT_EQ(sent().Height, 64u);
  const size_t colors = 24 + 8 * 64;
  EXPECT_EQ(sentPixel(colors, 64, 0, 0), kWhite);
  EXPECT_EQ(sentPixel(colors, 64, 63, 63), kWhite);
  EXPECT_EQ(sentPixel(colors, 64, 62, 63), 0u);
}

TEST_F(PointerTest, AlphaFrom0x80ClearsTheAndBit) {
  ASSERT_TRUE(enable(32));
  SURFOBJ* color = engine.createBitmap(2, 1, BMF_32BPP);
  // Alpha 0x80 counts as shown and 0x7F does not; both pixels reach the colour block unchanged,
  // alpha included.
  const ULONG pixels[2] = {0x80112233, 0x7F445566};
  std::memcpy(color->pvScan0, pixels, sizeof(pixels));
  ASSERT_EQ(setShape(nullptr, color, SPS_ALPHA), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(sent().Flags, VIDEO_MODE_COLOR_POINTER);
  EXPECT_EQ(*sentBytes(24), 0x7F) << "pixel 0 shows, pixel 1 keeps the screen";
  EXPECT_EQ(sentPixel(28, 2, 0, 0), 0x80112233u);
  EXPECT_EQ(sentPixel(28, 2, 1, 0), 0x7F445566u);
}

TEST_F(PointerTest, TheHotSpotGoesIntoEnableAndThePosition) {
  ASSERT_TRUE(enable(32));
  ASSERT_EQ(setShape(monoMask(8, 8), nullptr, 0, 300, 2, 1000, 50), SPS_ACCEPT_NOEXCLUDE);
  // Hot spot x 300 keeps only its low byte, 300 - 256 = 44, in bits 16 to 23, and y 2 sits from
  // bit 24; the position is the point minus the hot spot, 1000 - 300 = 700 and 50 - 2 = 48.
  EXPECT_EQ(sent().Enable, 7u | 44u << 16 | 2u << 24);
  EXPECT_EQ(sent().Column, 700);
  EXPECT_EQ(sent().Row, 48);
  EXPECT_EQ(miniport.pointerPosition.Column, 700);
  EXPECT_EQ(miniport.pointerPosition.Row, 48);
}

TEST_F(PointerTest, AShapeSetAtXMinusOneIsNotMoved) {
  ASSERT_TRUE(enable(32));
  // x = -1 sends the shape but no position.
  ASSERT_EQ(setShape(monoMask(8, 8), nullptr, 0, 0, 0, -1, -1), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_SET_POINTER_ATTR), 1u);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_SET_POINTER_POSITION), 0u);
}

TEST_F(PointerTest, MovingToXMinusOneHidesThePointerWhateverTheOffset) {
  ASSERT_TRUE(enable(32, kWindows2000));
  // A horizontal offset of -1 does not make x = -1 a position to move to; the move still disables
  // the pointer.
  DrvOffset(screen, -1, 0, 0);
  DrvMovePointer(screen, -1, 5, nullptr);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_DISABLE_POINTER), 1u);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_SET_POINTER_POSITION), 0u);
}

TEST_F(PointerTest, AnimationFlagsAndMouseTrails) {
  ASSERT_TRUE(enable(32));
  ASSERT_EQ(setShape(monoMask(8, 8), nullptr, SPS_ANIMATESTART | SPS_ANIMATEUPDATE),
            SPS_ACCEPT_NOEXCLUDE);
  // With both animation flags set, only ANIMATE_START reaches Flags.
  EXPECT_EQ(sent().Flags, VIDEO_MODE_MONO_POINTER | VIDEO_MODE_ANIMATE_START);
  // The 0x3000 bits add nothing to Flags; they only draw the mousetrail trace.
  ASSERT_EQ(setShape(monoMask(8, 8), nullptr, SPS_ANIMATEUPDATE | 0x3000), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(sent().Flags, VIDEO_MODE_MONO_POINTER | VIDEO_MODE_ANIMATE_UPDATE);
  EXPECT_TRUE(engine.traced("asked for mousetrail without GCAPS2_MOUSETRAILS"));
}

// Screen depth to enable, source bitmap format, the raw bytes of its single pixel and the 32-bit
// pixel expected in the packed buffer.
struct ConversionCase {
  const char* name;
  ULONG screenBits;
  ULONG format;
  std::vector<BYTE> pixel;
  ULONG expected;
};

class ColorConversionTest : public PointerTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ColorConversionTest, ConvertsTheColourShapeTo32Bits) {
  const ConversionCase& c = GetParam();
  ASSERT_TRUE(enable(c.screenBits));
  SURFOBJ* color = engine.createBitmap(1, 1, c.format);
  std::memcpy(color->pvScan0, c.pixel.data(), c.pixel.size());
  SURFOBJ* mask = monoMask(1, 1, 0x00);
  const size_t surfacesBefore = engine.surfaces.size();
  ASSERT_EQ(setShape(mask, color), SPS_ACCEPT_NOEXCLUDE);
  EXPECT_EQ(sent().Flags, VIDEO_MODE_COLOR_POINTER);
  EXPECT_EQ(*sentBytes(24), 0x00) << "the AND mask comes from the mask";
  EXPECT_EQ(sentPixel(28, 1, 0, 0), c.expected);
  EXPECT_EQ(engine.surfaces.size(), surfacesBefore) << "the converted bitmap is released";
}

// White16: 0xFFFF as 5-6-5 puts each field at the top of its byte with zero low bits, giving F8,
// FC, F8. Mixed16: 0xF81F has both 5-bit fields at 0x1F, so each becomes F8 and green is 0.
// Palette8: index 9 on an 8-bit screen takes default register 9, (166, 202, 240).
INSTANTIATE_TEST_SUITE_P(
    Formats, ColorConversionTest,
    ::testing::Values(ConversionCase{"White16", 32, BMF_16BPP, {0xFF, 0xFF}, 0x00F8FCF8},
                      ConversionCase{"Mixed16", 32, BMF_16BPP, {0x1F, 0xF8}, 0x00F800F8},
                      ConversionCase{"Bgr24", 32, BMF_24BPP, {0x11, 0x22, 0x33}, 0x00332211},
                      ConversionCase{"Bgra32", 32, BMF_32BPP, {1, 2, 3, 4}, 0x04030201},
                      ConversionCase{"Palette8", 8, BMF_8BPP, {9}, 0x00A6CAF0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, ATranslatedColourShapeIsCopiedThroughTheScreenFormat) {
  ASSERT_TRUE(enable(16));
  SURFOBJ* color = engine.createBitmap(1, 1, BMF_8BPP);
  *static_cast<BYTE*>(color->pvScan0) = 2;
  ULONG table[4] = {0, 0, 0x07E0, 0};  // index 2 -> pure green in 5-6-5
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, 4, table};
  ASSERT_EQ(setShape(monoMask(1, 1, 0), color, 0, 0, 0, 0, 0, &xlate), SPS_ACCEPT_NOEXCLUDE);
  // The 5-6-5 green 0x3F becomes 0xFC in the green byte, as in the 16-bit cases above.
  EXPECT_EQ(sentPixel(28, 1, 0, 0), 0x0000FC00u);
  EXPECT_TRUE(engine.traced("Converting color surface to bitmap"));
  EXPECT_EQ(engine.drawCalls.back().function, "EngCopyBits");
}

TEST_F(PointerTest, AnEightBitShapeWithoutAPaletteIsDeclined) {
  ASSERT_TRUE(enable(32));
  SURFOBJ* color = engine.createBitmap(1, 1, BMF_8BPP);
  // An 8-bit colour shape on a 32-bit screen cannot be converted, so it is declined and the
  // pointer hidden once.
  EXPECT_EQ(setShape(monoMask(1, 1), color), SPS_DECLINE);
  EXPECT_TRUE(engine.traced("unsupported bpp"));
  EXPECT_TRUE(engine.traced("failed to convert to 32bpp"));
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_DISABLE_POINTER), 1u);
}

// Pointer caps flags, whether to pass a mask and a colour bitmap, an optional request to fail, and
// the result expected.
struct DeclineCase {
  const char* name;
  ULONG capsFlags;
  bool withMask;
  bool withColor;
  DWORD failingRequest;
  ULONG expected;
};

class DeclineTest : public PointerTest, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DeclineTest, HidesThePointerFirst) {
  const DeclineCase& c = GetParam();
  miniport.pointerCaps.Flags = c.capsFlags;
  if (c.failingRequest) miniport.failures[c.failingRequest] = 1;
  ASSERT_TRUE(enable(32));
  SURFOBJ* mask = c.withMask ? monoMask(8, 8) : nullptr;
  SURFOBJ* color = c.withColor ? engine.createBitmap(8, 8, BMF_32BPP) : nullptr;
  EXPECT_EQ(setShape(mask, color), c.expected);
  // Every case, the two accepted ones included, hides the pointer exactly once and leaves it
  // invisible.
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_DISABLE_POINTER), 1u);
  EXPECT_FALSE(miniport.pointerVisible);
}

// FailedQuery breaks the capability query at enable, so even caps flags of 7 give no shape;
// RefusedShape fails at the attribute request itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclineTest,
    ::testing::Values(
        DeclineCase{"NoSupportMono", 0, true, false, 0, SPS_DECLINE},
        DeclineCase{"NoSupportColor", 0, true, true, 0, SPS_DECLINE},
        DeclineCase{"FailedQuery", 7, true, false, IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES, SPS_DECLINE},
        DeclineCase{"MonoOnlyGetsColor", VIDEO_MODE_MONO_POINTER, true, true, 0, SPS_DECLINE},
        DeclineCase{"ColorWithoutMask", 7, false, true, 0, SPS_ACCEPT_NOEXCLUDE},
        DeclineCase{"NoMaskNoAlpha", 0, false, false, 0, SPS_ACCEPT_NOEXCLUDE},
        DeclineCase{"RefusedShape", 7, true, false, IOCTL_VIDEO_SET_POINTER_ATTR, SPS_DECLINE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, WithoutAnAttributeBufferTheShapeIsAnError) {
  ASSERT_TRUE(enable(32));
  // Disabling the surface frees the attribute buffer, so a surface carrying only the device handle
  // reaches the null check.
  disableSurface();
  SURFOBJ fake{};
  fake.dhpdev = dhpdev;
  EXPECT_EQ(DrvSetPointerShape(&fake, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0), SPS_ERROR);
  EXPECT_TRUE(engine.traced("pDev->pointer.pAttrs == NULL"));
}

TEST_F(PointerTest, AFailedMoveIsOnlyLogged) {
  ASSERT_TRUE(enable(32));
  miniport.failures[IOCTL_VIDEO_SET_POINTER_POSITION] = 2;
  // DrvMovePointer returns nothing, so the failure shows only in the trace.
  DrvMovePointer(screen, 5, 5, nullptr);
  EXPECT_TRUE(engine.traced("winerr(0x2)!=NO_ERROR"));
  EXPECT_TRUE(engine.traced("RT_FAILURE rc(0xfffffffe)"));
}

}  // namespace
