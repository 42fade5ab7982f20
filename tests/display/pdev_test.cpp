/*
 * Checks DrvEnablePDEV and DrvDisablePDEV against the simulated miniport and engine. It covers the
 * GDIINFO and DEVINFO reported for each depth and engine version, how a mode is chosen from the
 * requested DEVMODEW, how much of each record is written and what is released. Tests call the
 * fixture's enablePdev, which fills gdiInfo, devInfo and dhpdev, and then compare fields and trace
 * lines. Failure cases set allocation or service failures first and expect a null handle.
 */
#include <string>

#include "display_fixture.h"

namespace {

using PdevTest = DisplayTest;

// The face name read as a NUL-terminated UTF-16 string.
std::u16string faceOf(const LOGFONTW& font) {
  return reinterpret_cast<const char16_t*>(font.lfFaceName);
}

// Expected GDIINFO and DEVINFO values for one colour depth.
struct DepthCase {
  ULONG bits;
  ULONG numColors;
  ULONG numPalReg;
  ULONG htFormat;
  ULONG ditherFormat;
  FLONG graphicsCaps;  // with the default miniport's asynchronous pointer
  ULONG dac;
};

class DepthTest : public DisplayTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthTest, ReportsTheCapabilitiesOfItsDepth) {
  const DepthCase& c = GetParam();
  // The fixture's default modes must offer kWidth x kHeight at each depth listed, or this
  // assertion stops the case.
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, c.bits)));
  EXPECT_EQ(gdiInfo.cBitsPixel, c.bits);
  EXPECT_EQ(gdiInfo.ulNumColors, c.numColors);
  EXPECT_EQ(gdiInfo.ulNumPalReg, c.numPalReg);
  EXPECT_EQ(gdiInfo.ulHTOutputFormat, c.htFormat);
  EXPECT_EQ(gdiInfo.ulDACRed, c.dac);
  EXPECT_EQ(devInfo.iDitherFormat, c.ditherFormat);
  EXPECT_EQ(devInfo.flGraphicsCaps, c.graphicsCaps);
  EXPECT_NE(devInfo.hpalDefault, nullptr);
}

// Only the 8-bit row has a finite colour count, 256 palette registers and extra graphics caps; the
// 16-bit row alone reports a DAC width of 5.
INSTANTIATE_TEST_SUITE_P(
    Depths, DepthTest,
    ::testing::Values(DepthCase{8, 20, 256, 4, 3, 0x100 | 0x80020 | 0x1000, 8},
                      DepthCase{16, 0xFFFFFFFF, 0, 5, 4, 0x1100, 5},
                      DepthCase{24, 0xFFFFFFFF, 0, 6, 5, 0x1100, 8},
                      DepthCase{32, 0xFFFFFFFF, 0, 7, 6, 0x1100, 8}),
    [](const auto& info) { return std::to_string(info.param.bits) + "bpp"; });

TEST_F(PdevTest, FillsTheFixedFieldsOfGdiInfo) {
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 32)));
  EXPECT_EQ(gdiInfo.ulVersion, 0x5001u);
  EXPECT_EQ(gdiInfo.ulTechnology, 1u);
  EXPECT_EQ(gdiInfo.ulHorzSize, 320u);
  EXPECT_EQ(gdiInfo.ulVertSize, 240u);
  EXPECT_EQ(gdiInfo.ulHorzRes, 64u);
  EXPECT_EQ(gdiInfo.ulVertRes, 48u);
  EXPECT_EQ(gdiInfo.cPlanes, 1u);
  EXPECT_EQ(gdiInfo.ulLogPixelsX, 96u);
  EXPECT_EQ(gdiInfo.flTextCaps, 0x2000u);
  EXPECT_EQ(gdiInfo.ulAspectX, 36u);
  EXPECT_EQ(gdiInfo.ulAspectY, 36u);
  EXPECT_EQ(gdiInfo.ulAspectXY, 51u);
  EXPECT_EQ(gdiInfo.denStyleStep, 3);
  EXPECT_EQ(gdiInfo.ciDevice.Red.x, 6700);
  EXPECT_EQ(gdiInfo.ciDevice.Green.y, 7100);
  EXPECT_EQ(gdiInfo.ciDevice.Blue.x, 1400);
  EXPECT_EQ(gdiInfo.ciDevice.AlignmentWhite.y, 3290);
  EXPECT_EQ(gdiInfo.ciDevice.BlueGamma, 20000);
  EXPECT_EQ(gdiInfo.ciDevice.Cyan.x, 0);
  EXPECT_EQ(gdiInfo.ulPrimaryOrder, 4u);
  EXPECT_EQ(gdiInfo.ulHTPatternSize, 3u);
  EXPECT_EQ(gdiInfo.flHTFlags, 4u);
  EXPECT_EQ(gdiInfo.ulVRefresh, 60u);
  EXPECT_EQ(gdiInfo.ulPhysicalPixelCharacteristics, 1u);
  EXPECT_EQ(gdiInfo.flRaster, 0u);
}

TEST_F(PdevTest, FillsTheFontsAndDitherOfDevInfo) {
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 32)));
  EXPECT_EQ(devInfo.lfDefaultFont.lfHeight, 16);
  EXPECT_EQ(devInfo.lfDefaultFont.lfWidth, 7);
  EXPECT_EQ(devInfo.lfDefaultFont.lfWeight, 700);
  EXPECT_EQ(devInfo.lfDefaultFont.lfClipPrecision, 0);
  EXPECT_EQ(devInfo.lfDefaultFont.lfPitchAndFamily, 2);
  EXPECT_EQ(faceOf(devInfo.lfDefaultFont), u"System");
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfHeight, 12);
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfWidth, 9);
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfWeight, 400);
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfClipPrecision, 2);
  EXPECT_EQ(devInfo.lfAnsiVarFont.lfQuality, 2);
  EXPECT_EQ(faceOf(devInfo.lfAnsiVarFont), u"MS Sans Serif");
  EXPECT_EQ(devInfo.lfAnsiFixFont.lfPitchAndFamily, 1);
  EXPECT_EQ(faceOf(devInfo.lfAnsiFixFont), u"Courier");
  EXPECT_EQ(devInfo.cFonts, 0u);
  EXPECT_EQ(devInfo.cxDither, 8);
  EXPECT_EQ(devInfo.cyDither, 8);
}

struct EngineCase {
  const char* name;
  ULONG engineVersion;
  ULONG gdiVersion;
  FLONG graphicsCaps2;
};

class PdevEngineTest : public DisplayTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(PdevEngineTest, VersionsTheRecordsForItsEngine) {
  const EngineCase& c = GetParam();
  // enablePdev takes the engine version as a second argument, and the versions of both records
  // follow it.
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 32), c.engineVersion));
  EXPECT_EQ(gdiInfo.ulVersion, c.gdiVersion);
  EXPECT_EQ(devInfo.flGraphicsCaps2, c.graphicsCaps2);
}

INSTANTIATE_TEST_SUITE_P(Engines, PdevEngineTest,
                         ::testing::Values(EngineCase{"Windows2000", 0x20000, 0x4001, 0x20},
                                           EngineCase{"WindowsXp", 0x30000, 0x5001, 0x420}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdevTest, AnEmptyRequestTakesTheFirstModeOnTheWindows2000EngineOnly) {
  // Width, height, depth and frequency all zero.
  ASSERT_TRUE(enablePdev(request(0, 0, 0, 0), kWindows2000));
  EXPECT_EQ(device().ModeIndex, 0u);
  EXPECT_EQ(gdiInfo.cBitsPixel, 32u);
  // The first device is released before the Windows XP attempt, so only one device is enabled at a
  // time.
  DrvDisablePDEV(dhpdev);

  EXPECT_EQ(enablePdev(request(0, 0, 0, 0), kWindowsXp), nullptr);
  EXPECT_TRUE(engine.traced("can't support requested mode 0x0@0bpp(0Hz)!"));
}

TEST_F(PdevTest, TakesTheFirstModeThatMatchesExactly) {
  // Mode 7 differs from the default 16-bit mode of this size only in its 75 Hz, so choosing it
  // shows the search compares refresh rate as well as size and depth.
  miniport.modes.push_back(sim::mode(7, kWidth, kHeight, 16, 75));
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 16, 75)));
  EXPECT_EQ(device().ModeIndex, 7u);
  EXPECT_EQ(gdiInfo.ulVRefresh, 75u);
  EXPECT_TRUE(engine.traced("Function VDispInitDevice ,width(64),height(48),frequency(75)"));
  EXPECT_TRUE(engine.traced("match for requested mode 64x48@16bpp(75Hz)"));
}

TEST_F(PdevTest, RefusesARefreshRateNoModeHas) {
  // 64x48 at 32 bits exists, but no mode has 85 Hz, so the request fails.
  EXPECT_EQ(enablePdev(request(kWidth, kHeight, 32, 85)), nullptr);
  EXPECT_TRUE(engine.traced("can't support requested mode 64x48@32bpp(85Hz)!"));
  EXPECT_TRUE(engine.traced("RT_FAILURE rc(0xffffffdb)"));
}

TEST_F(PdevTest, ReportsAnotherLogicalResolutionAsAsked) {
  DEVMODEW dm = request(kWidth, kHeight, 32);
  // dmLogPixels replaces the default 96 in both directions, and the trace notes the change.
  dm.dmLogPixels = 120;
  ASSERT_TRUE(enablePdev(dm));
  EXPECT_EQ(gdiInfo.ulLogPixelsX, 120u);
  EXPECT_EQ(gdiInfo.ulLogPixelsY, 120u);
  EXPECT_TRUE(engine.traced("requested logical pixel res 120 isn't 96"));
}

TEST_F(PdevTest, CopiesNoMoreOfTheRecordsThanTheEngineMadeRoomFor) {
  DRVENABLEDATA ded{};
  DrvEnableDriver(kWindowsXp, sizeof(ded), &ded);
  DEVMODEW dm = request(kWidth, kHeight, 32);
  std::memset(&gdiInfo, 0xAB, sizeof(gdiInfo));
  std::memset(&devInfo, 0xAB, sizeof(devInfo));
  // The engine offers 8 bytes of GDIINFO and 4 of DEVINFO. Two ULONGs reach ulVersion and
  // ulTechnology while ulHorzSize keeps the fill, and only flGraphicsCaps is written, so cFonts
  // keeps the fill too.
  dhpdev = DrvEnablePDEV(&dm, nullptr, 0, nullptr, 8, reinterpret_cast<ULONG*>(&gdiInfo), 4,
                         &devInfo, nullptr, nullptr, miniport.handle());
  ASSERT_TRUE(dhpdev);
  EXPECT_EQ(gdiInfo.ulTechnology, 1u);
  EXPECT_EQ(gdiInfo.ulHorzSize, 0xABABABABu);
  EXPECT_EQ(devInfo.flGraphicsCaps, 0x1100u);
  EXPECT_EQ(devInfo.cFonts, 0xABABABABu);
}

TEST_F(PdevTest, AFailedPointerQueryLeavesThePointerCapabilitiesOut) {
  miniport.failures[IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES] = 1;
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 32)));
  // Without the pointer query, caps lose 0x1000 and caps2 loses 0x20 compared with the 32-bit and
  // Windows XP values above.
  EXPECT_EQ(devInfo.flGraphicsCaps, 0x100u);
  EXPECT_EQ(devInfo.flGraphicsCaps2, 0x400u);
}

TEST_F(PdevTest, AWrongSizedPointerAnswerCountsAsFailed) {
  // The miniport answers with 16 bytes where 20 are expected; this counts as a failure and leaves
  // PointerCaps.Flags zero.
  miniport.answerSizes[IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES] = 16;
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 32)));
  EXPECT_TRUE(engine.traced("IOCTL_VIDEO_QUERY_POINTER_CAPABILITIES returned 16, expected 20 bytes!"));
  EXPECT_EQ(devInfo.flGraphicsCaps2, 0x400u);
  EXPECT_EQ(device().PointerCaps.Flags, 0u);
}

struct FailureCase {
  const char* name;
  int allocationsBeforeFailure;
  const char* failingService;
  const char* message;
};

class PdevFailureTest : public DisplayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PdevFailureTest, FailsWithoutLeavingAnythingBehind) {
  const FailureCase& c = GetParam();
  // Each case pairs a failure setting of the simulated engine with the trace it should produce;
  // the -1 case has a named engine service fail instead.
  engine.allocationsBeforeFailure = c.allocationsBeforeFailure;
  if (c.failingService) engine.failing.insert(c.failingService);
  EXPECT_EQ(enablePdev(request(kWidth, kHeight, 8)), nullptr);
  EXPECT_TRUE(engine.traced(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PdevFailureTest,
    ::testing::Values(FailureCase{"DeviceRecord", 0, nullptr, "EngAllocMem failed!\n"},
                      FailureCase{"PaletteEntries", 3, nullptr, "not enough memory!"},
                      FailureCase{"Palette", -1, "EngCreatePalette", "EngCreatePalette failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdevTest, DisableReleasesThePaletteAndTheRecord) {
  // An 8-bit device, so that a palette exists to be released.
  ASSERT_TRUE(enablePdev(request(kWidth, kHeight, 8)));
  EXPECT_EQ(engine.palettes.size(), 1u);
  DrvDisablePDEV(dhpdev);
  dhpdev = nullptr;
  EXPECT_TRUE(engine.palettes.empty());
  // Every allocation made while enabling, the device record included, has been freed.
  EXPECT_TRUE(engine.allocations.empty());
  EXPECT_TRUE(engine.traced("Called function VDispDestroyPalette, EngFreeMem pPalette"));
}

}  // namespace
