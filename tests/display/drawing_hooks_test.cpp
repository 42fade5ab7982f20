/*
 * Checks that each drawing hook, given the device's screen surface, calls the matching engine
 * function with the device's frame-buffer bitmap in its place, and passes any other surface
 * through unchanged. A parameterised suite runs every hook in kHooks against the screen, a plain
 * bitmap and surfaces carrying other drivers' handles. Further tests show that the simulated
 * engine cannot paint the screen without the hooks, that another surface of the same device is not
 * swapped, and that lines and fills reach the miniport's frame buffer.
 */
#include <functional>
#include <memory>
#include <string>

#include "display_fixture.h"

namespace {

using DrawingHooksTest = DisplayTest;

// One hook called with the same surface as target and, where it has one, source.
struct HookCase {
  const char* name;
  const char* engineFunction;
  bool hasSource;
  std::function<BOOL(SURFOBJ*)> call;
};

// Shared arguments: a 4 x 4 rectangle at the origin, a solid brush of colour 0x00FF00FF, and a
// rectangular clip bounded by (0, 0) and (4, 4).
RECTL gRect{0, 0, 4, 4};
POINTL gPoint{0, 0};
BRUSHOBJ gBrush{0x00FF00FF, nullptr, 0};
CLIPOBJ gClip{0, {0, 0, 4, 4}, DC_RECT, 0, 0, 0};

const HookCase kHooks[] = {
    {"BitBlt", "EngBitBlt", true,
     [](SURFOBJ* s) {
       // Rop 0xCCCC copies the source in both halves; the other hooks' mix 0x0D0D copies the pen,
       // and StretchBlt's mode 3 is COLORONCOLOR.
       return DrvBitBlt(s, s, nullptr, nullptr, nullptr, &gRect, &gPoint, nullptr, nullptr,
                        nullptr, 0xCCCC);
     }},
    {"CopyBits", "EngCopyBits", true,
     [](SURFOBJ* s) { return DrvCopyBits(s, s, nullptr, nullptr, &gRect, &gPoint); }},
    {"StretchBlt", "EngStretchBlt", true,
     [](SURFOBJ* s) {
       return DrvStretchBlt(s, s, nullptr, nullptr, nullptr, nullptr, nullptr, &gRect, &gRect,
                            nullptr, 3);
     }},
    {"TextOut", "EngTextOut", false,
     [](SURFOBJ* s) {
       return DrvTextOut(s, nullptr, nullptr, nullptr, nullptr, nullptr, &gBrush, nullptr, nullptr,
                         0x0D0D);
     }},
    {"StrokePath", "EngStrokePath", false,
     [](SURFOBJ* s) {
       return DrvStrokePath(s, nullptr, nullptr, nullptr, &gBrush, nullptr, nullptr, 0x0D0D);
     }},
    {"FillPath", "EngFillPath", false,
     [](SURFOBJ* s) { return DrvFillPath(s, nullptr, nullptr, &gBrush, nullptr, 0x0D0D, 0); }},
    {"Paint", "EngPaint", false,
     [](SURFOBJ* s) { return DrvPaint(s, &gClip, &gBrush, nullptr, 0x0D0D); }},
    {"LineTo", "EngLineTo", false,
     [](SURFOBJ* s) { return DrvLineTo(s, nullptr, &gBrush, 0, 0, 3, 0, nullptr, 0x0D0D); }},
};

class HookTest : public DisplayTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(HookTest, HandsTheEngineTheFrameBufferBitmapInPlaceOfTheScreen) {
  const HookCase& c = GetParam();
  ASSERT_TRUE(enable(32));
  EXPECT_TRUE(c.call(screen));
  ASSERT_EQ(engine.drawCalls.size(), 1u);
  EXPECT_EQ(engine.drawCalls[0].function, c.engineFunction);
  // The target is always the bitmap; the source is swapped only for the hooks that take one.
  EXPECT_EQ(engine.drawCalls[0].target, device().psoBitmap);
  EXPECT_EQ(engine.drawCalls[0].source, c.hasSource ? device().psoBitmap : nullptr);
}

TEST_P(HookTest, PassesAPlainBitmapOnAsItIs) {
  const HookCase& c = GetParam();
  ASSERT_TRUE(enable(32));
  SURFOBJ* bitmap = engine.createBitmap(8, 8, BMF_32BPP);
  EXPECT_TRUE(c.call(bitmap));
  ASSERT_EQ(engine.drawCalls.size(), 1u);
  EXPECT_EQ(engine.drawCalls[0].target, bitmap);
}

// Another display driver's surfaces carry that driver's handle: a small record, one
// whose bytes at our record's offsets would pass for ours, or no address at all.
TEST_P(HookTest, PassesAnotherDriversSurfaceOnUnread) {
  const HookCase& c = GetParam();
  ASSERT_TRUE(enable(32));
  SURFOBJ* foreign = engine.createBitmap(8, 8, BMF_32BPP);
  auto smallRecord = std::make_unique<BYTE[]>(32);
  auto lookalike = std::make_unique<VDispDevice>();
  lookalike->psoBitmap = device().psoBitmap;
  lookalike->hsurfDevice = foreign->hsurf;
  // The lookalike copies our bitmap and takes the foreign surface's own hsurf, so a check of the
  // record's fields alone would mistake it for ours; 0x10 is an address no record can sit at.
  const DHPDEV handles[] = {reinterpret_cast<DHPDEV>(smallRecord.get()),
                            reinterpret_cast<DHPDEV>(lookalike.get()),
                            reinterpret_cast<DHPDEV>(uintptr_t{0x10})};
  for (DHPDEV handle : handles) {
    foreign->dhpdev = handle;
    engine.drawCalls.clear();
    EXPECT_TRUE(c.call(foreign));
    ASSERT_EQ(engine.drawCalls.size(), 1u);
    EXPECT_EQ(engine.drawCalls[0].target, foreign);
    EXPECT_EQ(engine.drawCalls[0].source, c.hasSource ? foreign : nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookTest, ::testing::ValuesIn(kHooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingHooksTest, TheSimulatedEngineCannotDrawOnTheScreenItself) {
  ASSERT_TRUE(enable(32));
  BRUSHOBJ brush{1, nullptr, 0};
  // The simulated engine fails on the device surface itself, so the hooks' swap to the bitmap is
  // what makes drawing succeed.
  EXPECT_FALSE(EngPaint(screen, &gClip, &brush, nullptr, 0x0D0D)) << "the hooks are what make it work";
}

TEST_F(DrawingHooksTest, AnotherSurfaceOfTheDeviceIsNotReplaced) {
  ASSERT_TRUE(enable(32));
  SURFOBJ* other = engine.createBitmap(8, 8, BMF_32BPP);
  other->dhpdev = dhpdev;  // same device, but not its screen
  ASSERT_TRUE(DrvPaint(other, &gClip, &gBrush, nullptr, 0x0D0D));
  // Only the device's screen surface is replaced, so the target stays the other bitmap.
  EXPECT_EQ(engine.drawCalls.back().target, other);
}

TEST_F(DrawingHooksTest, LinesAndFillsReachTheFrameBuffer) {
  ASSERT_TRUE(enable(32));
  ASSERT_TRUE(DrvLineTo(screen, nullptr, &gBrush, 1, 5, 4, 5, nullptr, 0x0D0D));
  EXPECT_EQ(framePixel32(1, 5), 0x00FF00FFu);
  EXPECT_EQ(framePixel32(3, 5), 0x00FF00FFu);
  EXPECT_EQ(framePixel32(4, 5), 0u) << "a line leaves out its last pixel";

  ASSERT_TRUE(DrvPaint(screen, &gClip, &gBrush, nullptr, 0x0D0D));
  EXPECT_EQ(framePixel32(3, 3), 0x00FF00FFu);
  EXPECT_EQ(framePixel32(4, 4), 0u);
}

}  // namespace
