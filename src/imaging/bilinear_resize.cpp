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
  cachedSource_[0] = cachedSource_[1] = -1;
}

int BilinearResize::slotFor(int sourceRow, int keep) {
  for (int slot = 0; slot < 2; ++slot) {
    if (cachedSource_[slot] == sourceRow) return slot;
  }
  const int slot = keep >= 0 ? 1 - keep : (cachedSource_[0] <= cachedSource_[1] ? 0 : 1);
  const PixelKernels& k = kernels();
  // Picture row j sits in buffer row 1200 - H + j.
  const std::uint8_t* bgr = captureRow(frame::kColumns, frame::kRows - height_ + sourceRow);
  k.splitChannels(bgr, width_, channels_[0], channels_[1], channels_[2]);
  for (int c = 0; c < 3; ++c) {
    channels_[c][width_] = channels_[c][width_ - 1];
    k.blendColumns(channels_[c], first_, weights_, kWidth, blended_[slot][c]);
  }
  cachedSource_[slot] = sourceRow;
  return slot;
}

void BilinearResize::row(int y, std::uint16_t* luma) {
  const AxisSample a = axisSample(y, height_, frame::kRows);
  const int lower = slotFor(a.first, -1);
  // With no fraction the upper row has no weight, so it is not blended at all.
  const int upper = a.fraction == 0 ? lower : slotFor(std::min(a.first + 1, height_ - 1), lower);
  const std::uint16_t* const lo[3] = {blended_[lower][0], blended_[lower][1], blended_[lower][2]};
  const std::uint16_t* const hi[3] = {blended_[upper][0], blended_[upper][1], blended_[upper][2]};
  kernels().blendRowsLuma(lo, hi, a.fraction, kWidth, luma);
}

BilinearResize& bilinearResize() {
  static BilinearResize resize;
  return resize;
}
