// Every failure of a capture: its code, its log line, the buffer left alone,
// and every platform object released.

#include <functional>

#include "capture_fixture.h"

namespace {

// arrange changes the simulated platform before the capture and may be null. capture runs the
// capture under test, and code and logLine are the expected result and a line the log must hold.
struct FailureCase {
  const char* name;
  std::function<void(SimPlatform&)> arrange;
  std::function<ResultCode()> capture;
  ResultCode code;
  const char* logLine;
};
// Lets gtest print a case by its name.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Captures the primary screen for an 800 x 600 panel, the size each test gives the primary.
ResultCode main800x600() { return OV_CaptureMainScreen(800, 600); }

// The Main cases fail at each platform step in turn, or on a panel size the capture buffer cannot
// take, such as 1601 x 1200 or 0 x -600. The Ext cases cover a missing or unsized virtual display
// and sides beyond the panel's. 2048 x 768 x 3 = 4,718,592 bytes is under 1600 x 1200 x 3 =
// 5,760,000, yet it is still refused.
const FailureCase kFailureCases[] = {
    {"MainNoPrimaryDisplay",
     [](SimPlatform& p) { p.displays.removeDevice(SimDisplays::kPrimaryName); }, main800x600,
     kErrNoDisplayDevice, " Error: OV_CaptureMainScreen : No primary screen found.\n"},
    {"MainNoDeviceContext", [](SimPlatform& p) { p.screen.fail.openDisplay = true; }, main800x600,
     kErrNoDeviceContext, " Error: OV_CaptureMainScreen : Cannot get hdc.\n"},
    {"MainNoBitmap", [](SimPlatform& p) { p.screen.fail.createBitmap = true; }, main800x600,
     kErrScreenCopy, " Error: OV_CaptureMainScreen : cannot get screen image copy.\n"},
    {"MainCopyFails", [](SimPlatform& p) { p.screen.fail.copyDisplay = true; }, main800x600,
     kErrScreenCopy, " Error: OV_CaptureMainScreen : cannot get screen image copy.\n"},
    {"MainRetrievalFails", [](SimPlatform& p) { p.screen.fail.retrieve = true; }, main800x600,
     kErrScreenCopy, " Error: OV_CaptureMainScreen : cannot get screen image copy.\n"},
    {"MainCentreRetrievalFails",
     [](SimPlatform& p) {
       p.screen.fail.retrieve = true;
       session().mainScreenForceMode = kForceCentre;
     },
     main800x600, kErrScreenCopy, " Error: OV_CaptureMainScreen : cannot get screen image copy.\n"},
    {"MainPanelSizeBeyondTheBuffer", nullptr, [] { return OV_CaptureMainScreen(1601, 1200); },
     kErrScreenCopy,
     "OV_CaptureMainScreen : panel size 1601 x 1200 does not fit the capture buffer.\n"},
    {"MainNoPanelSize", nullptr, [] { return OV_CaptureMainScreen(0, -600); }, kErrScreenCopy,
     "OV_CaptureMainScreen : panel size 0 x -600 does not fit the capture buffer.\n"},
    {"ExtNoMirrorDevice", [](SimPlatform& p) { p.displays.removeDevice(SimDisplays::kMirrorName); },
     OV_CaptureExtScreen, kErrNoDisplayDevice,
     " Error: OV_CaptureExtScreen : No driver 'USB Graphics Adapter' found.\n"},
    {"ExtMirrorDetached", nullptr, OV_CaptureExtScreen, kErrScreenCopy,
     " Error: OV_CaptureExtScreen : cannot get screen image copy.\n"},
    {"ExtNoDeviceContext",
     [](SimPlatform& p) {
       // The virtual display gets a size first. A failed open then reports kErrScreenCopy here,
       // where the main capture reports kErrNoDeviceContext.
       p.displays.setSize(SimDisplays::kMirrorName, 800, 600);
       p.screen.fail.openDisplay = true;
     },
     OV_CaptureExtScreen, kErrScreenCopy, "OV_CaptureExtScreen : cannot get screen image copy.\n"},
    {"ExtCopyFails",
     [](SimPlatform& p) {
       p.displays.setSize(SimDisplays::kMirrorName, 800, 600);
       p.screen.fail.copyDisplay = true;
     },
     OV_CaptureExtScreen, kErrScreenCopy, "OV_CaptureExtScreen : cannot get screen image copy.\n"},
    // The user may give the virtual display a mode no panel takes: any side
    // beyond the panel's is refused, also when the bytes would fit.
    {"ExtWiderThanThePanel",
     [](SimPlatform& p) { p.displays.setSize(SimDisplays::kMirrorName, 1920, 1080); },
     OV_CaptureExtScreen, kErrScreenCopy,
     " Error: OV_CaptureExtScreen : ext screen 1920 x 1080 is larger than the panel.\n"},
    {"ExtOneColumnTooWide",
     [](SimPlatform& p) { p.displays.setSize(SimDisplays::kMirrorName, 1601, 1200); },
     OV_CaptureExtScreen, kErrScreenCopy,
     "OV_CaptureExtScreen : ext screen 1601 x 1200 is larger than the panel.\n"},
    {"ExtWideButFewBytes",
     [](SimPlatform& p) { p.displays.setSize(SimDisplays::kMirrorName, 2048, 768); },
     OV_CaptureExtScreen, kErrScreenCopy,
     "OV_CaptureExtScreen : ext screen 2048 x 768 is larger than the panel.\n"},
    {"ExtWideAndShort",
     [](SimPlatform& p) { p.displays.setSize(SimDisplays::kMirrorName, 1920, 1000); },
     OV_CaptureExtScreen, kErrScreenCopy,
     "OV_CaptureExtScreen : ext screen 1920 x 1000 is larger than the panel.\n"},
    {"ExtTallerThanLandscapeWiderThanPortrait",
     [](SimPlatform& p) { p.displays.setSize(SimDisplays::kMirrorName, 1280, 1440); },
     OV_CaptureExtScreen, kErrScreenCopy,
     "OV_CaptureExtScreen : ext screen 1280 x 1440 is larger than the panel.\n"},
};

class CaptureFailure : public CaptureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureFailure, ReportsLogsAndReleasesEverything) {
  const FailureCase& c = GetParam();
  displays.setSize(SimDisplays::kPrimaryName, 800, 600);
  // The primary is set to 800 x 600 before arrange so that main captures have a screen to copy; a
  // null arrange leaves that setup as it is.
  if (c.arrange) c.arrange(s.sim);
  EXPECT_EQ(c.capture(), c.code);
  EXPECT_TRUE(s.logged(c.logLine)) << s.log();
  // The fixture fills the buffer with kUntouched, so a failing capture must write no byte of it.
  EXPECT_TRUE(bufferUntouched());
  expectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Paths, CaptureFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// All three main fits and one virtual-display capture succeed, together making eight platform
// objects, and none of them is left live.
TEST_F(CaptureTest, SuccessfulCapturesReleaseWhatTheyMade) {
  displays.setSize(SimDisplays::kPrimaryName, 800, 600);
  displays.setSize(SimDisplays::kMirrorName, 800, 600);
  for (int fit : {kForceNormal, kForceStretch, kForceCentre}) {
    session().mainScreenForceMode = fit;
    ASSERT_EQ(OV_CaptureMainScreen(800, 600), kOk);
  }
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  EXPECT_EQ(screen.objectsMade(), 8);
  expectAllReleased();
}

TEST_F(CaptureTest, PortraitVirtualDisplayFillsTheBufferExactly) {
  displays.setSize(SimDisplays::kMirrorName, 1200, 1600);
  displays.paint(SimDisplays::kMirrorName, patternAt);
  ASSERT_EQ(OV_CaptureExtScreen(), kOk);
  // Rows are stored bottom up, so the top row comes last and its last pixel ends the picture: 1200
  // x 3 x 1600 = 5,760,000 bytes.
  EXPECT_EQ(pixel(1200, 1600, 1199, 0), patternAt(1199, 0));  // the last bytes of the buffer
  expectAllReleased();
}

// The primary is larger than the panel in the normal fit. The bottom-right captured pixel is
// screen pixel (1599, 1199), so the top-left panel-sized part is copied and nothing past the
// buffer is written.
TEST_F(CaptureTest, HugePrimaryInTheNormalFitStaysInsideTheBuffer) {
  showOnPrimary(7680, 4320);
  ASSERT_EQ(OV_CaptureMainScreen(1600, 1200), kOk);
  EXPECT_EQ(pixel(1600, 1200, 1599, 1199), patternAt(1599, 1199));
  expectAllReleased();
}

}  // namespace
