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

  // As a capture asks: its moment (a round trip, after which every report of
  // what was drawn before is in), the display opened, asked, released.
  ScreenChanges take(ShmScreen& screen, const char* monitor = "screen") {
    screen.captureMoment();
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
  int left, right;                        // columns reported with them
};

void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

class DrawnRows : public ScreenChangesTest, public testing::WithParamInterface<DrawingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnRows,
    testing::Values(DrawingCase{"Inside", {{1100, 150, 30, 20}}, 50, 70, 76, 106},
                    DrawingCase{"AcrossTheTopEdge", {{1100, 90, 30, 20}}, 0, 10, 76, 106},
                    DrawingCase{"AcrossTheBottomEdge", {{1000, 690, 100, 40}}, 590, 600, 0, 76},
                    DrawingCase{"AcrossTheRightEdge", {{1800, 200, 60, 10}}, 100, 110, 776, 800},
                    DrawingCase{"TwoMakeOneSpan", {{1100, 150, 5, 5}, {1500, 400, 5, 5}}, 50, 305, 76, 481},
                    DrawingCase{"BesideIt", {{100, 150, 900, 20}}, 0, 0, 0, 0},
                    DrawingCase{"AboveIt", {{1100, 0, 30, 100}}, 0, 0, 0, 0}),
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
    EXPECT_EQ(changes.left, GetParam().left);
    EXPECT_EQ(changes.right, GetParam().right);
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

// A capture's moment asks for the rows already reported drawn on the display
// copied last, in the same round trip as the pointer; the copy takes them
// only while nothing was reported after.
class PrefetchTest : public ScreenChangesTest {
 protected:
  static constexpr int kTop = 700;
  static constexpr int kRows = 20;

  // As the core's captures: a bitmap each, released after.
  PrefetchTest() {
    display_ = screen_.openDisplay("screen");
    screen_.takeChanges(display_);
    const ScreenObject bitmap = screen_.createBitmap(display_, kWidth, kHeight);
    EXPECT_TRUE(screen_.copyDisplay(display_, bitmap));
    screen_.release(bitmap);
  }

  // The colour the copy of the drawn rows holds in the middle of the drawing.
  std::uint32_t copiedColour() {
    const ScreenChanges changes = screen_.takeChanges(display_);
    EXPECT_EQ(changes.top, kTop);
    EXPECT_EQ(changes.bottom, kTop + kRows);
    const ScreenObject bitmap = screen_.createBitmap(display_, kWidth, kHeight);
    EXPECT_TRUE(screen_.copyRows(display_, bitmap, changes.top, changes.bottom - changes.top));
    const BitmapPixels rows = screen_.pixelRows(bitmap, kTop + kRows / 2, 1);
    const std::uint32_t colour = rows.data ? rows.data[150] : 0;
    screen_.release(bitmap);
    return colour;
  }

  static constexpr int kWidth = 2048;
  static constexpr int kHeight = 1536;
  ShmScreen screen_{name()};
  ScreenObject display_ = 0;
};

TEST_F(PrefetchTest, RowsReportedBeforeTheMomentComeWithIt) {
  painter_.fill(100, kTop, 100, kRows, 0x00FF00);
  screen_.cursorPosition();  // the report is in before the moment
  screen_.captureMoment();
  EXPECT_EQ(copiedColour(), 0x00FF00u);
  EXPECT_EQ(screen_.prefetchedCopies(), 1u);
}

TEST_F(PrefetchTest, RowsDrawnAgainAfterTheMomentAreReadAgain) {
  painter_.fill(100, kTop, 100, kRows, 0x00FF00);
  screen_.cursorPosition();
  screen_.captureMoment();
  // Taken with the report of this drawing, the copy must show it: the next
  // capture will not hear of it again.
  painter_.fill(100, kTop, 100, kRows, 0x0000FF);
  screen_.cursorPosition();
  EXPECT_EQ(copiedColour(), 0x0000FFu);
  EXPECT_EQ(screen_.prefetchedCopies(), 0u);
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
