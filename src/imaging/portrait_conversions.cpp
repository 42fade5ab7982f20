// Portrait frames, turned a quarter turn: source column x becomes frame row x
// (rows 2x and 2x + 1 when doubled) and source row r panel column 1599 - r, so a
// frame row's byte n is built from consecutive source rows. The walker fills a
// tile of 8 bytes for every frame row from a band of source rows, then turns it.
#include <cstring>

#include "imaging/conversions.h"
#include "imaging/frame_access.h"
#include "imaging/frame_format.h"
#include "imaging/gray_levels.h"
#include "imaging/pixel_kernels.h"

namespace {

constexpr int kTileBytes = 8;
constexpr int kMaxWidth = frame::kRows;

// How the turned tile lands: once per source column, or on two frame rows with
// the same bytes, or on two frame rows with the two rows of the A5 pattern.
enum class Copies { One, SameTwice, PatternRows };

struct PortraitShape {
  int width;     // source columns
  int height;    // source rows
  int rowBytes;  // frame bytes per frame row
  Copies copies;
};

constexpr PortraitShape kFull4bpp{frame::kRows, frame::kColumns, frame::kRowBytes4bpp, Copies::One};
constexpr PortraitShape kFull1bpp{frame::kRows, frame::kColumns, frame::kRowBytes1bpp, Copies::One};
constexpr PortraitShape kHalf4bpp{frame::kRows / 2, frame::kColumns / 2, frame::kRowBytes4bpp, Copies::SameTwice};
constexpr PortraitShape kHalf1bpp{frame::kRows / 2, frame::kColumns / 2, frame::kRowBytes1bpp, Copies::PatternRows};

struct Tiles {
  alignas(32) std::uint8_t a[kTileBytes][kMaxWidth];
  alignas(32) std::uint8_t b[kTileBytes][kMaxWidth];
};

// feed(kernels, luma, m, tileRowA, tileRowB) ORs source row m of a frame byte
// (m = 0 is the lowest source row) into that byte's tile rows.
template <typename Feed>
void buildPortrait(const PortraitShape& s, Feed&& feed) {
  const PixelKernels& k = kernels();
  const int rowsPerByte = s.height / s.rowBytes;
  const int stride = s.copies == Copies::One ? s.rowBytes : 2 * s.rowBytes;
  std::uint8_t* frame = session().frameBuffer.get();
  alignas(32) std::uint16_t luma[kMaxWidth];
  Tiles tiles;
  for (int n0 = 0; n0 < s.rowBytes; n0 += kTileBytes) {
    std::memset(&tiles, 0, sizeof tiles);
    for (int t = 0; t < kTileBytes; ++t) {
      for (int m = 0; m < rowsPerByte; ++m) {
        k.luma(captureRow(s.width, (n0 + t) * rowsPerByte + m), s.width, luma);
        feed(k, luma, m, tiles.a[t], tiles.b[t]);
      }
    }
    k.transpose8(tiles.a[0], kMaxWidth, s.width, frame + n0, stride);
    if (s.copies != Copies::One) {
      const std::uint8_t* second = s.copies == Copies::SameTwice ? tiles.a[0] : tiles.b[0];
      k.transpose8(second, kMaxWidth, s.width, frame + s.rowBytes + n0, stride);
    }
  }
}

// Source rows 4n .. 4n + 3 fill byte n from its high bits down: two bits each.
void doubledA5(const std::uint8_t (&points)[4]) {
  buildPortrait(kHalf1bpp, [&points](const PixelKernels& k, const std::uint16_t* luma, int m, std::uint8_t* a,
                                     std::uint8_t* b) {
    k.orA5Pattern(luma, kHalf1bpp.width, points, 6 - 2 * m, a, b);
  });
}

}  // namespace

// Byte k of frame row x: source row 2k in the low nibble, 2k + 1 in the high one.
void OV_Conv_A16_L_H() {
  buildPortrait(kFull4bpp, [](const PixelKernels& k, const std::uint16_t* luma, int m, std::uint8_t* a,
                              std::uint8_t*) { k.orLevel(luma, kFull4bpp.width, 4 * m, a); });
}

// Byte n of frame row x: source row 8n + m in bit 7 - m.
void OV_Conv_A2_L_H() {
  const std::uint16_t limit = strictLumaLimit(readGrayThresholds().blackWhite);
  buildPortrait(kFull1bpp, [limit](const PixelKernels& k, const std::uint16_t* luma, int m, std::uint8_t* a,
                                   std::uint8_t*) {
    k.orMono1(luma, kFull1bpp.width, limit, static_cast<std::uint8_t>(0x80 >> m), a);
  });
}

void OV_Conv_A5_S_H() { doubledA5(readGrayThresholds().a5); }

void OV_Conv_A2_S_H() { doubledA5(blackWhiteAsA5(readGrayThresholds()).a5); }

// Byte k of frame rows 2x and 2x + 1: the level of source row k in both nibbles.
void OV_Conv_A16_S_H() {
  buildPortrait(kHalf4bpp, [](const PixelKernels& k, const std::uint16_t* luma, int, std::uint8_t* a, std::uint8_t*) {
    k.orLevel(luma, kHalf4bpp.width, 0, a);
    k.orLevel(luma, kHalf4bpp.width, 4, a);
  });
}
