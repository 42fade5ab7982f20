/*
 * Tests DrvSaveScreenBits against the simulated engine and miniport on a 32bpp screen whose every
 * pixel holds a value built from its own coordinates, so a restored pixel can be checked against
 * the one that was saved. Saves get identifiers from 1 upward on a stack of at most four, whose
 * depth the device keeps in cSSB, and each live save is one engine allocation counted above
 * baseAllocations. Restoring or freeing an identifier also drops every save made after it. Bad
 * identifiers, unknown modes, foreign surfaces, empty rectangles and failed allocations leave the
 * stack as it was, and the depth tests check that 8bpp is refused and 16bpp uses two bytes a
 * pixel.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

// Each test starts from an enabled 32bpp screen filled with pattern, so a pixel still equal to
// pattern(x, y) after clearScreen can only have been restored.
class SavedScreenBitsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_TRUE(enable(32));
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) setPixel(x, y, pattern(x, y));
    }
  }

  // The row goes in the bits above the low byte and the column in the low byte, so (4, 5) is
  // 0x0504; values stay distinct while x is below 256.
  static ULONG pattern(LONG x, LONG y) { return static_cast<ULONG>(y << 8 | x); }

  void setPixel(LONG x, LONG y, ULONG value) {
    // Rows are taken as kWidth pixels of 4 bytes with no padding, so (1, 2) starts at byte (2 *
    // kWidth + 1) * 4.
    std::memcpy(miniport.frameBuffer() + (y * kWidth + x) * 4, &value, 4);
  }

  void clearScreen() { std::memset(miniport.frameBuffer(), 0, kWidth * kHeight * 4); }

  ULONG_PTR saveBits(ULONG mode, ULONG_PTR ident, RECTL rcl) {
    return DrvSaveScreenBits(screen, mode, ident, &rcl);
  }

  // The default rectangle has exclusive right and bottom edges, so it covers x 1 to 4 and y 2 to
  // 5: 16 pixels, 64 bytes at 32bpp.
  ULONG_PTR save(RECTL rcl = {1, 2, 5, 6}) { return saveBits(SS_SAVE, 0, rcl); }

  // Counts only what the saves allocated, as long as the test set baseAllocations after SetUp had
  // enabled the surface.
  size_t savedBuffers() { return engine.allocations.size() - baseAllocations; }

  size_t baseAllocations = 0;
};

TEST_F(SavedScreenBitsTest, FourSavesGetIdentifiersOneToFourAndAFifthIsRefused) {
  baseAllocations = engine.allocations.size();
  EXPECT_EQ(save(), 1u);
  EXPECT_EQ(save(), 2u);
  EXPECT_EQ(save(), 3u);
  EXPECT_EQ(save(), 4u);
  EXPECT_EQ(save(), 0u);
  EXPECT_TRUE(engine.traced("no more slots 4!!!"));
  EXPECT_EQ(savedBuffers(), 4u);
  // This is the same tag DisablingTheSurfaceFreesWhatIsStillSaved counts, where the device record
  // is the one tagged allocation that remains.
  EXPECT_EQ(engine.lastAllocation.tag, 0x62764444u);
}

TEST_F(SavedScreenBitsTest, RestoreCopiesTheRectangleBackAndFreesItsSlot) {
  baseAllocations = engine.allocations.size();
  ASSERT_EQ(save({1, 2, 5, 6}), 1u);
  // Four pixels wide, four rows high, four bytes a pixel.
  EXPECT_EQ(engine.lastAllocation.size, 4u * 4 * 4);
  clearScreen();
  EXPECT_EQ(saveBits(SS_RESTORE, 1, {1, 2, 5, 6}), 1u);
  EXPECT_EQ(framePixel32(1, 2), pattern(1, 2));
  EXPECT_EQ(framePixel32(4, 5), pattern(4, 5));
  // (5, 5) lies just past the exclusive right edge and (1, 6) just below the bottom edge, so
  // neither is restored.
  EXPECT_EQ(framePixel32(5, 5), 0u);
  EXPECT_EQ(framePixel32(1, 6), 0u);
  EXPECT_EQ(savedBuffers(), 0u);
  EXPECT_EQ(device().cSSB, 0u);
}

TEST_F(SavedScreenBitsTest, RestoringTheFirstOfThreeDiscardsTheLaterTwo) {
  baseAllocations = engine.allocations.size();
  ASSERT_EQ(save({0, 0, 2, 2}), 1u);
  ASSERT_EQ(save({10, 10, 12, 12}), 2u);
  ASSERT_EQ(save({20, 20, 22, 22}), 3u);
  clearScreen();
  EXPECT_EQ(saveBits(SS_RESTORE, 1, {0, 0, 2, 2}), 1u);
  EXPECT_EQ(framePixel32(1, 1), pattern(1, 1));
  EXPECT_EQ(framePixel32(10, 10), 0u) << "slot 2 is dropped, not restored";
  EXPECT_EQ(device().cSSB, 0u);
  EXPECT_EQ(savedBuffers(), 0u);
}

TEST_F(SavedScreenBitsTest, FreeingTheSecondOfThreeLeavesOne) {
  baseAllocations = engine.allocations.size();
  for (int i = 0; i < 3; ++i) ASSERT_NE(save(), 0u);
  clearScreen();
  EXPECT_EQ(saveBits(SS_FREE, 2, {1, 2, 5, 6}), 1u);
  EXPECT_EQ(device().cSSB, 1u);
  EXPECT_EQ(savedBuffers(), 1u);
  EXPECT_EQ(framePixel32(1, 2), 0u) << "freeing copies nothing back";
  // After freeing 2, and 3 with it, the next save takes identifier 2 again: identifiers follow the
  // stack depth.
  EXPECT_EQ(save(), 2u);
}

struct BadIdentCase {
  const char* name;
  ULONG mode;
  ULONG_PTR ident;
};

class BadIdentTest : public SavedScreenBitsTest, public ::testing::WithParamInterface<BadIdentCase> {};

// With two saves on the stack, 0 and 3 both lie outside 1 to cSSB, so each restore or free in the
// cases must be refused without touching the stack.
TEST_P(BadIdentTest, ChangesNothing) {
  ASSERT_EQ(save(), 1u);
  ASSERT_EQ(save(), 2u);
  EXPECT_EQ(saveBits(GetParam().mode, GetParam().ident, {1, 2, 5, 6}), 0u);
  EXPECT_TRUE(engine.traced("no slot: pDev->cSSB = 2!!!"));
  EXPECT_EQ(device().cSSB, 2u);
}

INSTANTIATE_TEST_SUITE_P(Idents, BadIdentTest,
                         ::testing::Values(BadIdentCase{"RestoreZero", SS_RESTORE, 0},
                                           BadIdentCase{"RestoreAboveCount", SS_RESTORE, 3},
                                           BadIdentCase{"FreeZero", SS_FREE, 0},
                                           BadIdentCase{"FreeAboveCount", SS_FREE, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedScreenBitsTest, AnInvertedRectangleIsSavedAndRestoredNormalised) {
  // Corners given in reverse still describe the same 4 by 4 area, so the buffer is again 64 bytes,
  // and a restore whose corners are swapped on only one axis matches it.
  ASSERT_EQ(save({5, 6, 1, 2}), 1u);
  EXPECT_EQ(engine.lastAllocation.size, 64u);
  clearScreen();
  EXPECT_EQ(saveBits(SS_RESTORE, 1, {5, 2, 1, 6}), 1u);
  EXPECT_EQ(framePixel32(1, 2), pattern(1, 2));
  EXPECT_EQ(framePixel32(4, 5), pattern(4, 5));
  EXPECT_TRUE(engine.traced("completed."));
}

// The trace must print the very pointer passed in, not a normalised copy of the rectangle, with
// bToScreen 0 for a save and 1 for a restore; the identifier 1 passed with SS_SAVE is not checked
// here.
TEST_F(SavedScreenBitsTest, TheCopyTraceShowsTheEnginesRectangle) {
  RECTL rcl{5, 6, 1, 2};
  for (ULONG mode : {SS_SAVE, SS_RESTORE}) {
    engine.trace.clear();
    ASSERT_EQ(DrvSaveScreenBits(screen, mode, 1, &rcl), 1u);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "prcl = %p, bToScreen = %d", static_cast<void*>(&rcl),
                  mode == SS_RESTORE);
    EXPECT_TRUE(std::any_of(engine.trace.begin(), engine.trace.end(), [&](const std::string& line) {
      return line.find(expected) != std::string::npos;
    })) << expected;
  }
}

TEST_F(SavedScreenBitsTest, ARestoreOfAnotherSizeFreesTheSlotButWritesNothing) {
  ASSERT_EQ(save({1, 2, 5, 6}), 1u);
  clearScreen();
  // A 40 by 40 restore does not match the 4 by 4 save, so the slot is released but no pixel comes
  // back.
  EXPECT_EQ(saveBits(SS_RESTORE, 1, {0, 0, 40, 40}), 1u);
  EXPECT_EQ(framePixel32(1, 2), 0u);
  EXPECT_EQ(device().cSSB, 0u);
}

TEST_F(SavedScreenBitsTest, OtherModesAndSurfacesWithoutDeviceAreRefused) {
  // Mode 7 is neither save, restore nor free.
  EXPECT_EQ(saveBits(7, 0, {1, 2, 5, 6}), 0u);
  EXPECT_TRUE(engine.traced("return 0"));
  SURFOBJ* bitmap = engine.createBitmap(8, 8, BMF_32BPP);
  RECTL rcl{0, 0, 2, 2};
  EXPECT_EQ(DrvSaveScreenBits(bitmap, SS_SAVE, 0, &rcl), 0u);
  // A byte-for-byte copy of the device record still fails, so only the device object the driver
  // itself created is accepted.
  VDispDevice lookalike = device();
  bitmap->dhpdev = reinterpret_cast<DHPDEV>(&lookalike);
  EXPECT_EQ(DrvSaveScreenBits(bitmap, SS_SAVE, 0, &rcl), 0u) << "another driver's device";
  EXPECT_EQ(lookalike.cSSB, 0u);
  EXPECT_EQ(device().cSSB, 0u);
}

TEST_F(SavedScreenBitsTest, AFailedAllocationLeavesTheStackAlone) {
  // Zero makes the very next EngAllocMem return null.
  engine.allocationsBeforeFailure = 0;
  EXPECT_EQ(save(), 0u);
  EXPECT_TRUE(engine.traced("Failed to allocate buffer!!!"));
  EXPECT_EQ(device().cSSB, 0u);
}

// Nothing to save, so nothing is allocated; the engine's pool is never asked for 0 bytes.
TEST_F(SavedScreenBitsTest, AnEmptyRectangleIsNotSaved) {
  baseAllocations = engine.allocations.size();
  // Each rectangle has zero width, zero height, or both.
  for (const RECTL& empty : {RECTL{3, 2, 3, 6}, RECTL{1, 4, 5, 4}, RECTL{7, 7, 7, 7}}) {
    EXPECT_EQ(save(empty), 0u);
    EXPECT_EQ(device().cSSB, 0u);
    EXPECT_EQ(savedBuffers(), 0u);
  }
  EXPECT_TRUE(engine.traced("empty rectangle!!!"));
  EXPECT_EQ(save(), 1u) << "the stack is still whole";
}

TEST_F(SavedScreenBitsTest, DisablingTheSurfaceFreesWhatIsStillSaved) {
  baseAllocations = engine.allocations.size();
  ASSERT_EQ(save(), 1u);
  ASSERT_EQ(save(), 2u);
  // Disabling must free the two saves still on the stack and empty cSSB.
  disableSurface();
  EXPECT_EQ(device().cSSB, 0u);
  EXPECT_EQ(engine.allocationsWithTag(0x62764444), 1u) << "only the device record is left";
}

// No SetUp of its own beyond DisplayTest's, so each test enables the depth it needs.
class SavedScreenBitsDepthTest : public DisplayTest {};

TEST_F(SavedScreenBitsDepthTest, EverySaveIsRefusedSoTheEngineRedraws) {
  ASSERT_TRUE(enable(8));
  RECTL rcl{0, 0, 4, 4};
  EXPECT_EQ(DrvSaveScreenBits(screen, SS_SAVE, 0, &rcl), 0u);
  EXPECT_TRUE(engine.traced("unsupported pixel format!!!"));
  EXPECT_EQ(device().cSSB, 0u);
}

TEST_F(SavedScreenBitsDepthTest, SixteenBitRowsAreTwoBytesAPixel) {
  ASSERT_TRUE(enable(16));
  const size_t before = engine.allocations.size();
  // Three pixels of two bytes in each of two rows is 12 bytes.
  RECTL rcl{0, 0, 3, 2};
  EXPECT_EQ(DrvSaveScreenBits(screen, SS_SAVE, 0, &rcl), 1u);
  ASSERT_EQ(engine.allocations.size(), before + 1);
  EXPECT_EQ(engine.lastAllocation.size, 12u);
}

}  // namespace
