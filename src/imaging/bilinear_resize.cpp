#include "imaging/bilinear_resize.h"

#include <algorithm>

#include "common/session_state.h"
#include "imaging/frame_access.h"
#include "imaging/pixel_kernels.h"

void BilinearResize::begin() {
  const SessionState& s = session();
  width_ = std::clamp(s.curScreenWidth.load(std::memory_order_relaxed), 1, frame::kColumns);
  height_ = std::clamp(s.curScreenHeight.load(std::memory_order_relaxed), 1, frame::kRows);
  for (int x = 0; x < kWidth; ++x) {
    const AxisSample a = axisSample(x, width_, kWidth);
    first_[x] = a.first;
    weights_[x] = static_cast<std::uint32_t>(256 - a.fraction) | static_cast<std::uint32_t>(a.fraction) << 16;
  }
  planQuads();
  planSpans();
  cachedSource_[0] = cachedSource_[1] = -1;
}

namespace {

// Where quad q's shuffle entries go: quads 1 and 2 of every four swap places.
int pairsSlot(int q) {
  const int inFour = q % 4;
  return q - inFour + (inFour == 1 ? 2 : inFour == 2 ? 1 : inFour);
}

// Where column j of 8 goes among them: the even columns first.
int placeInEight(int j) { return j / 2 + 4 * (j % 2); }

constexpr int kRowBytes = frame::kColumns * 3;

}  // namespace

int BilinearResize::rightNeighbour(int x) const {
  // Without a fraction the right neighbour has no weight; the left one stands
  // in for it, as 256 does not fit a byte.
  return weights_[x] >> 16 == 0 ? first_[x] : std::min(first_[x] + 1, width_ - 1);
}

void BilinearResize::planQuads() {
  constexpr std::uint8_t kZeroByte = 0x80;
  for (int q = 0; q < kQuads; ++q) {
    // A quad's 16 bytes may run past the picture into the rest of its
    // 1600-pixel line, but not past the line's end (the buffer's, on the top line).
    const int start = std::min(3 * first_[4 * q], kRowBytes - 16);
    quadStart_[q] = start;
    std::uint8_t* pairs = quadPairs_[pairsSlot(q)];
    std::fill(pairs, pairs + 16, kZeroByte);
    for (int j = 0; j < 4; ++j) {
      const int x = 4 * q + j;
      const int left = first_[x];
      const int fraction = static_cast<int>(weights_[x] >> 16);
      const int right = rightNeighbour(x);
      const int place = placeInEight(x % 8);
      std::uint8_t* entry = pairs + 2 * place;
      entry[0] = static_cast<std::uint8_t>(3 * left - start);
      entry[1] = static_cast<std::uint8_t>(3 * right - start);
      pairWeights_[x - x % 8 + place] =
          fraction == 0 ? 255 | 1 << 8 : static_cast<std::uint16_t>((256 - fraction) | fraction << 8);
    }
  }
}

void BilinearResize::planSpans() {
  constexpr int kSpanBytes = 128;
  for (int span = 0; span < kSpans; ++span) {
    // As with the quads, the 128 bytes stay within the line; from there the
    // farthest neighbour, 32 columns on, still falls within them.
    const int start = std::min(3 * first_[32 * span], kRowBytes - kSpanBytes);
    spanStart_[span] = start;
    for (int j = 0; j < 32; ++j) {
      const int x = 32 * span + j;
      std::uint8_t* entry = spanPairs_[span] + 2 * (j - j % 8 + placeInEight(j % 8));
      entry[0] = static_cast<std::uint8_t>(3 * first_[x] - start);
      entry[1] = static_cast<std::uint8_t>(3 * rightNeighbour(x) - start);
    }
  }
}

int BilinearResize::slotFor(int sourceRow, int keep) {
  for (int slot = 0; slot < 2; ++slot) {
    if (cachedSource_[slot] == sourceRow) return slot;
  }
  const int slot = keep >= 0 ? 1 - keep : (cachedSource_[0] <= cachedSource_[1] ? 0 : 1);
  const PixelKernels& k = kernels();
  // Picture row j sits in buffer row 1200 - H + j.
  const std::uint8_t* bgr = captureRow(frame::kColumns, frame::kRows - height_ + sourceRow);
  const ColumnSamples samples{first_,       weights_,   width_ - 1,   quadStart_, quadPairs_[0],
                              pairWeights_, spanStart_, spanPairs_[0]};
  k.blendColumns(bgr, samples, kWidth, blended_[slot][0], blended_[slot][1], blended_[slot][2]);
  cachedSource_[slot] = sourceRow;
  return slot;
}

BilinearResize::Rows BilinearResize::rows(int y) {
  const AxisSample a = axisSample(y, height_, frame::kRows);
  const int lower = slotFor(a.first, -1);
  // With no fraction the upper row has no weight, so it is not blended at all.
  const int upper = a.fraction == 0 ? lower : slotFor(std::min(a.first + 1, height_ - 1), lower);
  return {{blended_[lower][0], blended_[lower][1], blended_[lower][2]},
          {blended_[upper][0], blended_[upper][1], blended_[upper][2]},
          a.fraction};
}

void BilinearResize::row(int y, std::uint16_t* luma) {
  const Rows r = rows(y);
  kernels().blendRowsLuma(r.lo, r.hi, r.fraction, kWidth, luma);
}

BilinearResize& bilinearResize() {
  static BilinearResize resize;
  return resize;
}
