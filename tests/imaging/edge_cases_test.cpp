// The conversions' edge cases, as tables of named cases with one runner each.
#include <initializer_list>
#include <string>
#include <utility>

#include "imaging/bilinear_resize.h"
#include "imaging_fixture.h"

namespace {

// Default thresholds t0 to t5; the cases copy them and change a single byte, t4 or t5.
constexpr std::array<std::uint8_t, 6> kDefaults = {221, 182, 143, 114, 0, 170};

// Looks a conversion up by name, recording a failure that names it when there is none.
const ConversionInfo& conv(std::string_view name) {
  const ConversionInfo* c = findConversion(name);
  EXPECT_NE(c, nullptr) << name;
  return *c;
}

// The bytes a conversion writes: the doubled landscape ones skip frame row 0
// and put their last row into the spare bytes after the frame.
std::pair<std::size_t, std::size_t> writtenRange(const ConversionInfo& c) {
  // 1600 pixels per frame row: 200 bytes at one bit, 800 at four.
  const std::size_t rowBytes = c.format == FrameFormat::Mono1 ? 200 : 800;
  const bool shifted = c.name == "A5_S" || c.name == "A2_S" || c.name == "A16_S";
  // The three doubled landscape conversions start one frame row later, e.g. A2_S writes bytes 200
  // up to, not including, 240200, and A16_S bytes 800 up to 960800, ending one row past the
  // frame's own size.
  const std::size_t first = shifted ? rowBytes : 0;
  return {first, first + frameBytes(c.format)};
}

// A frame buffer holding `fill` where the conversion writes and the marker elsewhere.
std::vector<std::uint8_t> expectedFrame(const ConversionInfo& c, std::uint8_t fill) {
  // Everything outside the written range keeps the kUntouched marker, so a stray write anywhere
  // fails the comparison.
  std::vector<std::uint8_t> f(kFrameBufferSize, ImagingTest::kUntouched);
  const auto [first, end] = writtenRange(c);
  std::fill(f.begin() + first, f.begin() + end, fill);
  return f;
}

// All fourteen registered names, the same ones the registry test lists.
const std::initializer_list<std::string_view> kAll = {"A16_L", "A2_L", "A5_S", "A2_S", "A16_S",
                                                       "A16_L_H", "A2_L_H", "A5_S_H", "A2_S_H", "A16_S_H",
                                                       "A5_L", "A2_Resize", "A5_Resize", "A16_Resize"};

// ---------------------------------------------------------------------------
struct UniformCase {
  const char* why;
  std::initializer_list<std::string_view> conversions;
  std::uint8_t b, g, r;
  // Value put into threshold byte 5 for this case.
  std::uint8_t t5;
  std::uint8_t every;  // each written byte
};

// By these cases the A2 strict test sets a bit only when S is above t5 x 1024, and the doubled
// test sets it when g reaches t5. Gray 170 gives S = 174080, equal to 170 x 1024, so it is black
// in the strict test but white in the doubled one; one more step of blue adds 112, making 174192,
// which is above.
const UniformCase kUniformCases[] = {
    {"white gives all ones", kAll, 255, 255, 255, 170, 0xFF},
    {"black gives all zeros", kAll, 0, 0, 0, 170, 0x00},
    {"white is not above 255 x 1024 in the strict test", {"A2_L", "A2_L_H", "A2_Resize"}, 255, 255, 255, 255, 0x00},
    {"white reaches 255 in the doubled test", {"A2_S", "A2_S_H"}, 255, 255, 255, 255, 0xFF},
    {"S = 174080 is not above 170 x 1024", {"A2_L", "A2_L_H", "A2_Resize"}, 170, 170, 170, 170, 0x00},
    {"S = 174080 has g = 170, enough for the doubled test", {"A2_S", "A2_S_H"}, 170, 170, 170, 170, 0xFF},
    {"S = 174192 is above 170 x 1024", {"A2_L", "A2_L_H", "A2_Resize"}, 171, 170, 170, 170, 0xFF},
    {"g = 169 is black in the doubled test", {"A2_S", "A2_S_H"}, 169, 169, 169, 170, 0x00},
};

class UniformPicture : public ImagingTest {};

TEST_F(UniformPicture, FillsEveryWrittenByteAlike) {
  for (const UniformCase& u : kUniformCases) {
    for (std::string_view name : u.conversions) {
      const ConversionInfo& c = conv(name);
      auto t = kDefaults;
      // Thresholds are rebuilt each pass, so the t5 of one case does not leak into the next.
      t[5] = u.t5;
      setThresholds(t);
      setScreen(1366, 768);
      fillPicture(capture(), placeFor(c), u.b, u.g, u.r);
      EXPECT_TRUE(sameBytes(expectedFrame(c, u.every), run(c))) << u.why << ": " << name;
    }
  }
}

// ---------------------------------------------------------------------------
struct LevelCase {
  const char* why;
  // Full threshold set for the case; the out-of-order rows change only t0 and t1.
  std::array<std::uint8_t, 6> thresholds;
  std::uint8_t gray;
  std::uint8_t rowA, rowB;  // every byte of the pattern's two frame rows
};

// L4 FF/FF, L3 AA/FF, L2 55/AA, L1 00/AA, L0 00/00.
const LevelCase kLevelCases[] = {
    {"221 is the white point: L4", kDefaults, 221, 0xFF, 0xFF},
    {"220 falls to L3", kDefaults, 220, 0xAA, 0xFF},
    {"182 is the light-gray point: L3", kDefaults, 182, 0xAA, 0xFF},
    {"181 falls to L2, the diagonal", kDefaults, 181, 0x55, 0xAA},
    {"143 is the dark-gray point: L2", kDefaults, 143, 0x55, 0xAA},
    {"142 falls to L1", kDefaults, 142, 0x00, 0xAA},
    {"114 is the black point: L1", kDefaults, 114, 0x00, 0xAA},
    {"113 falls to L0", kDefaults, 113, 0x00, 0x00},
    {"t0 below t1: 100 already passes the first test", {100, 200, 143, 114, 0, 170}, 100, 0xFF, 0xFF},
    {"t0 below t1: 199 passes the first test too", {100, 200, 143, 114, 0, 170}, 199, 0xFF, 0xFF},
    {"t0 below t1: 99 fails every test", {100, 200, 143, 114, 0, 170}, 99, 0x00, 0x00},
};

// By these cases a gray equal to a threshold reaches that level and one below falls a level. The
// tests run from t0 down, so with t0 = 100 below t1 = 200 any gray from 100 up is L4, and 99
// matches nothing.
class A5Levels : public ImagingTest {};

TEST_F(A5Levels, UniformGrayDrawsItsPattern) {
  for (const LevelCase& l : kLevelCases) {
    setThresholds(l.thresholds);
    // Both A5 doubled conversions get the same gray and must show the same row-pair pattern.
    for (std::string_view name : {"A5_S", "A5_S_H"}) {
      const ConversionInfo& c = conv(name);
      fillPicture(capture(), placeFor(c), l.gray, l.gray, l.gray);
      std::vector<std::uint8_t> expected = expectedFrame(c, 0);
      const auto [first, end] = writtenRange(c);
      // Row a is the lower of the pair: odd frame rows when shifted by one, even ones otherwise.
      for (std::size_t i = first; i < end; ++i) expected[i] = (i - first) / 200 % 2 == 0 ? l.rowA : l.rowB;
      // A5_S and A5_S_H are both one bit per pixel, which is why the pattern alternates every 200
      // bytes.
      EXPECT_TRUE(sameBytes(expected, run(c))) << l.why << ": " << name;
    }
  }
}

// ---------------------------------------------------------------------------
struct PixelCase {
  const char* why;
  std::string_view conversion;
  int x, row;                // the one pixel set on black
  std::uint8_t gray;
  std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes;  // the only non-zero bytes
};

// Picture orientation (source rows bottom-up) → frame bytes:
//   landscape: column X at byte rowBytes-1 - X/8 (or X/2), bit X % 8 / high nibble for even X;
//   portrait: source column x is frame row x, source row r moves toward byte 0 as r falls.
const PixelCase kPixelCases[] = {
    {"left-most pixel is bit 0 of the row's last byte", "A2_L", 0, 5, 255, {{5 * 200 + 199, 0x01}}},
    {"pixel 8 is bit 0 of the byte before", "A2_L", 8, 0, 255, {{198, 0x01}}},
    {"right-most pixel is bit 7 of the row's first byte", "A2_L", 1599, 0, 255, {{0, 0x80}}},
    {"left-most pixel is the high nibble of the row's last byte", "A16_L", 0, 5, 255, {{5 * 800 + 799, 0xF0}}},
    {"second pixel is the low nibble", "A16_L", 1, 5, 255, {{5 * 800 + 799, 0x0F}}},
    {"L3 pixel: 0x02 in row a, 0x03 in row b", "A5_S", 0, 3, 200, {{7 * 200 + 199, 0x02}, {8 * 200 + 199, 0x03}}},
    {"a doubled pixel fills bits 2k and 2k + 1", "A2_S", 3, 0, 255, {{200 + 199, 0xC0}, {400 + 199, 0xC0}}},
    {"pixel 0 lands in byte 799 of frame rows 1 and 2", "A16_S", 0, 0, 255, {{800 + 799, 0xFF}, {1600 + 799, 0xFF}}},
    {"pixel 799 lands in byte 0 of frame rows 1 and 2", "A16_S", 799, 0, 255, {{800, 0xFF}, {1600, 0xFF}}},
    {"pixel (0, 0) is the low nibble of byte 0 of frame row 0", "A16_L_H", 0, 0, 255, {{0, 0x0F}}},
    {"source row 1 is the high nibble", "A16_L_H", 0, 1, 255, {{0, 0xF0}}},
    {"source column 1 is frame row 1", "A16_L_H", 1, 0, 255, {{800, 0x0F}}},
    {"source row 0 is bit 7 of byte 0", "A2_L_H", 0, 0, 255, {{0, 0x80}}},
    {"source row 9 is bit 6 of byte 1", "A2_L_H", 0, 9, 255, {{1, 0x40}}},
    {"L3 pixel: odd column of row a, both columns of row b", "A5_S_H", 0, 0, 200, {{0, 0x80}, {200, 0xC0}}},
    {"source column 2 is frame rows 4 and 5", "A2_S_H", 2, 0, 255, {{800, 0xC0}, {1000, 0xC0}}},
    {"source row 799 is byte 199, bits 1 and 0", "A2_S_H", 0, 799, 255, {{199, 0x03}, {399, 0x03}}},
    {"pixel (0, 0) fills byte 0 of frame rows 0 and 1", "A16_S_H", 0, 0, 255, {{0, 0xFF}, {800, 0xFF}}},
};

class SinglePixel : public ImagingTest {};

// Each case starts from an all-black picture, so every written byte is zero except those the one
// set pixel turns on.
TEST_F(SinglePixel, LandsInItsBitOrNibble) {
  for (const PixelCase& p : kPixelCases) {
    const ConversionInfo& c = conv(p.conversion);
    fillPicture(capture(), placeFor(c), 0, 0, 0);
    // e.g. for A2_L, pixel x = 8 on row 0 goes to byte 200 - 1 - 8 / 8 = 198, bit 8 % 8 = 0, so
    // byte 198 becomes 0x01.
    setPixel(capture(), placeFor(c), p.x, p.row, p.gray, p.gray, p.gray);
    std::vector<std::uint8_t> expected = expectedFrame(c, 0);
    for (const auto& [offset, value] : p.bytes) expected[offset] = value;
    EXPECT_TRUE(sameBytes(expected, run(c))) << p.why << ": " << p.conversion;
  }
}

// ---------------------------------------------------------------------------
struct TopRowCase {
  const char* why;
  std::string_view conversion;
  std::uint8_t gray;
  std::uint8_t row1199, row1200;  // every byte of frame row 1199 and of the spare row 1200
};

const TopRowCase kTopRowCases[] = {
    {"A5 pattern: row a in frame row 1199, row b in the spare row", "A5_S", 200, 0xAA, 0xFF},
    {"A2: the second copy goes to the spare row", "A2_S", 255, 0xFF, 0xFF},
    {"A16: the second copy goes to the spare row", "A16_S", 255, 0xFF, 0xFF},
};

class DoubledLandscape : public ImagingTest {};

// Lights only the top source row: it must fill frame row 1199 and the spare row 1200, while frame
// row 0 lies outside the written range and must keep its marker.
TEST_F(DoubledLandscape, TopSourceRowReachesTheSpareRowAndRowZeroStays) {
  for (const TopRowCase& t : kTopRowCases) {
    const ConversionInfo& c = conv(t.conversion);
    const PicturePlace place = placeFor(c);
    fillPicture(capture(), place, 0, 0, 0);
    // place.height - 1 is the top picture row, since source rows run bottom-up.
    for (int x = 0; x < place.width; ++x) setPixel(capture(), place, x, place.height - 1, t.gray, t.gray, t.gray);
    const std::size_t rowBytes = c.format == FrameFormat::Mono1 ? 200 : 800;
    std::vector<std::uint8_t> expected = expectedFrame(c, 0);
    // For A5_S, gray 200 is L3, so frame row 1199 gets row a's 0xAA and the spare row gets row b's
    // 0xFF.
    std::fill_n(expected.begin() + 1199 * rowBytes, rowBytes, t.row1199);
    std::fill_n(expected.begin() + 1200 * rowBytes, rowBytes, t.row1200);
    EXPECT_TRUE(sameBytes(expected, run(c))) << t.why;
  }
}

// ---------------------------------------------------------------------------
class SpareThreshold : public ImagingTest {};

// Runs every registered conversion with threshold byte 4 at 0 and at 255; identical frames show
// that no conversion depends on it.
TEST_F(SpareThreshold, FifthByteChangesNoConversion) {
  for (const ConversionInfo& c : conversionTable()) {
    setScreen(1366, 768);
    drawPicture(capture(), placeFor(c), PictureKind::Text);
    auto t = kDefaults;
    t[4] = 0;
    setThresholds(t);
    const std::vector<std::uint8_t> spareZero = run(c);
    t[4] = 255;
    setThresholds(t);
    EXPECT_TRUE(sameBytes(spareZero, run(c))) << c.name;
  }
}

// ---------------------------------------------------------------------------
struct DiffusionCase {
  const char* why;
  std::string_view conversion;
  std::uint8_t gray, t5;
  std::uint8_t firstByte;  // byte 199 of frame row 0: pixels 0..7 in bits 0..7
};

// Bits read from bit 0 up: 0x92 sets bits 1, 4 and 7, so pixels 1, 4 and 7 are white; 0xAA sets
// bits 1, 3, 5 and 7, so even pixels are black and odd ones white.
const DiffusionCase kDiffusionCases[] = {
    {"g = 128: black, white, black, black, white, black, black, white", "A5_L", 128, 170, 0x92},
    {"the same through the unscaled stretch", "A5_Resize", 128, 170, 0x92},
    {"a value of exactly t5 is black: 170 then 233 alternate", "A5_L", 170, 170, 0xAA},
};

class ErrorDiffusionRow : public ImagingTest {};

TEST_F(ErrorDiffusionRow, FirstPixelsOfAUniformPicture) {
  for (const DiffusionCase& d : kDiffusionCases) {
    auto t = kDefaults;
    t[5] = d.t5;
    setThresholds(t);
    // A 1600 x 1200 screen leaves A5_Resize nothing to scale, so it must give the same first byte
    // as A5_L.
    setScreen(1600, 1200);
    const ConversionInfo& c = conv(d.conversion);
    fillPicture(capture(), placeFor(c, 1600, 1200), d.gray, d.gray, d.gray);
    // Byte 199 because landscape rows are stored right to left, which puts columns 0 to 7 in the
    // row's last byte.
    EXPECT_EQ(run(c)[199], d.firstByte) << d.why;
  }
}

// ---------------------------------------------------------------------------
struct AxisCase {
  const char* why;
  // Output index, source size along the axis and output size; the expected fraction is in 256ths,
  // so 128 is half way.
  int i, size, outSize;
  AxisSample expected;
};

// The cases agree with first = i x size / outSize and fraction = its remainder in 256ths: 1599 x
// 1366 / 1600 = 1365.146 and 0.146 x 256 rounds down to 37; 1199 x 768 / 1200 = 767.36 and 0.36 x
// 256 gives 92.
const AxisCase kAxisCases[] = {
    {"1366 wide: the last column", 1599, 1366, 1600, {1365, 37}},
    {"768 high: the top row", 1199, 768, 1200, {767, 92}},
    {"800 wide: even columns take a source column whole", 2, 800, 1600, {1, 0}},
    {"800 wide: odd columns lie half way", 1, 800, 1600, {0, 128}},
    {"600 high: even rows take a source row whole", 1198, 600, 1200, {599, 0}},
    {"1600 wide: no scaling", 1234, 1600, 1600, {1234, 0}},
};

TEST(ResizeAxis, SamplesWhereTheScaleSays) {
  for (const AxisCase& a : kAxisCases) {
    const AxisSample s = axisSample(a.i, a.size, a.outSize);
    EXPECT_EQ(s.first, a.expected.first) << a.why;
    EXPECT_EQ(s.fraction, a.expected.fraction) << a.why;
  }
}

class Resize : public ImagingTest {};

// At half size every even output pixel falls exactly on source pixel (x / 2, y / 2) with fraction
// 0, so its nibble must be that pixel's own level.
TEST_F(Resize, HalfSizeEvenPixelsAreUnblended) {
  setScreen(800, 600);
  const PicturePlace place = stretchPicture(800, 600);
  drawPicture(capture(), place, PictureKind::Random);
  const std::vector<std::uint8_t> f = run(conv("A16_Resize"));
  for (int y = 0; y < 1200; y += 2) {
    for (int x = 0; x < 1600; x += 2) {
      // The index assumes the stretched picture begins at capture row 600 in a capture 1600 pixels
      // wide with 3 bytes per pixel.
      const std::uint8_t* px = capture() + ((std::size_t{600} + y / 2) * 1600 + x / 2) * 3;
      // Weights 112, 604 and 308 sum to 1024, so white gives 261120 >> 14 = 15, the top of the
      // 4-bit range.
      const int level = (112 * px[0] + 604 * px[1] + 308 * px[2]) >> 14;
      // Even x are high nibbles, counted from byte 799 down.
      ASSERT_EQ(f[y * 800 + 799 - x / 2] >> 4, level) << "output (" << x << ", " << y << ")";
    }
  }
}

struct SameAsCase {
  std::string_view resize, plain;
};

// At 1600 x 1200 the resize has no scaling to do, so each must equal its plain counterpart byte
// for byte.
TEST_F(Resize, FullSizeScreenReproducesThePicture) {
  for (const SameAsCase s : {SameAsCase{"A2_Resize", "A2_L"}, {"A16_Resize", "A16_L"}, {"A5_Resize", "A5_L"}}) {
    setScreen(1600, 1200);
    drawPicture(capture(), plainPicture(1600, 1200), PictureKind::Text);
    EXPECT_TRUE(sameBytes(run(conv(s.plain)), run(conv(s.resize)))) << s.resize;
  }
}

struct EdgeCase {
  const char* why;
  bool lastColumn;  // white: the last picture column, or else the top picture row
};

// 1366 x 768 on black: output column 1599 blends column 1365 with fx = 37 and row
// 1199 blends row 767 with fy = 92; the repeated edge keeps them full white.
TEST_F(Resize, NeighbourPastTheEdgeRepeatsIt) {
  for (const EdgeCase e : {EdgeCase{"last column", true}, {"top row", false}}) {
    setScreen(1366, 768);
    const PicturePlace place = stretchPicture(1366, 768);
    fillPicture(capture(), place, 0, 0, 0);
    if (e.lastColumn) {
      for (int row = 0; row < 768; ++row) setPixel(capture(), place, 1365, row, 255, 255, 255);
    } else {
      for (int x = 0; x < 1366; ++x) setPixel(capture(), place, x, 767, 255, 255, 255);
    }
    const std::vector<std::uint8_t> f = run(conv("A16_Resize"));
    if (e.lastColumn) {
      // Output column 1599 is odd, so it is the low nibble of byte 799 - 1599 / 2 = 0 in each row.
      for (int y = 0; y < 1200; ++y) ASSERT_EQ(f[y * 800] & 0x0F, 0x0F) << e.why << ", row " << y;
    } else {
      // Output row 1199 covers all 800 bytes of the last frame row.
      for (int i = 0; i < 800; ++i) ASSERT_EQ(f[1199 * 800 + i], 0xFF) << e.why << ", byte " << i;
    }
  }
}

// Screen sizes are clamped: 0 x -5 must match 1 x 1, and 4000 x 3000 must match 1600 x 1200.
TEST_F(Resize, ScreenSizesOutsideTheBufferAreKeptWithinIt) {
  drawPicture(capture(), stretchPicture(1600, 1200), PictureKind::Random);
  for (std::string_view name : {"A2_Resize", "A16_Resize", "A5_Resize"}) {
    setScreen(1, 1);
    const std::vector<std::uint8_t> smallest = run(conv(name));
    setScreen(0, -5);
    EXPECT_TRUE(sameBytes(smallest, run(conv(name)))) << name << " below 1 x 1";
    setScreen(1600, 1200);
    const std::vector<std::uint8_t> largest = run(conv(name));
    setScreen(4000, 3000);
    EXPECT_TRUE(sameBytes(largest, run(conv(name)))) << name << " above 1600 x 1200";
  }
}

}  // namespace
