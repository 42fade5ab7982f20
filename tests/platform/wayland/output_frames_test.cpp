// The latest frame of an output and what was drawn since the last look:
// only the rows the damage names are copied, a frame whose drawing is not
// known or of another size counts as everything, and no frame is nothing.

#include "platform/wayland/output_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Everything = ScreenChanges::Everything;

// The frame is 4 x 6 pixels of 4 bytes each.
constexpr int kW = 4;
constexpr int kH = 6;

// A frame whose every pixel is `value` plus its row, rows kW * 4 + 8 bytes apart.
struct Frame {
  // The 8 bytes past each row's 16 pixel bytes make any copy that ignores the stride read the
  // wrong pixels.
  static constexpr std::size_t kStride = kW * 4 + 8;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kStride * kH);
  // Every pixel of row y holds value + y, so the first pixel tells both the frame and the row,
  // e.g. Frame(0x200) row 3 reads 0x203.
  explicit Frame(std::uint32_t value) {
    for (int y = 0; y < kH; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(bytes.data() + y * kStride);
      for (int x = 0; x < kW; ++x) row[x] = value + static_cast<std::uint32_t>(y);
    }
  }
};

// Copies all kH rows into a tightly packed buffer, kW pixels per row.
std::vector<std::uint32_t> rows(const OutputFrames& f) {
  std::vector<std::uint32_t> out(kW * kH);
  EXPECT_TRUE(f.copyRows(0, kH, kW, out.data(), kW));
  return out;
}

std::uint32_t firstOfRow(const std::vector<std::uint32_t>& p, int y) { return p[static_cast<std::size_t>(y) * kW]; }

// Even with an empty damage list, the first frame reports Untracked. A take with nothing new put
// reports nothing drawn and no cursor change.
TEST(OutputFramesTest, TheFirstFrameIsEverythingAndNoFrameIsNothing) {
  OutputFrames f;
  EXPECT_FALSE(f.waitFirst(0));
  const std::vector<FrameRegion> none;
  f.put(Frame(0x100).bytes.data(), Frame::kStride, kW, kH, false, &none);
  EXPECT_TRUE(f.waitFirst(0));
  EXPECT_EQ(f.take().everything, Everything::Untracked);
  EXPECT_EQ(firstOfRow(rows(f), 5), 0x105u);
  const ScreenChanges still = f.take();
  EXPECT_TRUE(still.nothingDrawn());
  EXPECT_FALSE(still.cursorShape);
}

// Regions are x, y, width, height; the rows reported are the half-open span [top, bottom) of their
// union, clipped to the frame's 6 rows. For example, {0, -3, 4, 5} covers rows -3 to 1 and is
// clipped to 0 to 2, and {0, 5, 4, 9} ends at 6.
struct DamageCase {
  const char* name;
  std::vector<FrameRegion> regions;
  int top, bottom;  // the rows reported and copied
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class Damage : public testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(
    Regions, Damage,
    testing::Values(DamageCase{"OneBand", {{0, 2, 4, 2}}, 2, 4},
                    DamageCase{"TwoApartCopyTheRowsBetween", {{1, 1, 1, 1}, {0, 4, 2, 1}}, 1, 5},
                    DamageCase{"ClippedToTheFrame", {{0, -3, 4, 5}, {0, 5, 4, 9}}, 0, 6},
                    DamageCase{"EmptyRegionsAreNone", {{0, 1, 0, 3}, {0, 2, 4, 0}}, 0, 0},
                    DamageCase{"NoRegionIsNothingDrawn", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first frame and its take set a baseline of 0x100. Afterwards, only rows inside [top, bottom)
// should show the 0x200 frame. With no drawing, top and bottom are both 0, so every row keeps
// 0x100.
TEST_P(Damage, OnlyTheRowsNamedAreCopiedAndReported) {
  const DamageCase& c = GetParam();
  OutputFrames f;
  f.put(Frame(0x100).bytes.data(), Frame::kStride, kW, kH, false, nullptr);
  f.take();
  f.put(Frame(0x200).bytes.data(), Frame::kStride, kW, kH, false, &c.regions);
  const ScreenChanges changes = f.take();
  EXPECT_EQ(changes.everything, Everything::No);
  if (c.top < c.bottom) {
    EXPECT_EQ(changes.top, c.top);
    EXPECT_EQ(changes.bottom, c.bottom);
  } else {
    EXPECT_TRUE(changes.nothingDrawn());
  }
  const std::vector<std::uint32_t> p = rows(f);
  for (int y = 0; y < kH; ++y) {
    const std::uint32_t base = y >= c.top && y < c.bottom ? 0x200 : 0x100;
    EXPECT_EQ(firstOfRow(p, y), base + static_cast<std::uint32_t>(y)) << "row " << y;
  }
}

// Damage on rows 4 and 1 from two puts joins into rows 1 to 5. The take then clears it.
TEST(OutputFramesTest, DrawingsAddUpUntilTaken) {
  OutputFrames f;
  f.put(Frame(0).bytes.data(), Frame::kStride, kW, kH, false, nullptr);
  f.take();
  const std::vector<FrameRegion> a{{0, 4, 1, 1}}, b{{0, 1, 1, 1}};
  f.put(Frame(0).bytes.data(), Frame::kStride, kW, kH, false, &a);
  f.put(Frame(0).bytes.data(), Frame::kStride, kW, kH, false, &b);
  const ScreenChanges c = f.take();
  EXPECT_EQ(c.top, 1);
  EXPECT_EQ(c.bottom, 5);
  EXPECT_TRUE(f.take().nothingDrawn());
}

// A frame without damage is Untracked. A frame one row shorter counts as Geometry, even though its
// damage names a single pixel, and is copied whole: its last pixel is row 4, or 0x304. Asking for
// 6 rows then fails.
TEST(OutputFramesTest, AFrameOfUnknownDrawingOrAnotherSizeIsEverything) {
  OutputFrames f;
  f.put(Frame(0).bytes.data(), Frame::kStride, kW, kH, false, nullptr);
  f.take();
  f.put(Frame(0).bytes.data(), Frame::kStride, kW, kH, false, nullptr);
  EXPECT_EQ(f.take().everything, Everything::Untracked);
  const std::vector<FrameRegion> small{{0, 0, 1, 1}};
  f.put(Frame(0x300).bytes.data(), Frame::kStride, kW, kH - 1, false, &small);
  EXPECT_EQ(f.take().everything, Everything::Geometry);
  EXPECT_EQ(f.size().height, kH - 1);
  std::vector<std::uint32_t> p(kW * (kH - 1));
  ASSERT_TRUE(f.copyRows(0, kH - 1, kW, p.data(), kW));
  EXPECT_EQ(p.back(), 0x300u + kH - 2) << "a frame of a new size is copied whole";
  EXPECT_FALSE(f.copyRows(0, kH, kW, p.data(), kW)) << "rows it does not have";
}

// After a pause of its source, the frame held may be old: the next look is
// everything even before a frame comes, and the first frame after is copied
// whole, whatever its damage says (drawings of the pause are not in it).
TEST(OutputFramesTest, AfterAResumeTheNextLookIsEverythingAndTheNextFrameWhole) {
  // The frame at 0x200 names only row 2, yet row 5 reads 0x205, so it was copied whole. The frame
  // at 0x300 updates row 2 alone.
  OutputFrames f;
  f.put(Frame(0x100).bytes.data(), Frame::kStride, kW, kH, false, nullptr);
  f.take();
  f.resumed();
  EXPECT_FALSE(f.waitFresh(0));
  EXPECT_EQ(f.take().everything, Everything::Untracked) << "no frame yet";
  const std::vector<FrameRegion> oneRow{{0, 2, 1, 1}};
  f.put(Frame(0x200).bytes.data(), Frame::kStride, kW, kH, false, &oneRow);
  EXPECT_TRUE(f.waitFresh(0));
  EXPECT_EQ(f.take().everything, Everything::Untracked);
  EXPECT_EQ(firstOfRow(rows(f), 5), 0x205u) << "a row outside the damage";
  f.put(Frame(0x300).bytes.data(), Frame::kStride, kW, kH, false, &oneRow);
  const std::vector<std::uint32_t> p = rows(f);
  EXPECT_EQ(firstOfRow(p, 2), 0x302u);
  EXPECT_EQ(firstOfRow(p, 5), 0x205u) << "damage counts again after the first frame";
}

// Source row 5 becomes the kept row 0, so row 0 reads 0x105.
TEST(OutputFramesTest, ABottomUpFrameIsKeptTopDown) {
  OutputFrames f;
  f.put(Frame(0x100).bytes.data(), Frame::kStride, kW, kH, true, nullptr);
  EXPECT_EQ(firstOfRow(rows(f), 0), 0x100u + kH - 1);
}

// Once ended, waitFirst returns false with no frame ever put. The 60 s timeout means a waiter left
// asleep would show up as a stalled test.
TEST(OutputFramesTest, TheEndWakesAWaiterAndSaysNoFrame) {
  OutputFrames f;
  f.end();
  EXPECT_TRUE(f.ended());
  EXPECT_FALSE(f.waitFirst(60000));
}

}  // namespace
