// The pointer: the drawing rules, the arrow's planes, and where each capture
// draws it.

#include "capture/arrow_cursor.h"
#include "capture/cursor_drawing.h"
#include "capture_fixture.h"

namespace {

// The background differs from black, white and the test colours, so keeping, inverting and
// blending each give a distinct value.
constexpr std::uint32_t kBackground = 0x123456;

void setBit(std::array<std::uint8_t, CursorImage::kPlaneRowBytes * CursorImage::kMaxSide>& plane,
            int x, int y) {
  // Plane rows are kPlaneRowBytes wide with the leftmost pixel in the top bit: x = 9 sets mask
  // 0x40 in byte 1 of its row.
  plane[y * CursorImage::kPlaneRowBytes + x / 8] |= 0x80 >> (x % 8);
}

// A one-row cursor of four pixels; the rules apply pixel by pixel.
struct RuleCase {
  // One drawing-rule case: per-pixel AND and XOR bits, a colour image used when colour is set, and
  // the expected 0xRRGGBB result.
  const char* name;
  bool colour;
  bool alpha;
  int andBits[4];
  int xorBits[4];          // monochrome
  std::uint32_t image[4];  // colour, 0xAARRGGBB
  std::uint32_t want[4];
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Monochrome: AND 0/XOR 0 gives black, 0/1 white, 1/0 keeps the background and 1/1 inverts it.
// Colour without alpha: a clear AND bit puts the image colour in, a set one XORs it into the
// background. With alpha the AND bits are ignored and the results match a straight blend rounded
// to nearest. For example, red 0x12 under white at alpha 0x80 gives 18 * 127 / 255 + 255 * 128 /
// 255 ≈ 137 = 0x89.
const RuleCase kRuleCases[] = {
    {"MonochromeBlackWhiteKeepInvert",
     false,
     false,
     {0, 0, 1, 1},
     {0, 1, 0, 1},
     {},
     {0x000000, 0xFFFFFF, kBackground, kBackground ^ 0xFFFFFF}},
    {"ColourWithoutAlphaMasksThenXors",
     true,
     false,
     {0, 1, 1, 0},
     {},
     {0xABCDEF, 0, 0x0000FF, 0},
     {0xABCDEF, kBackground, kBackground ^ 0x0000FF, 0x000000}},
    {"ColourWithAlphaBlendsAndIgnoresTheMask",
     true,
     true,
     {1, 0, 1, 1},
     {},
     {0xFF0000FF, 0x00FFFFFF, 0x80FFFFFF, 0x80000000},
     {0x0000FF, kBackground, 0x899AAB, 0x091A2B}},
};

class DrawingRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DrawingRules, EachPixelFollowsThePlatformRule) {
  const RuleCase& c = GetParam();
  CursorImage cur;
  cur.width = 4;
  cur.height = 1;
  cur.hasColour = c.colour;
  cur.hasAlpha = c.alpha;
  for (int x = 0; x < 4; ++x) {
    if (c.andBits[x]) setBit(cur.andPlane, x, 0);
    if (c.xorBits[x]) setBit(cur.xorPlane, x, 0);
    cur.colour[x] = c.image[x];
  }
  std::vector<std::uint32_t> bits(4 * 3, kBackground);  // 4 x 3, cursor on the middle row
  // drawCursor takes the target as pixels, width and height, then the cursor and a position, here
  // x 0 on row 1.
  drawCursor({bits.data(), 4, 3}, cur, 0, 1);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(bits[4 + x], c.want[x]) << "pixel " << x;
    // Rows 0 and 2 must keep the background, so drawing stays within the cursor's own row.
    EXPECT_EQ(bits[x], kBackground);
    EXPECT_EQ(bits[8 + x], kBackground);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, DrawingRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the four placements overlaps the 2 x 2 bitmap by one pixel at a different corner, so
// clipping is exercised on every edge. (-2, -2) covers only (0, 0), (1, 1) only (1, 1), (-2, 1)
// only (0, 1), and (1, -2) only (1, 0).
TEST(CursorDrawing, ClipsAtEveryEdge) {
  CursorImage white;  // 3 x 3 solid white
  white.width = white.height = 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) setBit(white.xorPlane, x, y);
  // A 2 x 2 bitmap inside a guarded vector: any stray write shows in the guard.
  std::vector<std::uint32_t> mem(2 * 2 + 8, 0xABCDEF);
  const BitmapPixels target{mem.data() + 4, 2, 2};
  for (Point at : {Point{-2, -2}, Point{1, 1}, Point{-2, 1}, Point{1, -2}}) {
    std::fill(mem.begin() + 4, mem.begin() + 8, 0);
    drawCursor(target, white, at.x, at.y);
  }
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(mem[i], 0xABCDEFu) << "guard " << i;
  drawCursor(target, white, 5, 5);  // wholly outside: nothing
  // At (-1, 1) the cursor covers bitmap pixels (0, 1) and (1, 1); mem[4 + 2] is (0, 1) because
  // rows are two pixels wide.
  drawCursor(target, white, -1, 1);
  EXPECT_EQ(mem[4 + 2], 0xFFFFFFu);  // (0, 1)
}

// The arrow's rows as the pointer was designed: AND and XOR, first two bytes.
const std::uint8_t kArrowAnd[18][2] = {
    {0x7F, 0xFF}, {0x3F, 0xFF}, {0x1F, 0xFF}, {0x0F, 0xFF}, {0x07, 0xFF}, {0x03, 0xFF},
    {0x01, 0xFF}, {0x00, 0xFF}, {0x00, 0x7F}, {0x00, 0x3F}, {0x01, 0xFF}, {0x10, 0xFF},
    {0x30, 0xFF}, {0x78, 0x7F}, {0xF8, 0x7F}, {0xFC, 0x3F}, {0xFC, 0x3F}, {0xFE, 0x3F}};
// Only the first two bytes of the first 18 rows are listed. The tests below expect rows 18 to 31,
// and bytes 2 and 3 of every row, to be all set in the AND plane and clear in the XOR plane.
const std::uint8_t kArrowXor[18][2] = {
    {0x00, 0x00}, {0x00, 0x00}, {0x40, 0x00}, {0x60, 0x00}, {0x70, 0x00}, {0x78, 0x00},
    {0x7C, 0x00}, {0x7E, 0x00}, {0x7F, 0x00}, {0x7F, 0x80}, {0x7C, 0x00}, {0x6C, 0x00},
    {0x46, 0x00}, {0x06, 0x00}, {0x03, 0x00}, {0x03, 0x00}, {0x01, 0x80}, {0x01, 0x80}};

TEST(ArrowCursor, PlanesAreTheDesignedArrow) {
  const CursorImage& arrow = OV_CreateArrowCursor();
  ASSERT_EQ(arrow.width, 32);
  ASSERT_EQ(arrow.height, 32);
  EXPECT_FALSE(arrow.hasColour);
  for (int row = 0; row < 32; ++row) {
    const std::uint8_t* a = &arrow.andPlane[row * CursorImage::kPlaneRowBytes];
    const std::uint8_t* x = &arrow.xorPlane[row * CursorImage::kPlaneRowBytes];
    const bool drawn = row < 18;
    EXPECT_EQ(a[0], drawn ? kArrowAnd[row][0] : 0xFF) << "row " << row;
    EXPECT_EQ(a[1], drawn ? kArrowAnd[row][1] : 0xFF) << "row " << row;
    EXPECT_EQ(x[0], drawn ? kArrowXor[row][0] : 0x00) << "row " << row;
    EXPECT_EQ(x[1], drawn ? kArrowXor[row][1] : 0x00) << "row " << row;
    // a[2] & a[3] is 0xFF only when both bytes are 0xFF, and x[2] | x[3] is 0 only when both are
    // 0.
    EXPECT_EQ(a[2] & a[3], 0xFF) << "row " << row;
    EXPECT_EQ(x[2] | x[3], 0x00) << "row " << row;
  }
}

TEST(ArrowCursor, IsTenWideEighteenHighWithABlackTip) {
  const CursorImage& arrow = OV_CreateArrowCursor();
  // right and bottom end one past the furthest pixel whose AND bit is clear, that is, any pixel
  // the arrow paints rather than keeps.
  int right = 0, bottom = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (CursorImage::bit(arrow.andPlane, x, y)) continue;
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  EXPECT_EQ(right, 10);
  EXPECT_EQ(bottom, 18);
  // The tip has both bits clear, which the monochrome rule draws black.
  EXPECT_FALSE(CursorImage::bit(arrow.andPlane, 0, 0));
  EXPECT_FALSE(CursorImage::bit(arrow.xorPlane, 0, 0));
}

// A 4 x 4 white block with its hot spot at (2, 1).
CursorImage whiteBlock() {
  CursorImage c;
  c.width = c.height = 4;
  c.hotX = 2;
  c.hotY = 1;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) setBit(c.xorPlane, x, y);
  return c;
}

// At x = 800 the block spans 798 to 801 and column 799 is white. At x = 801 it would still cover
// 799, so the expected 0 shows the pointer is dropped entirely past the width rather than clipped.
// Column 797 lies left of the block both times.
TEST_F(CaptureTest, MainPointerIsDrawnUpToXEqualToTheScreenWidth) {
  displays.setSize(SimDisplays::kPrimaryName, 800, 600);
  screen.setCursor(whiteBlock());
  struct Case {
    int x;
    std::uint32_t at799;  // picture pixel (799, 9)
  };
  for (Case c : {Case{800, 0xFFFFFF}, Case{801, 0x000000}}) {
    screen.setCursorPosition(c.x, 10);
    ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
    EXPECT_EQ(pixel(800, 600, 799, 9), c.at799) << "pointer x " << c.x;
    EXPECT_EQ(pixel(800, 600, 797, 9), 0u) << "pointer x " << c.x;
  }
}

TEST_F(CaptureTest, MainPointerSitsAtItsHotSpot) {
  displays.setSize(SimDisplays::kPrimaryName, 800, 600);
  screen.setCursor(whiteBlock());
  screen.setCursorPosition(100, 50);
  ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  // (98, 49) and (101, 52) are opposite corners of the block; the three zero pixels lie one step
  // outside it to the left, right and below.
  EXPECT_EQ(pixel(800, 600, 98, 49), 0xFFFFFFu);
  EXPECT_EQ(pixel(800, 600, 101, 52), 0xFFFFFFu);
  EXPECT_EQ(pixel(800, 600, 97, 49), 0u);
  EXPECT_EQ(pixel(800, 600, 102, 52), 0u);
  EXPECT_EQ(pixel(800, 600, 98, 53), 0u);
}

// A primary that does not start at the desktop's origin (another screen left
// of it and above): the pointer is placed in the screen's own coordinates, and
// the x test is against the screen's right edge.
TEST_F(CaptureTest, MainPointerIsPlacedByThePrimarysPosition) {
  // The primary sits at desktop (1280, 200), so desktop pointer (1380, 250) maps to screen (100,
  // 50), giving the same corners as the previous test.
  displays.setSize(SimDisplays::kPrimaryName, 800, 600);
  displays.place(SimDisplays::kPrimaryName, 1280, 200);
  screen.setCursor(whiteBlock());
  screen.setCursorPosition(1280 + 100, 200 + 50);
  ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  EXPECT_EQ(pixel(800, 600, 98, 49), 0xFFFFFFu);
  EXPECT_EQ(pixel(800, 600, 101, 52), 0xFFFFFFu);
  EXPECT_EQ(pixel(800, 600, 97, 49), 0u);
  EXPECT_EQ(pixel(800, 600, 102, 53), 0u);
  // Desktop x 2080 is screen x 800, still drawn; 2081 is screen x 801, dropped.
  for (int x : {1280 + 800, 1280 + 801}) {
    screen.setCursorPosition(x, 210);
    ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
    EXPECT_EQ(pixel(800, 600, 799, 9), x == 1280 + 800 ? 0xFFFFFFu : 0u) << "pointer x " << x;
  }
}

// A failed cursor query does not fail the capture: it returns kOk, logs a warning, and the pixel
// under the pointer keeps the screen pattern.
TEST_F(CaptureTest, FailedCursorQueryWarnsAndCapturesWithoutPointer) {
  showOnPrimary(800, 600);
  screen.setCursor(whiteBlock());
  screen.setCursorPosition(100, 50);
  screen.fail.cursor = true;
  ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  EXPECT_EQ(pixel(800, 600, 100, 50), patternAt(100, 50));
  EXPECT_TRUE(s.logged(" Warnning: OV_CaptureMainScreen: cannot get cursor info.\n"));
  expectAllReleased();
}

class ExtPointer : public CaptureTest {
 protected:
  // The mirror is painted one gray, so kept, black and white arrow pixels can each be told apart.
  static constexpr std::uint32_t kGray = 0x808080;

  // The mirror right of the 1920-wide primary, as the mode switch places it.
  void showMirror(int w, int h, int x = 1920, int y = 0) {
    displays.setSize(SimDisplays::kMirrorName, w, h);
    displays.place(SimDisplays::kMirrorName, x, y);
    displays.paint(SimDisplays::kMirrorName, [](int, int) { return kGray; });
  }

  // The arrow as drawn over gray with its tip at (left, top) of a w x h picture.
  ::testing::AssertionResult arrowAt(int w, int h, int left, int top) {
    // Each arrow pixel follows the monochrome rule over gray: a set AND bit keeps gray, else a set
    // XOR bit gives white, else black. The loop bounds clip the 32 x 32 arrow at the picture's
    // right and bottom edges.
    const CursorImage& arrow = OV_CreateArrowCursor();
    for (int y = 0; y < 32 && top + y < h; ++y) {
      for (int x = 0; x < 32 && left + x < w; ++x) {
        const bool keep = CursorImage::bit(arrow.andPlane, x, y);
        const bool white = CursorImage::bit(arrow.xorPlane, x, y);
        const std::uint32_t want = keep ? kGray : white ? 0xFFFFFF : 0;
        const std::uint32_t got = pixel(w, h, left + x, top + y);
        if (got != want)
          return ::testing::AssertionFailure() << "arrow pixel " << x << "," << y << " is " << got;
      }
    }
    return ::testing::AssertionSuccess();
  }

  bool untouchedGray(int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixel(w, h, x, y) != kGray) return false;
    return true;
  }
};

// With the mirror 800 wide at desktop x 1920, x 1921 to 2719 are drawn at x - 1920, so 2719 lands
// at 799 where one arrow column fits. The left edge 1920 and 2720, one past the right edge, are
// not drawn, unlike the main capture, which draws at x equal to the width. x 1000 is on the
// primary.
TEST_F(ExtPointer, ArrowIsDrawnOnlyStrictlyInsideTheVirtualDisplay) {
  showMirror(800, 600);
  struct Case {
    int x;
    int drawnAt;  // -1: not drawn
  };
  for (Case c : {Case{1000, -1}, Case{1920, -1}, Case{1921, 1}, Case{2020, 100}, Case{2719, 799},
                 Case{2720, -1}}) {
    screen.setCursorPosition(c.x, 50);
    ASSERT_EQ(OV_CaptureExtScreen(), kOk);
    if (c.drawnAt < 0) {
      EXPECT_TRUE(untouchedGray(800, 600)) << "pointer x " << c.x;
    } else {
      EXPECT_TRUE(arrowAt(800, 600, c.drawnAt, 50)) << "pointer x " << c.x;
    }
  }
  expectAllReleased();
}

// Wherever the virtual display stands, and whatever precedes it in the
// enumeration, the arrow is placed by the display's own position.
TEST_F(ExtPointer, ArrowIsPlacedByTheVirtualDisplaysPosition) {
  const auto primaryModes = displays.primary().modes;
  const auto mirrorModes = displays.mirror().modes;
  displays.clearDevices();
  displays.addDevice(SimDisplays::kMirrorName, SimDisplays::kMirrorString, false, mirrorModes);
  displays.addDevice(SimDisplays::kPrimaryName, "Standard Display Adapter", true, primaryModes);
  displays.setSize(SimDisplays::kPrimaryName, 1920, 1080);
  struct Case {
    int x, y;  // the display's top-left corner on the desktop
  };
  // The display is placed right of the primary, below it and at negative x. Each time the arrow's
  // tip must land at (10, 20); for the display at (-800, 100) the pointer is at (-790, 120).
  for (Case c : {Case{1920, 0}, Case{0, 1080}, Case{-800, 100}}) {
    showMirror(800, 600, c.x, c.y);
    screen.setCursorPosition(c.x + 10, c.y + 20);
    ASSERT_EQ(OV_CaptureExtScreen(), kOk);
    EXPECT_TRUE(arrowAt(800, 600, 10, 20)) << "display at " << c.x << "," << c.y;
  }
}

TEST_F(ExtPointer, PictureHasTheVirtualDisplaysOwnSize) {
  displays.setSize(SimDisplays::kMirrorName, 600, 800);
  displays.paint(SimDisplays::kMirrorName, patternAt);
  // The pointer is on the primary, so no arrow is drawn over the pattern.
  screen.setCursorPosition(0, 0);  // on the primary
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  EXPECT_EQ(pixel(600, 800, 0, 0), patternAt(0, 0));
  EXPECT_EQ(pixel(600, 800, 599, 799), patternAt(599, 799));
  // The byte just past 600 * 800 * 3 still holds kUntouched, so the capture wrote nothing beyond a
  // picture of that size.
  EXPECT_EQ(buffer()[600 * 800 * 3], kUntouched);
}

}  // namespace
