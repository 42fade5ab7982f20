// The primary-screen capture in the normal and stretch fits, and the warning
// when a fit cannot hold the screen.

#include "capture_fixture.h"

namespace {

// One corner-fit case: the fit mode, the panel picture size pW x pH and the primary screen size sW
// x sH.
struct CornerCase {
  const char* name;
  int fit;
  int pW, pH, sW, sH;
};
// Lets the test framework print a parameter by its case name instead of its raw bytes.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

// Normal and stretch retrieve a panel-sized picture aligned at the top-left
// corner; the platform writes what the screen does not cover black.
const CornerCase kCornerCases[] = {
    {"NormalScreenAtPanelSize", kForceNormal, 800, 600, 800, 600},
    {"NormalScreenLargerGivesItsTopLeftPart", kForceNormal, 1600, 1200, 1920, 1200},
    {"NormalScreenSmallerLeavesTheRestBlack", kForceNormal, 1600, 1200, 1280, 1024},
    {"StretchScreenInTheTopLeftCorner", kForceStretch, 1600, 1200, 1280, 1024},
    {"StretchPortraitPanel", kForceStretch, 1200, 1600, 1024, 768},
};

class CornerFit : public CaptureTest, public ::testing::WithParamInterface<CornerCase> {};

// The expected picture is built byte for byte: rows are stored bottom-up, pictureStride(pW) bytes
// apart, with three bytes per pixel taken from the low, middle and high bytes of the pattern
// value. In NormalScreenSmallerLeavesTheRestBlack, pixel (1300, 10) lies past sW = 1280 and is
// expected as 0.
TEST_P(CornerFit, ScreenOccupiesTheTopLeftCorner) {
  const CornerCase& c = GetParam();
  showOnPrimary(c.sW, c.sH);
  session().mainScreenForceMode = c.fit;
  ASSERT_EQ(OV_CaptureMainScreen(c.pW, c.pH), kOk);
  std::vector<std::uint8_t> want(pictureStride(c.pW) * c.pH);
  for (int y = 0; y < c.pH; ++y) {
    // Picture row y sits at row pH - 1 - y, so y = 0 is the last row in memory.
    std::uint8_t* row = want.data() + std::size_t(c.pH - 1 - y) * pictureStride(c.pW);
    for (int x = 0; x < c.pW; ++x) {
      const std::uint32_t v = x < c.sW && y < c.sH ? patternAt(x, y) : 0;
      row[x * 3] = v & 0xFF;
      row[x * 3 + 1] = (v >> 8) & 0xFF;
      row[x * 3 + 2] = (v >> 16) & 0xFF;
    }
  }
  EXPECT_TRUE(bufferEquals(want));
  // A capture that fits shows no warning box and never sleeps.
  EXPECT_TRUE(s.sim.ui.boxes().empty());
  EXPECT_TRUE(s.sim.clock.sleeps().empty());
  expectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Fits, CornerFit, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One oversize case; timedBoxBound decides whether the session routes the warning through the
// simulator's timed box.
struct OversizeCase {
  const char* name;
  int fit;
  bool timedBoxBound;
  int sW, sH;
};
void PrintTo(const OversizeCase& c, std::ostream* os) { *os << c.name; }

const OversizeCase kOversizeCases[] = {
    {"StretchWiderPlainBox", kForceStretch, false, 1920, 1080},
    {"CentreTallerTimedBox", kForceCentre, true, 1280, 1300},
};

class Oversize : public CaptureTest, public ::testing::WithParamInterface<OversizeCase> {};

// Each of the two captures warns once and sleeps 2000 ms, giving two boxes and two sleeps, and the
// picture buffer stays untouched. In StretchWiderPlainBox the 1920-wide screen is wider than the
// 1600 panel; in CentreTallerTimedBox the 1300-high screen is taller than 1200.
TEST_P(Oversize, WarnsPausesAndKeepsThePreviousPicture) {
  const OversizeCase& c = GetParam();
  showOnPrimary(c.sW, c.sH);
  session().mainScreenForceMode = c.fit;
  if (c.timedBoxBound) session().messageBoxTimeout = &s.sim.timedBox;

  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);
  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);

  EXPECT_TRUE(bufferUntouched());
  EXPECT_EQ(s.sim.clock.sleeps(), (std::vector<std::uint32_t>{2000, 2000}));
  // With the timed box bound, only it is used, with a 4000 ms timeout, and its text differs from
  // the plain box's.
  if (c.timedBoxBound) {
    const auto boxes = s.sim.timedBox.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "系统主屏幕分辨率超过Kelvaro所支持的最高分辨率\n请确保分辨率在1600x1200以下");
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(boxes[0].timeoutMs, 4000u);
    EXPECT_TRUE(s.sim.ui.boxes().empty());
  } else {
    const auto boxes = s.sim.ui.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "不能捕获屏幕图像!");
    EXPECT_EQ(boxes[0].caption, "警告");
  }
  expectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Fits, Oversize, ::testing::ValuesIn(kOversizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
