// What the X11 screen port reports changed on a display between two
// captures: the rows drawn on (DAMAGE), the cursor's image (XFixes), and
// everything after a mode change, the screen saver, or without DAMAGE. Each
// test has an X server of its own, so that nothing else draws there.

#include <gtest/gtest.h>
#include <xcb/screensaver.h>

#include "known_window.h"
#include "own_xvfb.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/shm_screen.h"
#include "root_painter.h"

namespace {

using Everything = ScreenChanges::Everything;

class ScreenChangesTest : public testing::Test {
 protected:
  explicit ScreenChangesTest(const std::vector<std::string>& serverArguments = {}) : server_(withScreen(serverArguments)) {}

  static std::vector<std::string> withScreen(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"-screen", "0", "2048x1536x24", "-noreset"});
    return arguments;
  }

  // As a capture asks: the display opened (a round trip, after which every
  // report of what was drawn before is in), asked, released.
  ScreenChanges take(ShmScreen& screen, const char* monitor = "screen") {
    const ScreenObject display = screen.openDisplay(monitor);
    EXPECT_NE(display, 0u) << monitor;
    const ScreenChanges changes = screen.takeChanges(display);
    screen.release(display);
    return changes;
  }

  const char* name() const { return server_.display().c_str(); }

  OwnXvfb server_;
  XcbConnection x_{name()};
  RootPainter painter_{x_};
};

TEST_F(ScreenChangesTest, AFirstCaptureTakesEverythingThenOnlyWhatWasDrawn) {
  ShmScreen screen(name());
  ASSERT_TRUE(screen.tracksChanges());
  EXPECT_EQ(take(screen).everything, Everything::Untracked);
  const ScreenChanges still = take(screen);
  EXPECT_TRUE(still.nothingDrawn());
  EXPECT_FALSE(still.cursorShape);
}

// A monitor at (1024, 100), 800 x 600: rows are the display's own, from its
// top; drawing beside it or only outside its rows is not its.
constexpr const char* kMonitor = "TEST-1";

struct DrawingCase {
  const char* name;
  std::vector<std::array<int, 4>> rects;  // x, y, width, height on the root
  int top, bottom;                        // rows reported; none when equal
};

void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

class DrawnRows : public ScreenChangesTest, public testing::WithParamInterface<DrawingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnRows,
    testing::Values(DrawingCase{"Inside", {{1100, 150, 30, 20}}, 50, 70},
                    DrawingCase{"AcrossTheTopEdge", {{1100, 90, 30, 20}}, 0, 10},
                    DrawingCase{"AcrossTheBottomEdge", {{1000, 690, 100, 40}}, 590, 600},
                    DrawingCase{"TwoMakeOneSpan", {{1100, 150, 5, 5}, {1500, 400, 5, 5}}, 50, 305},
                    DrawingCase{"BesideIt", {{100, 150, 900, 20}}, 0, 0},
                    DrawingCase{"AboveIt", {{1100, 0, 30, 100}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DrawnRows, AreTheRowsOfEverythingDrawn) {
  ASSERT_TRUE(placeMonitor(x_, kMonitor, 1024, 100, 800, 600));
  ShmScreen screen(name());
  take(screen, kMonitor);
  for (const auto& [x, y, w, h] : GetParam().rects) painter_.fill(x, y, w, h, 0x123456);
  const ScreenChanges changes = take(screen, kMonitor);
  EXPECT_EQ(changes.everything, Everything::No);
  if (GetParam().top == GetParam().bottom) {
    EXPECT_TRUE(changes.nothingDrawn());
  } else {
    EXPECT_EQ(changes.top, GetParam().top);
    EXPECT_EQ(changes.bottom, GetParam().bottom);
  }
}

TEST_F(ScreenChangesTest, TextIsReportedWhereItWasDrawn) {
  ShmScreen screen(name());
  take(screen);
  painter_.text(200, 300, "kelvaro", 0x000000, 0xFFFFFF);
  const ScreenChanges changes = take(screen);
  // The baseline at 300: the glyphs rise above it and their cells go below.
  EXPECT_LT(changes.top, 300);
  EXPECT_GT(changes.top, 280);
  EXPECT_GT(changes.bottom, 300);
  EXPECT_LT(changes.bottom, 310);
}

TEST_F(ScreenChangesTest, ACursorOfAnotherImageIsReportedAMovedOneIsNot) {
  ShmScreen screen(name());
  take(screen);
  painter_.movePointer(300, 200);
  EXPECT_FALSE(take(screen).cursorShape);
  painter_.setCursor(68);  // the left pointer
  EXPECT_TRUE(take(screen).cursorShape);
  EXPECT_FALSE(take(screen).cursorShape);
}

TEST_F(ScreenChangesTest, AModeChangeReportsEverythingOnce) {
  ASSERT_TRUE(offerMode(x_, "screen", 1280, 1024));
  RandrDisplays displays(name());
  ShmScreen screen(name());
  take(screen);
  DisplayMode size;
  size.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  size.pelsWidth = 1280;
  size.pelsHeight = 1024;
  ASSERT_EQ(displays.changePrimary(size), kDisplayChangeSuccessful);
  const ScreenChanges changes = take(screen);
  EXPECT_TRUE(changes.everything == Everything::Geometry || changes.everything == Everything::Outputs)
      << static_cast<int>(changes.everything);
  EXPECT_EQ(take(screen).everything, Everything::No);
}

TEST_F(ScreenChangesTest, TheScreenSaverReportsEverything) {
  ShmScreen screen(name());
  take(screen);
  xcb_force_screen_saver(x_.get(), XCB_SCREEN_SAVER_ACTIVE);
  xcb_force_screen_saver(x_.get(), XCB_SCREEN_SAVER_RESET);
  syncWith(x_);
  EXPECT_EQ(take(screen).everything, Everything::ScreenSaver);
  EXPECT_EQ(take(screen).everything, Everything::No);
}

TEST_F(ScreenChangesTest, AnUntrackedScreenReportsEverythingAlways) {
  ShmScreen screen(name(), ShmScreen::Transfer::SharedMemoryWhereAvailable, ShmScreen::Changes::Untracked);
  EXPECT_FALSE(screen.tracksChanges());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(take(screen).everything, Everything::Untracked);
}

class ScreenChangesWithoutDamageTest : public ScreenChangesTest {
 protected:
  ScreenChangesWithoutDamageTest() : ScreenChangesTest({"-extension", "DAMAGE"}) {}
};

TEST_F(ScreenChangesWithoutDamageTest, EveryCaptureIsToldEverything) {
  ShmScreen screen(name());
  ASSERT_TRUE(screen.ok()) << screen.error();
  EXPECT_FALSE(screen.tracksChanges());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(take(screen).everything, Everything::NoDamage);
}

}  // namespace
