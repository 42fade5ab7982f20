#pragma once

#include <cstddef>
#include <cstdint>

#include "common/session_state.h"

// Rows of the session's picture (3 bytes per pixel, rows bottom-up) and frame.
inline const std::uint8_t* captureRow(int width, int row) {
  return session().captureBuffer.get() + std::size_t(row) * width * 3;
}

inline std::uint8_t* frameRow(int rowBytes, int row) {
  return session().frameBuffer.get() + std::size_t(row) * rowBytes;
}
