// The centre fit: the screen in the middle of a white picture, with a black
// outline when both margins leave room for it.

#include "capture_fixture.h"

namespace {

struct CentreCase {
  const char* name;
  int pW, pH, sW, sH;
  bool frame;
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

const CentreCase kCentreCases[] = {
    {"ExactSizeIsTheScreen", 800, 600, 800, 600, false},
    {"MarginOfOneNoFrame", 800, 600, 798, 598, false},
    {"MarginOfThreeOddHeightNoFrame", 800, 600, 794, 595, false},  // extra white row on top
    {"ThreeOnOneAxisIsEnoughToDropTheFrame", 1600, 1200, 1594, 1000, false},
    {"MarginOfFourFramed", 800, 600, 792, 592, true},
    {"Panel1600x1200Screen1280x1024", 1600, 1200, 1280, 1024, true},
    {"OddMarginsFramed", 1600, 1200, 1279, 1023, true},  // extra column right, row on top
};

// The expected picture, built from the outline's description: 2 pixels wide,
// its outer edge 4 pixels from the screen on every side.
std::vector<std::uint8_t> centred(const CentreCase& c) {
  const int offX = (c.pW - c.sW) / 2;
  const int offY = (c.pH - c.sH) / 2;
  auto inRect = [](int x, int row, int x0, int row0, int x1, int row1) {
    return x >= x0 && x < x1 && row >= row0 && row < row1;
  };
  std::vector<std::uint8_t> pic(pictureStride(c.pW) * c.pH);
  for (int row = 0; row < c.pH; ++row) {  // memory rows: 0 is the bottom
    for (int x = 0; x < c.pW; ++x) {
      std::uint32_t v = 0xFFFFFF;
      if (inRect(x, row, offX, offY, offX + c.sW, offY + c.sH)) {
        v = patternAt(x - offX, c.sH - 1 - (row - offY));
      } else if (c.frame && inRect(x, row, offX - 4, offY - 4, offX + c.sW + 4, offY + c.sH + 4) &&
                 !inRect(x, row, offX - 2, offY - 2, offX + c.sW + 2, offY + c.sH + 2)) {
        v = 0;
      }
      std::uint8_t* p = pic.data() + std::size_t(row) * pictureStride(c.pW) + x * 3;
      p[0] = v & 0xFF;
      p[1] = (v >> 8) & 0xFF;
      p[2] = (v >> 16) & 0xFF;
    }
  }
  return pic;
}

class CentreFit : public CaptureTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CentreFit, PictureMatchesTheLayout) {
  const CentreCase& c = GetParam();
  showOnPrimary(c.sW, c.sH);
  session().mainScreenForceMode = kForceCentre;
  ASSERT_EQ(OV_CaptureMainScreen(c.pW, c.pH), kOk);
  EXPECT_TRUE(bufferEquals(centred(c)));
  expectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentreFit, ::testing::ValuesIn(kCentreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers for the commonest case, stated directly.
TEST_F(CaptureTest, Centre1280x1024On1600x1200HasItsFrameAtTheKnownRowsAndColumns) {
  showOnPrimary(1280, 1024);
  session().mainScreenForceMode = kForceCentre;
  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);
  auto at = [](int x, int memoryRow) { return pixel(1600, 1200, x, 1199 - memoryRow); };
  // Screen pixel (0, 0 from the top) lands at column 160, memory row 88 + 1023.
  EXPECT_EQ(at(160, 88 + 1023), patternAt(0, 0));
  EXPECT_EQ(at(1439, 88), patternAt(1279, 1023));
  for (int row : {84, 85, 1114, 1115}) EXPECT_EQ(at(800, row), 0u) << "row " << row;
  for (int row : {83, 86, 87, 1112, 1113, 1116})
    EXPECT_EQ(at(800, row), 0xFFFFFFu) << "row " << row;
  for (int x : {156, 157, 1442, 1443}) EXPECT_EQ(at(x, 600), 0u) << "column " << x;
  for (int x : {155, 158, 159, 1440, 1441, 1444})
    EXPECT_EQ(at(x, 600), 0xFFFFFFu) << "column " << x;
}

}  // namespace
