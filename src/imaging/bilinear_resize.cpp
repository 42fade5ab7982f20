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
  pairLower_[0] = pairLower_[1] = -1;
  upperIn_[0] = upperIn_[1] = false;
}

void BilinearResize::planQuads() {
  constexpr std::uint8_t kZeroByte = 0x80;
  for (int q = 0; q < kQuads; ++q) {
    // The row is followed by the rest of its 1600-pixel line, so a read is
    // only pulled back from the line's end.
    const int start = std::min(3 * first_[4 * q], kRowBytes - 16);
    quadStart_[q] = start;
    for (int j = 0; j < 4; ++j) {
      const int left = first_[4 * q + j];
      std::uint8_t* entry = quadShuffle_[q] + 4 * j;
      entry[0] = static_cast<std::uint8_t>(3 * left - start);
      entry[1] = kZeroByte;
      entry[2] = static_cast<std::uint8_t>(3 * std::min(left + 1, width_ - 1) - start);
      entry[3] = kZeroByte;
    }
  }
}

std::uint32_t* const* BilinearResize::channelsOf(int slot, std::uint32_t* (&channels)[3]) {
  if (slot < 0) return nullptr;
  for (int c = 0; c < 3; ++c) channels[c] = pairs_[slot][c];
  return channels;
}

void BilinearResize::blendSource(int sourceRow, int asLowerOf, int asUpperOf) {
  // Picture row j sits in buffer row 1200 - H + j.
  const std::uint8_t* bgr = captureRow(frame::kColumns, frame::kRows - height_ + sourceRow);
  const ColumnSamples samples{first_, weights_, width_ - 1, quadStart_, quadShuffle_[0]};
  std::uint32_t* lower[3];
  std::uint32_t* upper[3];
  kernels().blendColumns(bgr, samples, kWidth, channelsOf(asLowerOf, lower), channelsOf(asUpperOf, upper));
}

int BilinearResize::pairFor(int lower, bool needUpper) {
  int slot = pairLower_[0] == lower ? 0 : pairLower_[1] == lower ? 1 : -1;
  if (slot < 0) {
    slot = pairLower_[0] <= pairLower_[1] ? 0 : 1;
    blendSource(lower, slot, -1);
    pairLower_[slot] = lower;
    upperIn_[slot] = false;
  }
  if (needUpper && !upperIn_[slot]) {
    const int upper = std::min(lower + 1, height_ - 1);
    // Rows are asked for in order, so the other pair is done with.
    const int next = upper > lower ? 1 - slot : -1;
    blendSource(upper, next, slot);
    upperIn_[slot] = true;
    if (next >= 0) {
      pairLower_[next] = upper;
      upperIn_[next] = false;
    }
  }
  return slot;
}

void BilinearResize::row(int y, std::uint16_t* luma) {
  const AxisSample a = axisSample(y, height_, frame::kRows);
  // With no fraction the upper row has no weight, so it is not blended at all.
  const int slot = pairFor(a.first, a.fraction != 0);
  const std::uint32_t* const pair[3] = {pairs_[slot][0], pairs_[slot][1], pairs_[slot][2]};
  kernels().blendRowsLuma(pair, a.fraction, kWidth, luma);
}

BilinearResize& bilinearResize() {
  static BilinearResize resize;
  return resize;
}
