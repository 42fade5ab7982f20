#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "capture/screen_capture.h"
#include "support/sim_session.h"

// A screen colour that is never black or white, different for nearby pixels.
inline std::uint32_t patternAt(int x, int y) {
  return 0x400000u | std::uint32_t(y & 0xFF) << 8 | std::uint32_t(x & 0xFF);
}

inline constexpr std::uint8_t kUntouched = 0x5A;

class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() { std::memset(buffer(), kUntouched, kCaptureBufferSize); }

  static std::uint8_t* buffer() { return session().captureBuffer.get(); }

  void showOnPrimary(int w, int h) {
    displays.setSize(SimDisplays::kPrimaryName, w, h);
    displays.paint(SimDisplays::kPrimaryName, patternAt);
  }

  // Pixel (x, y from the top) of the w x h picture in captureBuffer.
  static std::uint32_t pixel(int w, int h, int x, int y) {
    const std::uint8_t* p = buffer() + std::size_t(h - 1 - y) * pictureStride(w) + x * 3;
    return p[0] | p[1] << 8 | p[2] << 16;
  }

  static bool bufferUntouched() {
    for (std::size_t i = 0; i < kCaptureBufferSize; ++i) {
      if (buffer()[i] != kUntouched) return false;
    }
    return true;
  }

  // Every object made for a capture is released once.
  void expectAllReleased() {
    EXPECT_EQ(screen.liveObjects(), 0u);
    EXPECT_EQ(screen.strayReleases(), 0);
    EXPECT_EQ(screen.overruns(), 0);
  }

  SimSession s;
  SimDisplays& displays = s.sim.displays;
  SimScreen& screen = s.sim.screen;
};

// Compares the start of captureBuffer with `expected`, naming the first
// differing byte.
inline ::testing::AssertionResult bufferEquals(const std::vector<std::uint8_t>& expected) {
  const std::uint8_t* actual = session().captureBuffer.get();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      return ::testing::AssertionFailure()
             << "first difference at byte " << i << " (row " << i / 3 << " pixel-bytes in): got "
             << int(actual[i]) << ", want " << int(expected[i]);
    }
  }
  return ::testing::AssertionSuccess();
}
