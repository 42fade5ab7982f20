#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/session_state.h"
#include "device/buffers.h"
#include "imaging/conversion_table.h"
#include "imaging/pixel_kernels.h"
#include "test_pictures.h"

// A session with its buffers allocated, the default thresholds, and helpers to
// run a conversion over a frame buffer pre-filled with a marker byte.
class ImagingTest : public ::testing::Test {
 public:
  static constexpr std::uint8_t kUntouched = 0x5A;

 protected:

  void SetUp() override {
    session().resetAtLoad();
    ASSERT_EQ(OV_AllocBuffers(), 0u);
    setThresholds(kDefaultGrayThresholds);
  }
  void TearDown() override {
    useFastestKernels();
    OV_FreeBuffers();
  }

  static void useFastestKernels() {
    for (KernelSet s : kKernelSetsFastestFirst)
      if (useKernelSet(s)) return;
  }

  static std::uint8_t* capture() { return session().captureBuffer.get(); }
  static std::uint8_t* frame() { return session().frameBuffer.get(); }

  static void setThresholds(const std::array<std::uint8_t, 6>& t) {
    for (int i = 0; i < 6; ++i) session().grayThresholds[i] = t[i];
  }
  static void setScreen(int w, int h) {
    session().curScreenWidth = w;
    session().curScreenHeight = h;
  }

  // Where the picture of a conversion sits; the screen size for a Resize one.
  static PicturePlace placeFor(const ConversionInfo& c, int screenW = 1366, int screenH = 768) {
    return c.anySourceSize() ? stretchPicture(screenW, screenH) : plainPicture(c.sourceWidth, c.sourceHeight);
  }

  // Runs the conversion over a marked frame and returns the whole frame buffer.
  static std::vector<std::uint8_t> run(const ConversionInfo& c) {
    std::memset(frame(), kUntouched, kFrameBufferSize);
    c.convert();
    return {frame(), frame() + kFrameBufferSize};
  }
};

// Compares two byte buffers whole, naming the first difference.
inline ::testing::AssertionResult sameBytes(const std::vector<std::uint8_t>& expected,
                                            const std::vector<std::uint8_t>& actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      char text[80];
      std::snprintf(text, sizeof text, "first difference at byte %zu: expected 0x%02X, got 0x%02X", i,
                    expected[i], actual[i]);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}
