// The primary given the panel's size on screens of one output (an Xvfb of the
// test's own, which offers only the size it was started at): the mode made
// and taken away again, and the stretch where the screen cannot hold it.

#include <gtest/gtest.h>

#include <algorithm>

#include "own_xvfb.h"
#include "randr_answers.h"
#include "randr_core_session.h"

namespace {

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(PrimaryModeTest, AScreenLackingThePanelsModeGetsItUntilTheModeIsLeft) {
  OwnXvfb server({"-screen", "0", "1920x1080x24", "+extension", "RANDR"});
  ASSERT_FALSE(server.display().empty());
  XcbConnection x(server.display().c_str());
  ASSERT_FALSE(has(outputModeSizes(x, "screen"), "800x600")) << "the screen must lack it";
  const std::vector<std::string> modesBefore = serverModeNames(x);
  RandrCoreSession core(server.display().c_str());
  ASSERT_TRUE(core.displays.ok()) << core.displays.error();
  EXPECT_EQ(OV_CheckMainScreenRes(800, 600), kOk) << "the mirror command is offered";

  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 800, 600), kOk);
  EXPECT_EQ(monitorPlace(x, "screen").width, 800);
  EXPECT_EQ(monitorPlace(x, "screen").height, 600);
  EXPECT_EQ(rootSize(x), (RootSize{800, 600}));
  EXPECT_TRUE(has(outputModeSizes(x, "screen"), "800x600"));
  EXPECT_EQ(session().mainScreenForceMode, kForceNormal) << "no stretch needed";

  core.quit();
  EXPECT_EQ(monitorPlace(x, "screen").width, 1920);
  EXPECT_EQ(rootSize(x), (RootSize{1920, 1080}));
  EXPECT_FALSE(has(outputModeSizes(x, "screen"), "800x600")) << "taken off the output";
  EXPECT_EQ(serverModeNames(x), modesBefore) << "and the mode made for it is gone";
  EXPECT_TRUE(core.sim.sim.ui.boxes().empty());
}

// The framebuffer cannot grow to 1600 x 1200, so neither a new mode nor
// scaling gives the primary that size: said once, and the screen stretched.
TEST(PrimaryModeTest, AScreenThatCannotHoldThePanelsSizeIsStretched) {
  OwnXvfb server({"-screen", "0", "1024x768x24", "+extension", "RANDR"});
  ASSERT_FALSE(server.display().empty());
  XcbConnection x(server.display().c_str());
  RandrCoreSession core(server.display().c_str());
  ASSERT_TRUE(core.displays.ok()) << core.displays.error();
  session().disp_mode = 3;

  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 1600, 1200), kOk);
  const SessionState& s = session();
  EXPECT_EQ(s.cap_mode, kCapPrimary);
  EXPECT_EQ(s.disp_mode, 3);
  EXPECT_EQ(s.mainScreenForceMode, kForceStretch);
  EXPECT_EQ(s.mainScreenForceApplied, 1);
  EXPECT_EQ(s.curScreenWidth, 1024) << "the stretch reads the screen at its own size";
  EXPECT_EQ(s.curScreenHeight, 768);
  EXPECT_EQ(s.transferState, kTransferRun);
  EXPECT_EQ(rootSize(x), (RootSize{1024, 768}));
  ASSERT_EQ(OV_ChangeScreenMode(kScreenModeMain, 1600, 1200), kOk);
  const auto boxes = core.sim.sim.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u) << "said once";
  EXPECT_EQ(boxes[0].text, "主屏幕不能设为1600 x 1200, 将拉伸屏幕图像显示在Kelvaro上.");
  EXPECT_EQ(boxes[0].caption, "警告");
}

}  // namespace
