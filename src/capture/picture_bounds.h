#pragma once

#include <cstdint>
#include <span>

#include "common/session_state.h"
#include "platform/screen.h"

// True when a bottom-up 24-bit picture of w x h fits the allocated `captureBuffer`.
inline bool fitsCaptureBuffer(int w, int h) {
  return session().captureBuffer && w > 0 && h > 0 &&
         pictureStride(w) * static_cast<std::size_t>(h) <= kCaptureBufferSize;
}

// True when w x h has no side beyond the panel's largest mode, landscape
// (bufWidth x bufHeight) or portrait: the conversions read rows of the
// panel's width, so a wider or taller picture would reach the panel sheared.
inline bool fitsPanel(int w, int h) {
  const bool landscape = w <= bufWidth && h <= bufHeight;
  const bool portrait = w <= bufHeight && h <= bufWidth;
  return w > 0 && h > 0 && (landscape || portrait);
}

// The whole of `captureBuffer`, to be written; empty before the buffers are
// allocated.
inline std::span<std::uint8_t> captureSpan() {
  std::uint8_t* data = session().captureToWrite();
  return data ? std::span<std::uint8_t>(data, kCaptureBufferSize) : std::span<std::uint8_t>();
}
