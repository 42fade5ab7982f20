// The first start on Linux: the panel must open for this user; what stands in
// the way is told, and only a panel that opens leaves the installation marker.

#include "install/panel_access.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>

#include "install/install_dialog_template.h"
#include "install/install_dlg.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "panelsim.h"
#include "platform/platform.h"
#include "support/sim_session.h"

namespace {

// panelAccessFrom takes whether the panel was found on the bus and the errno of its open and
// claim, with 0 meaning no error. EBUSY still counts as granted because the node was writable.
// EACCES and EPERM mean refused, and ENXIO and ENODEV mean the panel went away.
TEST(PanelAccessTest, DecidesFromWhatTheBusShowed) {
  struct Case {
    bool found;
    int error;
    PanelAccess expected;
    const char* why;
  };
  const Case cases[] = {
      {false, 0, PanelAccess::Absent, "no panel on the bus"},
      {true, 0, PanelAccess::Granted, "it opens and its interface is claimed"},
      {true, EBUSY, PanelAccess::Granted, "another program holds the interface of a writable node"},
      {true, EACCES, PanelAccess::Refused, "the node is not the user's"},
      {true, EPERM, PanelAccess::Refused, "the node opened read-only: no claim on it"},
      {true, ENXIO, PanelAccess::Failed, "gone while opening"},
      {true, ENODEV, PanelAccess::Failed, "gone before the claim"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panelAccessFrom(c.found, c.error), c.expected) << c.why;
  }
}

class PanelAccessCheckTest : public ::testing::Test {
 protected:
  // Instant timing and a reset give each test an empty bus with no delays.
  PanelAccessCheckTest() {
    panelsim::setTiming(panelsim::Timing::Instant);
    panelsim::reset();
  }
  ~PanelAccessCheckTest() override {
    // Clearing the routine keeps it from running in later tests.
    SetInstallRoutine(nullptr);
    panelsim::reset();
  }

  // Runs the install dialog with the Linux routine: "下一步", then closes it.
  void runInstallDialog() {
    SetInstallRoutine(OV_checkPanelAccess);
    OVInstallDlg dlg;
    // The OK click is posted from inside the Next click's call, so it runs only after Next and any
    // message box it raised have been handled. DoModal then returns kIdOk.
    s.sim.windows.post(SimWindowSystem::Call{[&] {
      ASSERT_TRUE(s.sim.windows.click(dlg.window(), IDC_INSTALL_NEXT));
      s.sim.windows.post(SimWindowSystem::Call{[&] {
        ASSERT_TRUE(s.sim.windows.click(dlg.window(), kIdOk));
      }});
    }});
    EXPECT_EQ(dlg.DoModal(), kIdOk);
  }
  // The installation marker is the file kInstallFlagName in the session directory.
  bool marker() { return std::filesystem::exists(s.path(kInstallFlagName)); }

  SimSession s;
};

// A panel that opens produces the marker and an info line, with no box and no Windows setup call.
TEST_F(PanelAccessCheckTest, APanelThatOpensIsInstalledWithoutAMessage) {
  panelsim::plug();
  runInstallDialog();
  EXPECT_TRUE(marker());
  EXPECT_TRUE(s.sim.ui.boxes().empty());
  EXPECT_TRUE(s.logged(" Info: OV_checkPanelAccess:kelvaro opens, no driver to install.\n"));
  EXPECT_TRUE(s.sim.setup.calls().empty()) << "no Windows driver installation";
}

TEST_F(PanelAccessCheckTest, ARefusedOpenExplainsTheUdevRule) {
  panelsim::plug(0x1234, 0x0001);
  panelsim::setOpenRefused(panelsim::plug(), true);
  runInstallDialog();
  EXPECT_FALSE(marker());
  ASSERT_EQ(s.sim.ui.boxes().size(), 1u);
  const auto box = s.sim.ui.boxes()[0];
  EXPECT_EQ(box.caption, "错误");
  // The udev hint names the program's own module path, so the user can run the command exactly as
  // printed.
  EXPECT_EQ(box.text, "没有打开Kelvaro的权限.\n\n请以root身份运行一次:\n    sudo " +
                          platform().files->modulePath() +
                          " --install-udev-rule\n然后重新插入Kelvaro, 再启动本程序.");
  EXPECT_TRUE(s.logged(" Error: OV_checkPanelAccess:access to kelvaro refused, no udev rule grants it.\n"));
}

// libusb-0.1 opens a node the user may only read, read-only: the open alone
// would pass, and the link would then fail to configure the interface.
TEST_F(PanelAccessCheckTest, ANodeThatOpensOnlyForReadingExplainsTheUdevRule) {
  const int panel = panelsim::plug();
  panelsim::setWriteRefused(panel, true);
  runInstallDialog();
  EXPECT_FALSE(marker());
  ASSERT_EQ(s.sim.ui.boxes().size(), 1u);
  EXPECT_THAT(s.sim.ui.boxes()[0].text, ::testing::HasSubstr(" --install-udev-rule\n"));
  EXPECT_TRUE(s.logged(" Error: OV_checkPanelAccess:access to kelvaro refused, no udev rule grants it.\n"));
  // No command reaches a panel whose node is refused for writing.
  EXPECT_EQ(panelsim::commandCount(panel), 0u);
}

TEST_F(PanelAccessCheckTest, APanelAnotherProgramHoldsIsThisUsersAllTheSame) {
  // An interface held by another program still means the node is writable, so the install goes
  // ahead and leaves the marker.
  panelsim::setInterfaceHeldElsewhere(panelsim::plug(), true);
  runInstallDialog();
  EXPECT_TRUE(marker());
  EXPECT_TRUE(s.sim.ui.boxes().empty());
}

TEST_F(PanelAccessCheckTest, NoPanelAsksForItToBeConnected) {
  // A device with these ids is not taken as the panel. The user is asked to connect it, under a
  // warning caption, and no marker is left.
  panelsim::plug(0x0312, 0x000B);
  runInstallDialog();
  EXPECT_FALSE(marker());
  ASSERT_EQ(s.sim.ui.boxes().size(), 1u);
  EXPECT_EQ(s.sim.ui.boxes()[0].text, "没有找到Kelvaro, 请确认Kelvaro已经连接到电脑.");
  EXPECT_EQ(s.sim.ui.boxes()[0].caption, "警告");
}

// The later check stays silent when no panel is found or the panel opens. It shows the same error
// box for a refused open and for a read-only node. Boxes accumulate, so the count goes from 0 to 1
// to 2, and no command is ever sent to the panel.
TEST_F(PanelAccessCheckTest, LaterStartsWarnOnlyOfARefusedOpen) {
  WarnWhenPanelAccessRefused();  // no panel: the program's own word on it follows
  const int panel = panelsim::plug();
  WarnWhenPanelAccessRefused();
  EXPECT_TRUE(s.sim.ui.boxes().empty());
  panelsim::setOpenRefused(panel, true);
  WarnWhenPanelAccessRefused();
  ASSERT_EQ(s.sim.ui.boxes().size(), 1u);
  EXPECT_EQ(s.sim.ui.boxes()[0].caption, "错误");
  panelsim::setOpenRefused(panel, false);
  panelsim::setWriteRefused(panel, true);
  WarnWhenPanelAccessRefused();
  ASSERT_EQ(s.sim.ui.boxes().size(), 2u) << "a node open only for reading is refused too";
  EXPECT_EQ(s.sim.ui.boxes()[1].text, s.sim.ui.boxes()[0].text);
  EXPECT_EQ(panelsim::commandCount(panel), 0u);
}

}  // namespace
