/*
 * Holds one output's latest pixels under a mutex. put() copies the drawn rows on the source's
 * thread and widens the pending row span, and take() hands that span and the full-refresh flags to
 * the reader, then clears them. take() also merges the pointer's changed rows into the span, and
 * copyRows() draws the pointer over the rows it copies. resumed() and waitFresh() let a reader
 * wait for a frame newer than a pause.
 */
#include "platform/wayland/output_frames.h"

#include <algorithm>
#include <chrono>
#include <cstring>

void OutputFrames::put(const std::uint8_t* rows, std::size_t stride, int width, int height,
                       bool bottomUp, const std::vector<FrameRegion>* damage) {
  // A stride shorter than 4 bytes per pixel is refused: nothing changes and no frame is counted.
  if (width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) * 4) return;
  std::lock_guard lock(mutex_);
  int top = 0;
  int bottom = height;
  if (width != width_ || height != height_) {
    // Only when the output's size changes, never per frame.
    pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    width_ = width;
    height_ = height;
    resized_ = true;
  } else if (damage && !stale_) {
    top = height;
    bottom = 0;
    for (const FrameRegion& r : *damage) {
      if (r.width <= 0 || r.height <= 0) continue;
      top = std::min(top, std::max(0, r.y));
      bottom = std::max(bottom, std::min(height, r.y + r.height));
    }
  } else {
    // With no damage, or on the first frame after resumed(), the whole frame is copied and the
    // next take() reports Untracked.
    unknown_ = true;
  }
  for (int y = top; y < bottom; ++y) {
    // For a bottom-up frame, frame row 0 is the buffer's last row.
    const int from = bottomUp ? height - 1 - y : y;
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * width, rows + from * stride,
                static_cast<std::size_t>(width) * 4);
  }
  addRows(top, bottom);
  stale_ = false;
  ++delivered_;
  arrived_.notify_all();
}

void OutputFrames::addRows(int top, int bottom) {
  if (top >= bottom) return;
  // An empty span (top_ >= bottom_) is replaced rather than merged, so its zeros are never counted
  // as a row.
  top_ = top_ < bottom_ ? std::min(top_, top) : top;
  bottom_ = std::max(bottom_, bottom);
}

void OutputFrames::end() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

bool OutputFrames::waitFirst(int ms) {
  std::unique_lock lock(mutex_);
  // The predicate ends the wait at once if a frame already came, and it guards against spurious
  // wakeups.
  arrived_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return width_ > 0 || ended_; });
  return width_ > 0 && !ended_;
}

void OutputFrames::resumed() {
  std::lock_guard lock(mutex_);
  stale_ = true;
  unknown_ = true;
}

bool OutputFrames::waitFresh(int ms) {
  std::unique_lock lock(mutex_);
  // True only if a frame came after resumed(); an ended source gives false.
  return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !stale_ || ended_; }) &&
         !stale_;
}

bool OutputFrames::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::uint64_t OutputFrames::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

ScreenSize OutputFrames::size() const {
  std::lock_guard lock(mutex_);
  return {width_, height_};
}

ScreenChanges OutputFrames::take() {
  std::lock_guard lock(mutex_);
  ScreenChanges c;
  c.cursorShape = false;
  // first_ takes precedence over resized_, which takes precedence over unknown_.
  c.everything = first_     ? ScreenChanges::Everything::Untracked
                 : resized_ ? ScreenChanges::Everything::Geometry
                 : unknown_ ? ScreenChanges::Everything::Untracked
                            : ScreenChanges::Everything::No;
  int pointerTop = 0;
  int pointerBottom = 0;
  // This also makes the current pointer the one that copyRows draws.
  pointer_.takeChangedRows(height_, pointerTop, pointerBottom);
  addRows(pointerTop, pointerBottom);
  c.top = top_;
  c.bottom = bottom_;
  first_ = resized_ = unknown_ = false;
  top_ = bottom_ = 0;
  return c;
}

bool OutputFrames::copyRows(int top, int count, int width, std::uint32_t* dest, int destWidth) const {
  std::lock_guard lock(mutex_);
  // Rows outside the frame, or a width beyond it, are refused before anything is copied.
  if (top < 0 || count <= 0 || top + count > height_ || width <= 0 || width > width_) return false;
  for (int y = 0; y < count; ++y) {
    std::memcpy(dest + static_cast<std::size_t>(y) * destWidth,
                pixels_.data() + static_cast<std::size_t>(top + y) * width_,
                static_cast<std::size_t>(width) * 4);
  }
  pointer_.draw(top, count, width, dest, destWidth);
  return true;
}
