// The Wayland screen port against a real session (scripts/with-sway: sway
// headless, PipeWire, the desktop portal): through the portal's screen cast
// and through screencopy, a copy of the output is what grim sees, and what
// changed between two captures is the rows drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/wayland/capture_method.h"
#include "platform/wayland/restore_token.h"
#include "platform/wayland/wayland_outputs.h"
#include "screen_shot.h"
#include "support/sim_session.h"
#include "surface_painter.h"

namespace {

constexpr const char* kOutput = "HEADLESS-1";

struct MethodCase {
  const char* name;
  CaptureMethod method;
};
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class WaylandScreenTest : public testing::TestWithParam<MethodCase> {
 protected:
  void SetUp() override {
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
    ASSERT_TRUE(painter_.ok());
    state_ = std::filesystem::temp_directory_path() /
             ("kelvaro-wayland-" + std::to_string(::getpid()) + "-" + GetParam().name);
    std::filesystem::remove_all(state_);
    // The source made is kept in sight, to count the frames it is sent.
    screen_ = std::make_unique<WaylandScreen>(
        [this, make = frameSources(GetParam().method, state_.string())](const std::string& output) {
          std::unique_ptr<FrameSource> s = make(output);
          source_ = s.get();
          return s;
        });
  }
  void TearDown() override {
    screen_.reset();
    std::filesystem::remove_all(state_);
  }

  // What the port reports drawn until a copy shows `colour` at (x, y), all
  // reports together (a bounded wait): frames come in the order the
  // compositor showed them, so this is everything shown up to the drawing.
  ScreenChanges changesUntilShown(ScreenObject display, int x, int y, std::uint32_t colour) {
    ScreenChanges all;
    all.everything = ScreenChanges::Everything::No;
    all.top = all.bottom = 0;
    const int w = painter_.width();
    for (int i = 0; i < 500; ++i) {
      // The copy first: what is taken after it holds everything it shows.
      const bool shown = copy(display, w, painter_.height())[static_cast<std::size_t>(y) * w + x] == colour;
      const ScreenChanges c = screen_->takeChanges(display);
      if (c.everything != ScreenChanges::Everything::No) all.everything = c.everything;
      if (c.top < c.bottom) {
        all.top = all.top < all.bottom ? std::min(all.top, c.top) : c.top;
        all.bottom = std::max(all.bottom, c.bottom);
      }
      if (shown) return all;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the drawing was never shown";
    return all;
  }

  // The output's pixels as the port copies them now.
  std::vector<std::uint32_t> copy(ScreenObject display, int w, int h) {
    const ScreenObject bitmap = screen_->createBitmap(display, w, h);
    EXPECT_TRUE(screen_->copyDisplay(display, bitmap));
    const BitmapPixels p = screen_->pixels(bitmap);
    std::vector<std::uint32_t> out(p.data, p.data + static_cast<std::size_t>(w) * h);
    screen_->release(bitmap);
    return out;
  }

  static void expectShot(const std::vector<std::uint32_t>& copied, const ScreenShot& shot, const char* step) {
    ASSERT_EQ(copied.size(), shot.pixels.size()) << step;
    const auto diff = std::mismatch(copied.begin(), copied.end(), shot.pixels.begin());
    EXPECT_EQ(diff.first, copied.end()) << step << ": first difference at pixel " << diff.first - copied.begin()
                                        << " (row " << (diff.first - copied.begin()) / shot.width << ")";
  }

  SimSession session_;  // the log, where the port writes why a source failed
  SurfacePainter painter_;
  std::filesystem::path state_;
  std::unique_ptr<WaylandScreen> screen_;
  FrameSource* source_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Methods, WaylandScreenTest,
                         testing::Values(MethodCase{"Portal", CaptureMethod::Portal},
                                         MethodCase{"Screencopy", CaptureMethod::Screencopy}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(WaylandScreenTest, CopiesWhatTheScreenShows) {
  const int w = painter_.width(), h = painter_.height();
  painter_.fill(0, 0, w / 2, h / 2, 0x204080);
  painter_.fill(w / 2, h / 2, w / 2, h / 2, 0xF0E0D0);
  painter_.fill(10, h - 30, 70, 20, 0x00FF00);
  const ScreenObject display = screen_->openDisplay(kOutput);
  ASSERT_NE(display, 0u);
  const ScreenShot shot = grimShot();
  ASSERT_EQ(shot.width, w);
  ASSERT_EQ(shot.height, h);
  // The first frame may have come before the last fill was shown.
  for (int i = 0; i < 100 && copy(display, w, h) != shot.pixels; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  expectShot(copy(display, w, h), shot, "the output");
  screen_->release(display);
  EXPECT_EQ(screen_->liveObjects(), 0u);
  // The portal's answer is kept, so that the next start needs no choice.
  if (GetParam().method == CaptureMethod::Portal) {
    EXPECT_NE(RestoreToken(state_.string(), kOutput).read(), "");
  }
}

TEST_P(WaylandScreenTest, ReportsTheRowsDrawnAndNothingForAStillScreen) {
  const ScreenObject display = screen_->openDisplay(kOutput);
  ASSERT_NE(display, 0u);
  // The first report says everything: nothing is known before it.
  EXPECT_NE(screen_->takeChanges(display).everything, ScreenChanges::Everything::No);
  // What the compositor showed before (another client's window going) is
  // reported before a drawing of ours.
  painter_.fill(0, 0, 8, 8, 0x0000FF);
  changesUntilShown(display, 4, 4, 0x0000FF);

  painter_.fill(100, 200, 300, 40, 0xFF0000);
  const ScreenChanges c = changesUntilShown(display, 150, 220, 0xFF0000);
  EXPECT_EQ(c.everything, ScreenChanges::Everything::No);
  EXPECT_LE(c.top, 200);
  EXPECT_GE(c.bottom, 240);
  EXPECT_GE(c.top, 200 - 1) << "rows above the drawing";
  EXPECT_LE(c.bottom, 240 + 1) << "rows below the drawing";

  // Nothing drawn since: nothing to read.
  EXPECT_TRUE(screen_->takeChanges(display).nothingDrawn());
  screen_->release(display);
}

// While the worker rests the compositor is asked for nothing: no frame comes,
// still screen or not. The first capture after waking is whole and shows
// what was drawn meanwhile.
TEST_P(WaylandScreenTest, RestingStopsTheFramesAndWakingReadsTheScreenWhole) {
  const int w = painter_.width(), h = painter_.height();
  painter_.fill(0, 0, w, h, 0x303030);
  ScreenObject display = screen_->openDisplay(kOutput);
  ASSERT_NE(display, 0u);
  changesUntilShown(display, 5, 5, 0x303030);
  screen_->release(display);

  screen_->rest();
  const std::uint64_t before = source_->frames().delivered();
  painter_.fill(40, 60, 200, 30, 0x00C0FF);
  // Had the compositor been asked, the drawing would have come by now: a
  // frame follows a drawing within a few refreshes, as the test above waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(source_->frames().delivered(), before) << "frames came while resting";

  display = screen_->openDisplay(kOutput);
  ASSERT_NE(display, 0u) << session_.log();
  EXPECT_EQ(screen_->takeChanges(display).everything, ScreenChanges::Everything::Untracked);
  expectShot(copy(display, w, h), grimShot(), "the first capture after waking");
  screen_->release(display);
}

TEST(WaylandOutputsTest, TheOutputIsThePrimaryAtItsSizeThenTheExtensionDisplay) {
  if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
  SurfacePainter painter;
  WaylandOutputs outputs;
  ASSERT_TRUE(outputs.ok()) << outputs.error();
  DisplayDevice d;
  ASSERT_TRUE(outputs.enumDevice(0, d));
  EXPECT_STREQ(d.name, kOutput);
  EXPECT_TRUE(d.primary);
  ASSERT_TRUE(outputs.enumDevice(1, d));
  EXPECT_STREQ(d.name, "KELVARO-1") << "sway can make a virtual output";
  EXPECT_FALSE(d.primary);
  EXPECT_FALSE(outputs.enumDevice(2, d));
  DisplayMode m;
  ASSERT_TRUE(outputs.currentMode(kOutput, m));
  EXPECT_EQ(static_cast<int>(m.pelsWidth), painter.width());
  EXPECT_EQ(static_cast<int>(m.pelsHeight), painter.height());
  EXPECT_EQ(m.positionX, 0);
  // Only the primary's mode changes, through changePrimary.
  EXPECT_EQ(outputs.changeDevice(kOutput, m, 0), kDisplayChangeFailed);
}

}  // namespace
