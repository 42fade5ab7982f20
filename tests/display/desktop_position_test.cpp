/*
 * Tests of the driver's entry points for desktop offset, device notifications, brush realisation
 * and dithering, and escapes, each run on a device that the shared fixture has enabled. Each test
 * checks the device record's fields, the position the miniport received, or the lines the
 * simulated engine traced.
 */
#include "display_fixture.h"

namespace {

using DesktopPositionTest = DisplayTest;

TEST_F(DesktopPositionTest, OffsetMovesTheFrameBufferBaseAndThePointerOrigin) {
  ASSERT_TRUE(enable(32, kWindows2000));
  EXPECT_TRUE(DrvOffset(screen, 3, 2, 0));
  BYTE* ram = static_cast<BYTE*>(device().MemoryInfo.VideoRamBase);
  // At 32 bpp with 64-pixel rows, the offset (3, 2) moves the base back two rows (2 * 64 * 4 = 512
  // bytes) and forward three pixels (12 bytes), so the base is ram - 500.
  EXPECT_EQ(device().MemoryInfo.FrameBufferBase, ram - 2 * kWidth * 4 + 3 * 4);
  EXPECT_EQ(device().ptlPointerOffset.x, 3);
  EXPECT_EQ(device().ptlPointerOffset.y, 2);
  EXPECT_TRUE(engine.traced("3 2 0\n"));

  // The pointer position reaches the miniport less the offset: (10, 10) minus (3, 2) gives column
  // 7, row 8.
  DrvMovePointer(screen, 10, 10, nullptr);
  EXPECT_EQ(miniport.pointerPosition.Column, 7);
  EXPECT_EQ(miniport.pointerPosition.Row, 8);
}

TEST_F(DesktopPositionTest, NotifyKeepsTheDeviceOrigin) {
  ASSERT_TRUE(enable(32));
  POINTL origin{1024, -5};
  DrvNotify(screen, DN_DEVICE_ORIGIN, &origin);
  EXPECT_EQ(device().ptlOrigin.x, 1024);
  EXPECT_EQ(device().ptlOrigin.y, -5);
  EXPECT_TRUE(engine.trace.back().ends_with(") old=0,0 new=1024,-5"));

  // A null origin is only traced; the origin set by the earlier notification stays.
  DrvNotify(screen, DN_DEVICE_ORIGIN, nullptr);
  EXPECT_TRUE(engine.traced("DN_DEVICE_ORIGIN pvData==NULL"));
  EXPECT_EQ(device().ptlOrigin.x, 1024);

  DrvNotify(screen, DN_DRAWING_BEGIN, nullptr);
  EXPECT_TRUE(engine.trace.back().starts_with("Video : DN_DRAWING_BEGIN (pso="));
  // 9 is no notification type the driver handles, so it is traced with its value in hex.
  DrvNotify(screen, 9, nullptr);
  EXPECT_TRUE(engine.traced("unknown iType=0x9"));
}

TEST_F(DesktopPositionTest, TheEngineRealisesBrushesAndDithersItself) {
  ASSERT_TRUE(enable(8));
  // FALSE leaves brush realisation to the engine, and DCR_HALFTONE leaves colour matching to the
  // engine's halftoning.
  EXPECT_FALSE(DrvRealizeBrush(nullptr, screen, nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(engine.traced("Called function VDispDrvRealizeBrush"));
  ULONG dither[64] = {};
  EXPECT_EQ(DrvDitherColor(dhpdev, 0, 0x00FF0000, dither), DCR_HALFTONE);
  EXPECT_TRUE(engine.traced("Called function VDispDrvDitherColor"));
}

class EscapeTest : public DisplayTest, public ::testing::WithParamInterface<ULONG> {};

TEST_P(EscapeTest, NoEscapeIsSupported) {
  ASSERT_TRUE(enable(32));
  ULONG in = 0x1017;
  ULONG out = 0xABCD;
  // The escape returns 0 and leaves the output word as it was (0xABCD), so the caller gets no
  // data.
  EXPECT_EQ(DrvEscape(screen, GetParam(), sizeof(in), &in, sizeof(out), &out), 0u);
  EXPECT_EQ(out, 0xABCDu);
  char expected[64];
  std::snprintf(expected, sizeof(expected), "unsupported iEsc %#x", GetParam());
  EXPECT_TRUE(engine.traced(expected));
}

// 8 asks which escapes are supported; the others are common ones.
INSTANTIATE_TEST_SUITE_P(Escapes, EscapeTest, ::testing::Values(8u, 0x1017u, 0x2002u, 0u));

}  // namespace
