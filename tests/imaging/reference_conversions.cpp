/*
 * Computes, one pixel at a time, the frame bytes each named conversion should produce from a
 * 24-bit capture buffer and six thresholds, so the product's output can be compared against them.
 * Every path starts from S, a weighted sum of blue, green and red whose weights total 1024. That
 * makes S >> 10 a gray value from 0 to 255 and S >> 14 a level from 0 to 15. Landscape conversions
 * write each output row mirrored. The "_H" ones make output row x from capture column x, and the
 * "_S" ones turn each source row or column into two output rows. A5_L and the Resize conversions
 * share one error diffusion, and referenceConvert picks the routine by name.
 */
#include "reference_conversions.h"

#include <algorithm>
#include <vector>

namespace {

// S = 112 B + 604 G + 308 R of pixel (x, r) of a picture `width` pixels wide.
int S(const std::uint8_t* picture, int width, int x, int r) {
  const std::uint8_t* p = picture + (static_cast<long>(r) * width + x) * 3;
  return 112 * p[0] + 604 * p[1] + 308 * p[2];
}

// Counts how many of the first four thresholds g reaches, testing the highest first. With
// thresholds 221, 182, 143, 114, a g of 150 gives level 2 and a g of 100 gives 0.
int a5Level(int g, const std::uint8_t* t) {
  if (g >= t[0]) return 4;
  if (g >= t[1]) return 3;
  if (g >= t[2]) return 2;
  if (g >= t[3]) return 1;
  return 0;
}

// The pattern table: white bits of row a even, row a odd, row b even, row b odd.
constexpr int kPattern[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};

// Only ever sets bits. Callers start from a zero byte, so an off bit stays clear.
void setBit(std::uint8_t& byte, int bit, bool on) {
  if (on) byte = static_cast<std::uint8_t>(byte | 1 << bit);
}

// Packs two pixels per byte, with the even pixel in the high nibble. S >> 14 is at most 15,
// because S is at most 1024 * 255 = 261120.
void a16L(const ReferenceInput& in, std::uint8_t* f) {
  for (int r = 0; r < 1200; ++r)
    for (int i = 0; i < 800; ++i)
      f[r * 800 + 799 - i] = static_cast<std::uint8_t>((S(in.capture, 1600, 2 * i, r) >> 14) << 4 |
                                                       S(in.capture, 1600, 2 * i + 1, r) >> 14);
}

// One bit per pixel, with pixel 8j+k at bit k. A pixel is white when S exceeds 1024 times
// threshold 5, which is the same as its gray value being above t[5].
void a2L(const ReferenceInput& in, std::uint8_t* f) {
  for (int r = 0; r < 1200; ++r)
    for (int j = 0; j < 200; ++j) {
      std::uint8_t b = 0;
      for (int k = 0; k < 8; ++k) setBit(b, k, S(in.capture, 1600, 8 * j + k, r) > 1024 * in.thresholds[5]);
      f[r * 200 + 199 - j] = b;
    }
}

// Levels 0..4 of the landscape doubled conversions; A2 uses level 4 or 0.
template <typename LevelOf>
void doubledLandscape(const ReferenceInput& in, std::uint8_t* f, LevelOf levelOf) {
  // Each source pixel becomes a 2x2 block taken from kPattern: bits 2k and 2k+1 of byte a in the
  // first output row, and the same bits of byte b in the second. Level 2, {1,0,0,1}, sets a's even
  // bit and b's odd bit.
  for (int r = 0; r < 600; ++r)
    for (int j = 0; j < 200; ++j) {
      std::uint8_t a = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        // S >> 10 is the 0..255 gray value handed to the level function.
        const int* p = kPattern[levelOf(S(in.capture, 800, 4 * j + k, r) >> 10)];
        setBit(a, 2 * k, p[0]);
        setBit(a, 2 * k + 1, p[1]);
        setBit(b, 2 * k, p[2]);
        setBit(b, 2 * k + 1, p[3]);
      }
      f[(2 * r + 1) * 200 + 199 - j] = a;
      f[(2 * r + 2) * 200 + 199 - j] = b;
    }
}

void a16S(const ReferenceInput& in, std::uint8_t* f) {
  for (int r = 0; r < 600; ++r)
    for (int x = 0; x < 800; ++x) {
      // Multiplying the 4-bit level by 17 spreads 0..15 over 0..255, so 15 gives 255 and 8 gives
      // 136.
      const auto v = static_cast<std::uint8_t>((S(in.capture, 800, x, r) >> 14) * 17);
      f[(2 * r + 1) * 800 + 799 - x] = v;
      f[(2 * r + 2) * 800 + 799 - x] = v;
    }
}

// Here capture row 2k goes in the low nibble and row 2k+1 in the high one, the reverse of the
// landscape order, and the row is not mirrored.
void a16LH(const ReferenceInput& in, std::uint8_t* f) {
  for (int x = 0; x < 1200; ++x)
    for (int k = 0; k < 800; ++k)
      f[x * 800 + k] = static_cast<std::uint8_t>((S(in.capture, 1200, x, 2 * k + 1) >> 14) << 4 |
                                                 S(in.capture, 1200, x, 2 * k) >> 14);
}

// Bits are stored most significant first here, so pixel 8n lands at bit 7.
void a2LH(const ReferenceInput& in, std::uint8_t* f) {
  for (int x = 0; x < 1200; ++x)
    for (int n = 0; n < 200; ++n) {
      std::uint8_t b = 0;
      for (int m = 0; m < 8; ++m) setBit(b, 7 - m, S(in.capture, 1200, x, 8 * n + m) > 1024 * in.thresholds[5]);
      f[x * 200 + n] = b;
    }
}

template <typename LevelOf>
void doubledPortrait(const ReferenceInput& in, std::uint8_t* f, LevelOf levelOf) {
  for (int x = 0; x < 600; ++x)
    for (int n = 0; n < 200; ++n) {
      std::uint8_t a = 0, b = 0;
      for (int m = 0; m < 4; ++m) {
        // Uses the same patterns as the landscape doubling, but each pixel's pair lands at bits
        // 7-2m and 6-2m, with p[1] on the higher bit.
        const int* p = kPattern[levelOf(S(in.capture, 600, x, 4 * n + m) >> 10)];
        setBit(a, 7 - 2 * m, p[1]);
        setBit(a, 6 - 2 * m, p[0]);
        setBit(b, 7 - 2 * m, p[3]);
        setBit(b, 6 - 2 * m, p[2]);
      }
      f[2 * x * 200 + n] = a;
      f[(2 * x + 1) * 200 + n] = b;
    }
}

// Each capture column becomes two identical output rows of 800 gray bytes.
void a16SH(const ReferenceInput& in, std::uint8_t* f) {
  for (int x = 0; x < 600; ++x)
    for (int k = 0; k < 800; ++k) {
      const auto v = static_cast<std::uint8_t>((S(in.capture, 600, x, k) >> 14) * 17);
      f[2 * x * 800 + k] = v;
      f[(2 * x + 1) * 800 + k] = v;
    }
}

// The error field E(r, c), 1202 x 1602 cells; pixel (X, Y) reads E(Y, X + 1).
void diffuse(const std::vector<int>& gray, int t5, std::uint8_t* f) {
  // The extra row and two extra columns give the last pixels' right and lower neighbours a cell to
  // receive error, so no bounds checks are needed.
  std::vector<int> E(1202 * 1602, 0);
  const auto e = [&E](int r, int c) -> int& { return E[r * 1602 + c]; };
  for (int Y = 0; Y < 1200; ++Y) {
    for (int X = 0; X < 1600; ++X) {
      // Subtracting 255 for white leaves v as the error of the chosen level. For example, with t5
      // = 170 and v = 200 the pixel is white and v becomes -55. Then 6 * -55 / 16 = -20 goes to
      // the next pixel, -20 to the lower-left one, and 4 * -55 / 16 = -13 to the one below.
      int v = gray[Y * 1600 + X] + e(Y, X + 1);
      const bool white = v > t5;
      if (white) v -= 255;
      e(Y, X + 2) += 6 * v / 16;
      e(Y + 1, X) += 6 * v / 16;
      e(Y + 1, X + 1) += 4 * v / 16;
      std::uint8_t& byte = f[Y * 200 + 199 - X / 8];
      // Unlike setBit, this also clears the bit, since the frame is not zeroed first. The row is
      // mirrored as in a2L.
      byte = static_cast<std::uint8_t>(white ? byte | 1 << (X % 8) : byte & ~(1 << (X % 8)));
    }
  }
}

void a5L(const ReferenceInput& in, std::uint8_t* f) {
  std::vector<int> gray(1600 * 1200);
  for (int Y = 0; Y < 1200; ++Y)
    for (int X = 0; X < 1600; ++X) gray[Y * 1600 + X] = S(in.capture, 1600, X, Y) >> 10;
  diffuse(gray, in.thresholds[5], f);
}

// S of the scaled picture at output (X, Y), neighbours past the edge repeating it.
std::vector<int> scaledS(const ReferenceInput& in) {
  // The W x H screen picture starts at buffer row 1200 - H, where stretchPicture places it.
  const int W = in.screenWidth;
  const int H = in.screenHeight;
  const auto px = [&](int x, int y) {
    x = std::min(x, W - 1);
    y = std::min(y, H - 1);
    // Clamping to the last column and row repeats the edge pixel when a neighbour falls past the
    // picture.
    return in.capture + ((static_cast<long>(1200 - H) + y) * 1600 + x) * 3;
  };
  std::vector<int> out(1600 * 1200);
  for (int Y = 0; Y < 1200; ++Y) {
    // y0 is the source row and fy its fraction in 1/256 steps. For example, H = 768 and Y = 1 give
    // y0 = 0 and fy = 196608 / 1200 = 163.
    const int y0 = Y * H / 1200;
    const int fy = 256 * Y * H / 1200 - 256 * y0;
    for (int X = 0; X < 1600; ++X) {
      const int x0 = X * W / 1600;
      const int fx = 256 * X * W / 1600 - 256 * x0;
      int c[3];
      for (int ch = 0; ch < 3; ++ch) {
        const int c00 = px(x0, y0)[ch], c01 = px(x0 + 1, y0)[ch];
        const int c10 = px(x0, y0 + 1)[ch], c11 = px(x0 + 1, y0 + 1)[ch];
        // A bilinear blend of four neighbours whose weights total 65536, hence the shift by 16.
        c[ch] = ((c00 * (256 - fx) + c01 * fx) * (256 - fy) + (c10 * (256 - fx) + c11 * fx) * fy) >> 16;
      }
      out[Y * 1600 + X] = 112 * c[0] + 604 * c[1] + 308 * c[2];
    }
  }
  return out;
}

void a2Resize(const ReferenceInput& in, std::uint8_t* f) {
  const std::vector<int> s = scaledS(in);
  for (int Y = 0; Y < 1200; ++Y)
    for (int j = 0; j < 200; ++j) {
      std::uint8_t b = 0;
      // Uses the same bit packing and threshold as a2L, applied to the scaled S.
      for (int k = 0; k < 8; ++k) setBit(b, k, s[Y * 1600 + 8 * j + k] > 1024 * in.thresholds[5]);
      f[Y * 200 + 199 - j] = b;
    }
}

void a16Resize(const ReferenceInput& in, std::uint8_t* f) {
  const std::vector<int> s = scaledS(in);
  for (int Y = 0; Y < 1200; ++Y)
    for (int i = 0; i < 800; ++i)
      f[Y * 800 + 799 - i] = static_cast<std::uint8_t>((s[Y * 1600 + 2 * i] >> 14) << 4 | s[Y * 1600 + 2 * i + 1] >> 14);
}

void a5Resize(const ReferenceInput& in, std::uint8_t* f) {
  std::vector<int> gray = scaledS(in);
  // Turns each scaled S into a 0..255 gray value before diffusion.
  for (int& g : gray) g >>= 10;
  diffuse(gray, in.thresholds[5], f);
}

}  // namespace

// Names are matched exactly. An unknown name writes nothing to the frame.
void referenceConvert(std::string_view name, const ReferenceInput& in, std::uint8_t* f) {
  const std::uint8_t* t = in.thresholds;
  const auto a5 = [t](int g) { return a5Level(g, t); };
  // A2 maps gray to the all-white level 4 or the black level 0 at threshold 5, so the two-level
  // doubled conversions reuse the pattern code.
  const auto a2 = [t](int g) { return g >= t[5] ? 4 : 0; };
  if (name == "A16_L") a16L(in, f);
  else if (name == "A2_L") a2L(in, f);
  else if (name == "A5_S") doubledLandscape(in, f, a5);
  else if (name == "A2_S") doubledLandscape(in, f, a2);
  else if (name == "A16_S") a16S(in, f);
  else if (name == "A16_L_H") a16LH(in, f);
  else if (name == "A2_L_H") a2LH(in, f);
  else if (name == "A5_S_H") doubledPortrait(in, f, a5);
  else if (name == "A2_S_H") doubledPortrait(in, f, a2);
  else if (name == "A16_S_H") a16SH(in, f);
  else if (name == "A5_L") a5L(in, f);
  else if (name == "A2_Resize") a2Resize(in, f);
  else if (name == "A5_Resize") a5Resize(in, f);
  else if (name == "A16_Resize") a16Resize(in, f);
}
