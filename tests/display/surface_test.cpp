/*
 * Drives the display driver's surface entry points against the simulated miniport and engine of
 * the DisplayTest fixture, then checks what each call left behind. A test may configure the
 * miniport's modes, memory layout or failures, calls enable with a colour depth, and reads the
 * miniport's recorded requests and mappings and the engine's surfaces, locks and trace lines.
 * Parameterised suites make one engine service or miniport request fail and check that the failed
 * call undid what it set up. Other tests draw through DrvBitBlt and DrvCopyBits, round-trip
 * colours through palette translations, and follow the mode-assert and mode-change orders.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

using SurfaceTest = DisplayTest;

// Each raster operation is repeated in both bytes of the ROP4, so foreground and background do the
// same pattern copy or source copy and no mask is needed.
constexpr ROP4 kPatCopy = 0xF0F0;
constexpr ROP4 kSrcCopy = 0xCCCC;

// Video memory the driver never wrote is expected to hold 0xEE, so a check for 0 shows clearing
// and a check for 0xEE shows where clearing stopped.
bool allBytesAre(const BYTE* p, size_t n, BYTE value) {
  return std::all_of(p, p + n, [value](BYTE b) { return b == value; });
}

// Fills rcl of the device surface through the driver, as the engine draws on it.
BOOL paintOnScreen(SURFOBJ* screen, RECTL rcl, ULONG color) {
  // A solid brush: iSolidColor carries the colour and there is no realised brush.
  BRUSHOBJ brush{color, nullptr, 0};
  return DrvBitBlt(screen, nullptr, nullptr, nullptr, nullptr, &rcl, nullptr, nullptr, &brush,
                   nullptr, kPatCopy);
}

TEST_F(SurfaceTest, EnablingSetsTheModeMapsAndClearsTheFrameBuffer) {
  ASSERT_TRUE(enable(32));
  EXPECT_TRUE(miniport.modeSet);
  EXPECT_EQ(miniport.currentMode, 0u);
  EXPECT_EQ(miniport.liveMappings(), 1u);
  ASSERT_EQ(miniport.requestsFor(IOCTL_VIDEO_MAP_VIDEO_MEMORY)[0]->input,
            std::vector<BYTE>(8, 0)) << "no requested address";
  EXPECT_TRUE(allBytesAre(miniport.frameBuffer(), kWidth * kHeight * 4, 0));

  const sim::Surface* deviceSurface = engine.surface(hsurf);
  EXPECT_TRUE(deviceSurface->isDevice);
  EXPECT_EQ(deviceSurface->hooks, 0x57Bu);
  EXPECT_EQ(screen->dhpdev, dhpdev);
  EXPECT_EQ(screen->dhsurf, reinterpret_cast<DHSURF>(dhpdev));
  EXPECT_EQ(screen->iBitmapFormat, BMF_32BPP);

  const SURFOBJ* bitmap = device().psoBitmap;
  // The engine bitmap lies directly over the frame buffer, top-down with 4 bytes a pixel, and
  // stays locked once until the surface is disabled.
  EXPECT_EQ(bitmap->pvScan0, miniport.frameBuffer());
  EXPECT_EQ(bitmap->lDelta, kWidth * 4);
  EXPECT_EQ(bitmap->fjBitmap & BMF_TOPDOWN, BMF_TOPDOWN);
  EXPECT_EQ(engine.surfaceOf(bitmap)->locks, 1);
  EXPECT_TRUE(engine.traced("Called function VDispDrvEnableSurface, EngAssociateSurface"));
}

TEST_F(SurfaceTest, ANegativeScanLineDeltaMakesABottomUpBitmap) {
  // Negates each mode's stride through LONG so the ULONG field carries a negative delta, e.g.
  // kWidth x 4 becomes -(kWidth x 4).
  for (auto& m : miniport.modes) m.ScreenStride = static_cast<ULONG>(-static_cast<LONG>(m.ScreenStride));
  // Sixteen bytes past the frame, which the clear must not reach.
  miniport.videoMemoryBytes = kWidth * kHeight * 4 + 16;
  ASSERT_TRUE(enable(32));
  const SURFOBJ* bitmap = device().psoBitmap;
  EXPECT_EQ(bitmap->fjBitmap & BMF_TOPDOWN, 0);
  EXPECT_EQ(bitmap->lDelta, -kWidth * 4);
  // For a bottom-up bitmap pvBits is the lowest address, the frame buffer start, while row 0 is
  // the last row in memory.
  EXPECT_EQ(bitmap->pvBits, miniport.frameBuffer());
  EXPECT_TRUE(allBytesAre(miniport.frameBuffer(), kWidth * kHeight * 4, 0));
  EXPECT_TRUE(allBytesAre(miniport.frameBuffer() + kWidth * kHeight * 4, 16, 0xEE))
      << "only |delta| x height bytes are cleared";

  // Pixel (0, 0) in 0x00123456; the first byte of a little-endian 32-bit pixel is 0x56.
  ASSERT_TRUE(paintOnScreen(screen, {0, 0, 1, 1}, 0x00123456));
  // Row 0's offset when rows run upwards: (kHeight - 1) rows of kWidth x 4 bytes.
  const size_t lastRow = (kHeight - 1) * kWidth * 4;
  EXPECT_EQ(miniport.frameBuffer()[lastRow], 0x56) << "row 0 is the last in memory";
}

TEST_F(SurfaceTest, AFrameBufferBehindTheStartOfVideoMemoryIsRefusedAndUnmapped) {
  // The frame buffer starts 4096 bytes into the mapping instead of at its base; enabling fails,
  // the mapping is unmapped once, and no surface or pointer buffer remains.
  miniport.frameBufferOffset = 4096;
  EXPECT_FALSE(enable(32));
  EXPECT_TRUE(engine.traced("FrameBufferBase!=VideoRamBase."));
  EXPECT_EQ(miniport.liveMappings(), 0u);
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_UNMAP_VIDEO_MEMORY), 1u);
  EXPECT_EQ(device().pPointerAttrs, nullptr);
  EXPECT_EQ(engine.surfaces.size(), 0u);
}

TEST_F(SurfaceTest, AFrameBufferTooSmallForTheModeIsRefused) {
  // One byte short of kWidth x kHeight x 4, the size the mode needs.
  miniport.frameBufferLength = kWidth * kHeight * 4 - 1;
  EXPECT_FALSE(enable(32));
  EXPECT_EQ(miniport.liveMappings(), 0u);
  // Still the fill of 0xEE: the refusal comes before any clear.
  EXPECT_TRUE(allBytesAre(miniport.frameBuffer(), 64, 0xEE)) << "nothing written";
}

TEST_F(SurfaceTest, AMappingAnswerOfTheWrongSizeIsRefused) {
  // The miniport claims 24 bytes where the driver expects the 32 of a full
  // VIDEO_MEMORY_INFORMATION.
  miniport.answerSizes[IOCTL_VIDEO_MAP_VIDEO_MEMORY] = 24;
  EXPECT_FALSE(enable(32));
  EXPECT_TRUE(engine.traced("IOCTL_VIDEO_MAP_VIDEO_MEMORY returned 24, expected 32 bytes!"));
  miniport.unmapAll();  // the sim mapped it; the driver could not know where
}

struct FailureCase {
  const char* name;
  // The engine service made to fail; message is the trace line it must leave, or null where none
  // is checked; bitmapMade says whether the bitmap existed and so must be deleted.
  const char* service;
  const char* message;
  bool bitmapMade;
};

class SurfaceFailureTest : public DisplayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SurfaceFailureTest, UndoesEverythingTheCallSetUp) {
  engine.failing.insert(GetParam().service);
  EXPECT_FALSE(enable(8));
  if (GetParam().message) {
    EXPECT_TRUE(engine.traced(GetParam().message));
  }
  EXPECT_EQ(miniport.liveMappings(), 0u);
  EXPECT_EQ(engine.surfaces.size(), 0u);
  EXPECT_EQ(device().pPointerAttrs, nullptr);
  EXPECT_EQ(device().psoBitmap, nullptr);
  // EngDeleteSurface is traced under the enable routine exactly when the bitmap had been made,
  // which is every case but the bitmap's own failure.
  EXPECT_EQ(engine.traced("Called function VDispDrvEnableSurface, EngDeleteSurface"),
            GetParam().bitmapMade);
  EXPECT_TRUE(std::none_of(engine.trace.begin(), engine.trace.end(), [](const std::string& line) {
    return line.find("VDispDrvDisableSurface") != std::string::npos;
  })) << "the undo is traced under the routine that does it";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SurfaceFailureTest,
    ::testing::Values(FailureCase{"Bitmap", "EngCreateBitmap", "EngCreateBitmap failed!", false},
                      FailureCase{"Lock", "EngLockSurface", nullptr, true},
                      FailureCase{"DeviceSurface", "EngCreateDeviceSurface",
                                  "EngCreateDeviceSurface failed!", true},
                      FailureCase{"Associate", "EngAssociateSurface", "EngAssociateSurface failed!",
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, AFailedModeSetOrColourLoadGivesNoSurface) {
  // A failing mode set stops enabling before any map request.
  miniport.failures[IOCTL_VIDEO_SET_CURRENT_MODE] = 1;
  EXPECT_FALSE(enable(32));
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_MAP_VIDEO_MEMORY), 0u);
  // Retires the PDEV before enabling again with another failure.
  DrvDisablePDEV(dhpdev);

  // Replaces the whole failure map so only the colour-register load fails; at 8 bits it is made,
  // and its failure must leave no mapping.
  miniport.failures = {{IOCTL_VIDEO_SET_COLOR_REGISTERS, 1}};
  EXPECT_FALSE(enable(8));
  EXPECT_EQ(miniport.liveMappings(), 0u);
}

TEST_F(SurfaceTest, DrawingOnTheScreenLandsInTheFrameBufferAndReadsBack) {
  ASSERT_TRUE(enable(32));
  // Right and bottom are exclusive: row 3, columns 2 to 4, so column 5 stays 0.
  ASSERT_TRUE(paintOnScreen(screen, {2, 3, 5, 4}, 0x00A0B0C0));
  EXPECT_EQ(framePixel32(2, 3), 0x00A0B0C0u);
  EXPECT_EQ(framePixel32(4, 3), 0x00A0B0C0u);
  EXPECT_EQ(framePixel32(5, 3), 0u);

  // The capture: a copy from the device surface into the application's bitmap,
  // bottom-up as a DIB section is.
  SURFOBJ* capture = engine.createBitmap(kWidth, kHeight, BMF_32BPP, false);
  RECTL all{0, 0, kWidth, kHeight};
  POINTL origin{0, 0};
  ASSERT_TRUE(DrvCopyBits(capture, screen, nullptr, nullptr, &all, &origin));
  ULONG pixel;
  // Row 3, column 2, reached through the signed lDelta, which works for either row order.
  std::memcpy(&pixel, static_cast<BYTE*>(capture->pvScan0) + 3 * capture->lDelta + 2 * 4, 4);
  EXPECT_EQ(pixel, 0x00A0B0C0u);

  ASSERT_TRUE(DrvBitBlt(capture, screen, nullptr, nullptr, nullptr, &all, &origin, nullptr,
                        nullptr, nullptr, kSrcCopy));
  std::memcpy(&pixel, static_cast<BYTE*>(capture->pvScan0) + 3 * capture->lDelta + 4 * 4, 4);
  EXPECT_EQ(pixel, 0x00A0B0C0u);
}

// A picture drawn onto the screen and read back into a 24-bit memory bitmap, through
// the translations the engine makes between the device's palette and the bitmap's.
struct RoundTripCase {
  const char* name;
  // Screen depth, 16 or 24 here; a pixel is bits / 8 bytes.
  ULONG bits;
  ULONG picture;   // 0xRRGGBB, as the 24-bit bitmap holds it
  ULONG screen;    // the pixel in the frame buffer
  ULONG readBack;  // 0xRRGGBB
};

class ColourRoundTripTest : public DisplayTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ColourRoundTripTest, ReadsBackWhatTheScreenFormatKeeps) {
  const RoundTripCase& c = GetParam();
  ASSERT_TRUE(enable(c.bits));
  // Red in the high byte, so a ULONG 0xRRGGBB whose three low bytes are copied is a pixel of this
  // palette.
  HPALETTE hpalBgr = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xFF0000, 0x00FF00, 0x0000FF);
  SURFOBJ* picture = engine.createBitmap(1, 1, BMF_24BPP, false);
  std::memcpy(picture->pvScan0, &c.picture, 3);
  RECTL target{2, 1, 3, 2};
  POINTL origin{0, 0};
  ASSERT_TRUE(DrvBitBlt(screen, picture, nullptr, nullptr,
                        engine.createXlate(hpalBgr, device().hpalDefault), &target, &origin,
                        nullptr, nullptr, nullptr, kSrcCopy));
  const size_t cjPixel = c.bits / 8;
  ULONG onScreen = 0;
  // Pixel (2, 1) of a top-down frame buffer whose rows are kWidth pixels.
  std::memcpy(&onScreen, miniport.frameBuffer() + (kWidth + 2) * cjPixel, cjPixel);
  EXPECT_EQ(onScreen, c.screen);

  SURFOBJ* capture = engine.createBitmap(1, 1, BMF_24BPP, false);
  RECTL all{0, 0, 1, 1};
  POINTL source{2, 1};
  ASSERT_TRUE(DrvCopyBits(capture, screen, nullptr,
                          engine.createXlate(device().hpalDefault, hpalBgr), &all, &source));
  ULONG readBack = 0;
  std::memcpy(&readBack, capture->pvScan0, 3);
  EXPECT_EQ(readBack, c.readBack);
}

// At 16 bits the colour is packed 5-6-5 and its low bits lost: 0x123456 keeps 0x12 >> 3 = 2, 0x34
// >> 2 = 0x0D and 0x56 >> 3 = 0x0A, giving 0x11AA, and reads back as 0x10, 0x34, 0x50 with zeros
// shifted in; 24 bits keep the colour whole.
INSTANTIATE_TEST_SUITE_P(
    Depths, ColourRoundTripTest,
    ::testing::Values(RoundTripCase{"White16", 16, 0xFFFFFF, 0xFFFF, 0xF8FCF8},
                      RoundTripCase{"Mixed16", 16, 0x123456, 0x11AA, 0x103450},
                      RoundTripCase{"Red16", 16, 0xFF0000, 0xF800, 0xF80000},
                      RoundTripCase{"White24", 24, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                      RoundTripCase{"Mixed24", 24, 0x123456, 0x123456, 0x123456}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, AssertingTheModeAwayAndBackKeepsTheScreen) {
  ASSERT_TRUE(enable(32));
  ASSERT_TRUE(paintOnScreen(screen, {0, 0, kWidth, kHeight}, 0x00445566));

  // Leaving the mode resets the device but keeps the mapping live.
  ASSERT_TRUE(DrvAssertMode(dhpdev, FALSE));
  EXPECT_TRUE(engine.traced("!bEnable"));
  EXPECT_FALSE(miniport.modeSet);
  EXPECT_EQ(miniport.liveMappings(), 1u);

  ASSERT_TRUE(DrvAssertMode(dhpdev, TRUE));
  EXPECT_TRUE(miniport.modeSet);
  // Returning sets the mode again over the same mapping with no new map request; the bitmap loses
  // its hooks and the device surface has them back.
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_MAP_VIDEO_MEMORY), 1u);
  EXPECT_EQ(engine.surface(device().hsurfBitmap)->hooks, 0u);
  EXPECT_EQ(engine.surface(hsurf)->hooks, 0x57Bu);
  EXPECT_EQ(framePixel32(0, 0), 0x00445566u);
  EXPECT_EQ(framePixel32(kWidth - 1, kHeight - 1), 0x00445566u);
}

// The engine's order for a mode change: the new mode's device and surface are made
// while the old ones still live, and only then is the old pair retired.
TEST_F(SurfaceTest, AModeChangeRetiresTheOldSurfaceWithoutTouchingTheNewOne) {
  ASSERT_TRUE(enable(32));
  const DHPDEV oldPdev = dhpdev;
  // Enables the 16-bit device while the 32-bit one lives; the fixture's handles now name the new
  // device, and each device has its own mapping.
  ASSERT_TRUE(enable(16));
  ASSERT_EQ(miniport.liveMappings(), 2u);
  EXPECT_NE(device().MemoryInfo.VideoRamBase, VDispDeviceOf(oldPdev)->MemoryInfo.VideoRamBase);

  // The old surface first, then its PDEV, in the engine's order.
  DrvDisableSurface(oldPdev);
  DrvDisablePDEV(oldPdev);
  EXPECT_EQ(miniport.liveMappings(), 1u);
  EXPECT_TRUE(miniport.mappings.back()->live) << "the old surface's unmap ended the new mapping";

  ASSERT_TRUE(paintOnScreen(screen, {0, 0, 2, 1}, 0xF81F));
  // 0xF81F at pixel 1, little-endian: bytes 2 and 3 hold 0x1F then 0xF8.
  EXPECT_EQ(miniport.frameBuffer()[2], 0x1F);
  EXPECT_EQ(miniport.frameBuffer()[3], 0xF8);

  disableSurface();
  EXPECT_EQ(miniport.liveMappings(), 0u);
  // The old device's unmap and the new one's must both have succeeded.
  for (const sim::Request* unmap : miniport.requestsFor(IOCTL_VIDEO_UNMAP_VIDEO_MEMORY)) {
    EXPECT_EQ(unmap->status, NO_ERROR);
  }
  EXPECT_EQ(miniport.countOf(IOCTL_VIDEO_UNMAP_VIDEO_MEMORY), 2u);
}

struct AssertCase {
  const char* name;
  BOOL enable;
  // The miniport request to fail, 0 for none; failingService names an engine service to fail, null
  // for none.
  DWORD failingRequest;
  const char* failingService;
};

class AssertModeFailureTest : public DisplayTest, public ::testing::WithParamInterface<AssertCase> {};

TEST_P(AssertModeFailureTest, ReportsTheFailure) {
  const AssertCase& c = GetParam();
  ASSERT_TRUE(enable(32));
  if (c.failingRequest) miniport.failures[c.failingRequest] = 1;
  if (c.failingService) engine.failing.insert(c.failingService);
  EXPECT_FALSE(DrvAssertMode(dhpdev, c.enable));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AssertModeFailureTest,
    ::testing::Values(AssertCase{"Reset", FALSE, IOCTL_VIDEO_RESET_DEVICE, nullptr},
                      AssertCase{"SetMode", TRUE, IOCTL_VIDEO_SET_CURRENT_MODE, nullptr},
                      AssertCase{"Associate", TRUE, 0, "EngAssociateSurface"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, DisablingReleasesSurfacesBufferAndMapping) {
  ASSERT_TRUE(enable(32));
  disableSurface();
  EXPECT_EQ(engine.surfaces.size(), 0u);
  EXPECT_EQ(miniport.liveMappings(), 0u);
  EXPECT_EQ(device().pPointerAttrs, nullptr);
  EXPECT_EQ(device().MemoryInfo.VideoRamBase, nullptr);
  EXPECT_TRUE(engine.traced("Called function VDispDrvDisableSurface, EngUnlockSurface"));
}

TEST_F(SurfaceTest, AFailedUnmapKeepsTheMemoryInformation) {
  ASSERT_TRUE(enable(32));
  miniport.failures[IOCTL_VIDEO_UNMAP_VIDEO_MEMORY] = 1;
  disableSurface();
  // The refused unmap leaves the base in place and the mapping live, so the test ends the mapping
  // itself.
  EXPECT_NE(device().MemoryInfo.VideoRamBase, nullptr);
  miniport.unmapAll();
}

}  // namespace
