// Layouts of several monitors, on Xorg with the dummy driver
// (scripts/with-xorg-dummy): a laptop at (0, 0), the primary at (1920, 0) and
// a monitor right of it, none offering the panel's 800 x 600. The program
// changes only what it must and gives back exactly that; the extension
// display goes right of the rightmost output and follows the layout when
// another client changes it.

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/x11/randr_layout_events.h"
#include "platform/x11/xcb_reply.h"
#include "randr_answers.h"
#include "randr_core_session.h"

namespace {

constexpr const char* kExtension = RandrDisplays::kExtensionName;
constexpr int kEventWaitMs = 5000;

int primaryCount(const DisplayLayout& layout) {
  return static_cast<int>(std::count_if(layout.outputs.begin(), layout.outputs.end(),
                                        [](const OutputLayout& o) { return o.primary; }));
}

int xrandr(const std::string& arguments) { return std::system(("xrandr " + arguments).c_str()); }

class RandrLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!hasDummyHeads(x_)) {
      if (std::getenv("KELVARO_TEST_HEADS")) FAIL() << "the X server has no dummy heads";
      GTEST_SKIP() << "needs Xorg with the dummy driver: scripts/with-xorg-dummy";
    }
    xrandr("--delmonitor " + std::string(kExtension) + " >/dev/null 2>&1");
    ASSERT_EQ(xrandr("--output DUMMY0 --mode 1920x1080 --pos 0x0 --rotate normal"
                     " --output DUMMY1 --primary --mode 1920x1200 --pos 1920x0"
                     " --output DUMMY2 --mode 1280x1024 --pos 3840x0"),
              0);
    ASSERT_EQ(rootSize(x_), (RootSize{5120, 1200}));
    before_ = activeMonitors(x_);
    modesBefore_ = serverModeNames(x_);
    core_ = std::make_unique<RandrCoreSession>();
    ASSERT_TRUE(core_->displays.ok()) << core_->displays.error();
  }

  MonitorRegion place(const char* name) { return monitorPlace(x_, name); }

  void expectPlace(const char* name, MonitorRegion want) {
    const MonitorRegion r = place(name);
    EXPECT_EQ(r.x, want.x) << name;
    EXPECT_EQ(r.y, want.y) << name;
    EXPECT_EQ(r.width, want.width) << name;
    EXPECT_EQ(r.height, want.height) << name;
  }

  // The layout and the server's modes as the test found them.
  void expectAsBefore() {
    EXPECT_EQ(activeMonitors(x_), before_);
    EXPECT_EQ(rootSize(x_), (RootSize{5120, 1200}));
    EXPECT_EQ(serverModeNames(x_), modesBefore_);
  }

  XcbConnection x_;
  std::vector<NamedMonitor> before_;
  std::vector<std::string> modesBefore_;
  std::unique_ptr<RandrCoreSession> core_;
};

TEST_F(RandrLayoutTest, TheMirrorModeOnAPrimaryLackingItAndTheWayBack) {
  const std::vector<std::string> offered = outputModeSizes(x_, "DUMMY1");
  ASSERT_EQ(std::count(offered.begin(), offered.end(), "800x600"), 0) << "the primary must lack it";
  EXPECT_EQ(OV_CheckMainScreenRes(800, 600), kOk);
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  expectPlace("DUMMY0", {0, 0, 1920, 1080});
  expectPlace("DUMMY1", {1920, 0, 800, 600});
  expectPlace("DUMMY2", {2720, 0, 1280, 1024});

  // 1600 x 1200 is the primary's own: the mode made for 800 x 600 goes.
  session().disp_mode = 3;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 1600, 1200), kOk);
  expectPlace("DUMMY1", {1920, 0, 1600, 1200});
  expectPlace("DUMMY2", {3520, 0, 1280, 1024});
  EXPECT_EQ(serverModeNames(x_), modesBefore_);

  core_->quit();
  expectAsBefore();
}

TEST_F(RandrLayoutTest, QuittingGivesBackExactlyWhatWasChanged) {
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  expectPlace("DUMMY1", {1920, 0, 1920, 1200});
  core_->quit();
  expectAsBefore();
}

TEST_F(RandrLayoutTest, TheExtensionDisplayGoesRightOfTheRightmostOutput) {
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  expectPlace(kExtension, {5120, 0, 800, 600});
  session().disp_mode = 3;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 1600, 1200), kOk);
  expectPlace(kExtension, {5120, 0, 1600, 1200});
  EXPECT_EQ(rootSize(x_), (RootSize{6720, 1200}));
  for (const char* output : {"DUMMY0", "DUMMY1", "DUMMY2"}) {
    const auto it = std::find_if(before_.begin(), before_.end(),
                                 [&](const NamedMonitor& m) { return m.name == output; });
    ASSERT_NE(it, before_.end());
    expectPlace(output, it->place);
  }
  core_->quit();
  expectAsBefore();
}

TEST_F(RandrLayoutTest, ALayoutChangeByAnotherClientMovesTheExtensionDisplay) {
  RandrLayoutEvents events(core_->displays);
  ASSERT_GE(events.fd(), 0);
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  expectPlace(kExtension, {5120, 0, 800, 600});

  ASSERT_EQ(xrandr("--output DUMMY2 --mode 1920x1080"), 0);
  pollfd ready{events.fd(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, kEventWaitMs), 1) << "RandR tells of the change";
  events.dispatch();
  expectPlace(kExtension, {5760, 0, 800, 600});

  // The other client's mode stays when the extension display goes.
  core_->quit();
  expectPlace("DUMMY2", {3840, 0, 1920, 1080});
  EXPECT_EQ(place(kExtension).width, 0);
}

// The global apply of a switch never undoes another client's setting, even
// before the notices of it were read.
TEST_F(RandrLayoutTest, AnotherClientsSettingOutlivesTheGlobalApply) {
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  ASSERT_EQ(xrandr("--output DUMMY2 --mode 1920x1080"), 0);
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 1600, 1200), kOk);
  expectPlace("DUMMY1", {1920, 0, 1600, 1200});
  expectPlace("DUMMY2", {3520, 0, 1920, 1080});
  core_->quit();
  expectPlace("DUMMY1", {1920, 0, 1920, 1200});
  expectPlace("DUMMY2", {3840, 0, 1920, 1080});
}

}  // namespace

namespace {

// The layout as found is heard once, before the first change; a later start
// that finds it puts the outputs back and takes the extension display away, as
// after a run that ended without its exit.
TEST_F(RandrLayoutTest, TheLayoutAsFoundIsHeardFirstAndCanBePutBack) {
  std::vector<DisplayLayout> heard;
  core_->displays.setBeforeFirstChange([&](const DisplayLayout& found) { heard.push_back(found); });
  const DisplayLayout atStart = core_->displays.layout();
  ASSERT_EQ(atStart.outputs.size(), 3u);
  EXPECT_TRUE(atStart.monitors.empty());
  EXPECT_EQ(primaryCount(atStart), 1);

  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  session().disp_mode = 1;
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeExtension, 800, 600), kOk);
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], atStart);

  // Left so: the primary at the panel's size, the extension display still there.
  ASSERT_EQ(xrandr("--output DUMMY0 --primary --setmonitor " + std::string(kExtension) +
                   " 800/0x600/0+4000+0 none"),
            0);
  expectPlace("DUMMY1", {1920, 0, 800, 600});
  RandrDisplays nextStart;
  ASSERT_TRUE(nextStart.restoreLayout(heard[0]));
  EXPECT_EQ(activeMonitors(x_), before_);
  EXPECT_EQ(rootSize(x_), (RootSize{5120, 1200}));
  EXPECT_EQ(nextStart.layout(), atStart);
}

}  // namespace
