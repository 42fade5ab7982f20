// The rules by which the program arranges an X screen's outputs, as tables:
// sizes compared in the desktop's orientation (a rotated primary), neighbours
// that keep their distance, the extension display's place, the scaling.

#include "platform/x11/display_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

// These overloads make gtest print a failing size as 1920x1080, an offered size as 1920x1080@60,
// and a rect as 800x600+1920+0.
void PrintTo(const LayoutSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
void PrintTo(const OfferedSize& s, std::ostream* os) { *os << s.size.width << "x" << s.size.height << "@" << s.hz; }
void PrintTo(const LayoutRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace {

// mode is the size as the mode lists it, and desktop is the size it takes on the desktop under
// rotation.
struct OrientationCase {
  const char* why;
  LayoutSize mode;
  std::uint16_t rotation;
  LayoutSize desktop;
};

const OrientationCase kOrientations[] = {
    {"upright", {1920, 1080}, kRotateNone, {1920, 1080}},
    {"a quarter turn left shows the mode on its side", {1920, 1080}, kRotate90, {1080, 1920}},
    {"upside down keeps the sides", {1920, 1080}, kRotate180, {1920, 1080}},
    {"a quarter turn right", {1920, 1080}, kRotate270, {1080, 1920}},
    {"reflected as well (X reflect, 16) still turns", {1280, 1024}, kRotate90 | 16, {1024, 1280}},
    // The panel's landscape size on a portrait primary needs a portrait mode.
    {"the mode for the panel's 800 x 600 on a turned primary", {800, 600}, kRotate270, {600, 800}},
};

// A quarter turn swaps width and height, and swapping again undoes it, so each row is checked both
// ways: from the mode to the desktop, and from the desktop back to the mode.
TEST(DisplayLayoutTest, SizesCompareInTheDesktopsOrientation) {
  for (const OrientationCase& c : kOrientations) {
    EXPECT_EQ(desktopSize(c.mode, c.rotation), c.desktop) << c.why;
    EXPECT_EQ(desktopSize(c.desktop, c.rotation), c.mode) << c.why << ": and back";
  }
}

// A primary turned a quarter (a portrait monitor), as RandR reports it: its
// CRTC 1080 x 1920 on the desktop, its modes in their own 1920 x 1080.
TEST(DisplayLayoutTest, ATurnedPrimaryOffersItsCurrentSizeAndThePanelsInTheDesktopsOrientation) {
  // Modes as listed for an unturned output, with their refresh rates.
  const std::vector<OfferedSize> modes{{{1920, 1080}, 60}, {{1280, 1024}, 75}, {{600, 800}, 60}};
  const std::vector<OfferedSize> offered = offeredSizes(modes, kRotate90);
  // Expected: the three modes swapped into the desktop's orientation, with 600 x 800 turned into
  // 800 x 600, followed by 600 x 800, 1600 x 1200 and 1200 x 1600 at 60 Hz, so 800 x 600 appears
  // only once.
  const std::vector<OfferedSize> want{{{1080, 1920}, 60}, {{1024, 1280}, 75}, {{800, 600}, 60},
                                      {{600, 800}, 60},   {{1600, 1200}, 60}, {{1200, 1600}, 60}};
  EXPECT_EQ(offered, want);
  // The start-up size, read off the CRTC, is one the primary can be given back.
  const auto current = std::find(offered.begin(), offered.end(), OfferedSize{{1080, 1920}, 60});
  EXPECT_NE(current, offered.end());
  // With no rotation, the first mode is offered unchanged.
  EXPECT_EQ(offeredSizes(modes, kRotateNone)[0], (OfferedSize{{1920, 1080}, 60}));
}

// before and after are the changed output's rect. others are the remaining outputs, and moved is
// where they are expected to end up, in the same order.
struct NeighbourCase {
  const char* why;
  LayoutRect before;
  LayoutRect after;
  std::vector<LayoutRect> others;
  std::vector<LayoutRect> moved;
};

// A laptop at (0, 0), the primary at (1920, 0), a monitor right of it.
const NeighbourCase kNeighbours[] = {
    {"the primary shrinks: the right one comes closer, the laptop stays",
     {1920, 0, 2560, 1440}, {1920, 0, 800, 600},
     {{0, 0, 1920, 1080}, {4480, 0, 1280, 1024}},
     {{0, 0, 1920, 1080}, {2720, 0, 1280, 1024}}},
    {"and grows back",
     {1920, 0, 800, 600}, {1920, 0, 2560, 1440},
     {{0, 0, 1920, 1080}, {2720, 0, 1280, 1024}},
     {{0, 0, 1920, 1080}, {4480, 0, 1280, 1024}}},
    {"one below keeps its distance from the bottom edge",
     {0, 0, 1920, 1080}, {0, 0, 1600, 1200}, {{0, 1080, 1280, 1024}}, {{0, 1200, 1280, 1024}}},
    {"a gap is kept", {0, 0, 1920, 1080}, {0, 0, 800, 600}, {{2000, 0, 1024, 768}}, {{880, 0, 1024, 768}}},
    {"one overlapping the old edge is not a neighbour",
     {0, 0, 1920, 1080}, {0, 0, 800, 600}, {{1900, 0, 1024, 768}}, {{1900, 0, 1024, 768}}},
    {"one left of it never moves", {1920, 0, 1920, 1080}, {1920, 0, 1600, 1200},
     {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}},
};

// In the first case the primary's right edge goes from 1920 + 2560 = 4480 to 1920 + 800 = 2720, so
// the monitor at 4480 moves to 2720. In the gap case the edge falls from 1920 to 800, and the
// output at 2000 moves to 880, keeping its 80-pixel gap.
TEST(DisplayLayoutTest, NeighboursKeepTheirDistance) {
  for (const NeighbourCase& c : kNeighbours) {
    EXPECT_EQ(keepNeighbours(c.others, c.before, c.after), c.moved) << c.why;
  }
}

// outputs are the outputs already present; place is the expected rect for the 800 x 600 extension
// display.
struct PlaceCase {
  const char* why;
  std::vector<LayoutRect> outputs;
  LayoutRect place;
};

const PlaceCase kPlaces[] = {
    {"one output at the origin", {{0, 0, 1920, 1080}}, {1920, 0, 800, 600}},
    {"right of the rightmost, not of the primary",
     {{0, 0, 1920, 1080}, {1920, 0, 1920, 1200}, {3840, 0, 1280, 1024}}, {5120, 0, 800, 600}},
    {"the rightmost listed first", {{3840, 200, 1280, 1024}, {0, 0, 3840, 2160}}, {5120, 200, 800, 600}},
    {"of two ending equally far right, level with the higher",
     {{0, 500, 1920, 1080}, {0, -300, 1920, 800}}, {1920, -300, 800, 600}},
    {"no outputs", {}, {0, 0, 800, 600}},
};

// In the third case the rightmost output ends at 3840 + 1280 = 5120, so the display goes to x 5120
// at that output's y of 200, whatever the list order.
TEST(DisplayLayoutTest, TheExtensionDisplayGoesRightOfTheRightmostOutput) {
  for (const PlaceCase& c : kPlaces) {
    EXPECT_EQ(rightOfRightmost(c.outputs, {800, 600}), c.place) << c.why;
    for (const LayoutRect& o : c.outputs) {
      // The intervals are half-open, so a display that only touches an output's edge does not
      // count as overlapping it.
      const bool overlaps = c.place.x < o.right() && o.x < c.place.right() &&
                            c.place.y < o.bottom() && o.y < c.place.bottom();
      EXPECT_FALSE(overlaps) << c.why << ": never over an output";
    }
  }
}

// The area the server derives from a transform: the bounds of the mode's
// corners, rounded outwards.
LayoutSize derivedArea(LayoutSize shown, const std::array<std::int32_t, 9>& m) {
  // m[0] and m[4] are read as fixed-point scale factors with 65536 meaning 1; rounding up makes a
  // factor a little above the exact ratio still cover the whole panel.
  const double sx = m[0] / 65536.0;
  const double sy = m[4] / 65536.0;
  return {static_cast<int>(std::ceil(shown.width * sx)), static_cast<int>(std::ceil(shown.height * sy))};
}

struct ScaleCase {
  const char* why;
  LayoutSize mode;
  std::uint16_t rotation;
  LayoutSize desktop;
};

const ScaleCase kScales[] = {
    {"1920 x 1080 into 800 x 600", {1920, 1080}, kRotateNone, {800, 600}},
    {"2560 x 1440 into 1600 x 1200", {2560, 1440}, kRotateNone, {1600, 1200}},
    {"a turned 1920 x 1080 into 800 x 600", {1920, 1080}, kRotate90, {800, 600}},
    {"3840 x 2160 into 800 x 600", {3840, 2160}, kRotateNone, {800, 600}},
    {"smaller than the panel's size scales up", {1366, 768}, kRotateNone, {1600, 1200}},
};

// Besides the derived area, the off-diagonal terms m[1] and m[3] must be 0 and m[8] must be 65536,
// so the transform only scales. A mode already at the wanted size gets the identity.
TEST(DisplayLayoutTest, ScalingShowsExactlyThePanelsSize) {
  for (const ScaleCase& c : kScales) {
    const auto m = scalingTransform(c.mode, c.rotation, c.desktop);
    EXPECT_EQ(derivedArea(desktopSize(c.mode, c.rotation), m), c.desktop) << c.why;
    EXPECT_EQ(m[1], 0) << c.why;
    EXPECT_EQ(m[3], 0) << c.why;
    EXPECT_EQ(m[8], 65536) << c.why;
  }
  EXPECT_EQ(scalingTransform({1920, 1080}, kRotateNone, {1920, 1080}), identityTransform());
}

}  // namespace
