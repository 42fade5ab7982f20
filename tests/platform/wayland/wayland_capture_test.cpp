// The core's main capture over the Wayland ports in a real session
// (scripts/with-sway): the picture is the screen, a still screen leaves
// captureBuffer alone without converting anything, and a drawing is read
// back in its rows only. Through the portal, as kelvaro captures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "capture/screen_capture.h"
#include "common/session_state.h"
#include "platform/wayland/capture_method.h"
#include "platform/wayland/wayland_outputs.h"
#include "support/sim_session.h"
#include "surface_painter.h"

namespace {

class WaylandCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
    ASSERT_TRUE(painter_.ok());
    ASSERT_TRUE(outputs_.ok()) << outputs_.error();
    state_ = std::filesystem::temp_directory_path() / ("kelvaro-capture-" + std::to_string(::getpid()));
    screen_ = std::make_unique<WaylandScreen>(frameSources(CaptureMethod::Portal, state_.string()));
    ports_.displays = &outputs_;
    ports_.screen = screen_.get();
    installPlatform(&ports_);
    w_ = painter_.width();
    h_ = painter_.height();
  }
  void TearDown() override {
    installPlatform(&original_);
    screen_.reset();
    std::filesystem::remove_all(state_);
  }

  // The picture's pixel (x, y from the top) as 0x00RRGGBB.
  std::uint32_t pictureAt(int x, int y) const {
    const std::uint8_t* p = session().captureBuffer.get() + (h_ - 1 - y) * pictureStride(w_) + x * 3;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }

  // Captures until the picture shows `colour` at (x, y), a bounded number of
  // times, and once more: a frame that came between the capture's question
  // and its copy is read again by the next.
  bool captureUntilShown(int x, int y, std::uint32_t colour) {
    for (int i = 0; i < 500; ++i) {
      EXPECT_EQ(OV_CaptureMainScreen(w_, h_), kOk);
      if (pictureAt(x, y) == colour) return OV_CaptureMainScreen(w_, h_) == kOk;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  SimSession session_;
  Platform original_ = platform();
  Platform ports_ = platform();
  SurfacePainter painter_;
  WaylandOutputs outputs_;
  std::filesystem::path state_;
  std::unique_ptr<WaylandScreen> screen_;
  int w_ = 0;
  int h_ = 0;
};

TEST_F(WaylandCaptureTest, AStillScreenIsNotReadAgainAndADrawingOnlyInItsRows) {
  session().mainScreenForceMode = kForceNormal;
  painter_.fill(0, 0, w_, h_, 0x336699);
  ASSERT_TRUE(captureUntilShown(w_ / 2, h_ / 2, 0x336699));
  // Frames come in the order shown: once this shows, all before it was read.
  painter_.fill(w_ - 8, h_ - 8, 8, 8, 0x00FF00);
  ASSERT_TRUE(captureUntilShown(w_ - 4, h_ - 4, 0x00FF00));

  // A still screen: the buffer and its count stay as they were.
  const std::uint64_t still = session().captureGeneration;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(OV_CaptureMainScreen(w_, h_), kOk);
  EXPECT_EQ(session().captureGeneration, still);

  // A mark in the buffer outside the drawing stays: only its rows are read.
  std::uint8_t* mark = session().captureBuffer.get() + (h_ - 1 - 50) * pictureStride(w_) + 30;
  *mark ^= 0xFF;
  const std::uint8_t marked = *mark;
  painter_.fill(100, 200, 300, 40, 0xFF0000);
  ASSERT_TRUE(captureUntilShown(150, 220, 0xFF0000));
  EXPECT_EQ(pictureAt(150, 260), 0x336699u);
  EXPECT_EQ(*mark, marked) << "a row that was not drawn was read again";
}

}  // namespace
