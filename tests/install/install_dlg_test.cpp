// The install dialog: its texts, the next button running the installation
// once, and the marker left only after a success.

#include "install/install_dlg.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "install/install_dialog_template.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "install/installer_fixture.h"

namespace {

constexpr const char* kFirstNotice = "注意:\n\n\n请确认Kelvaro已经连接到电脑, 否则可能出现驱动安装异常";

class InstallDialogTest : public InstallerTest {
 protected:
  DialogControl& item(int id) { return *s.sim.windows.control(dlg.window(), id); }
  // Presses "下一步", checks the dialog while it is still open, then closes it.
  void pressNext(const std::function<void()>& check) {
    s.sim.windows.post(SimWindowSystem::Call{[&] {
      ASSERT_TRUE(s.sim.windows.click(dlg.window(), IDC_INSTALL_NEXT));
      s.sim.windows.post(SimWindowSystem::Call{[&] {
        check();
        ASSERT_TRUE(s.sim.windows.click(dlg.window(), kIdOk));
      }});
    }});
    EXPECT_EQ(dlg.DoModal(), kIdOk);
  }
  void expectDone(const std::string& notice) {
    EXPECT_EQ(item(IDC_INSTALL_NOTICE).text(), notice);
    EXPECT_EQ(item(kIdOk).text(), "确定");
    EXPECT_TRUE(item(kIdOk).enabled());
    EXPECT_FALSE(item(IDC_INSTALL_NEXT).enabled());
  }
  bool marker() { return std::filesystem::exists(s.path(kInstallFlagName)); }

  OVInstallDlg dlg;
};

TEST_F(InstallDialogTest, OpensWithTheNoticeAndCancelEndsItWithoutAnInstallation) {
  s.sim.windows.post(SimWindowSystem::Call{[&] {
    EXPECT_EQ(s.sim.windows.caption(dlg.window()), "安装");
    EXPECT_EQ(item(IDC_INSTALL_NOTICE).text(), kFirstNotice);
    EXPECT_EQ(item(kIdOk).text(), "取消");
    EXPECT_EQ(item(IDC_INSTALL_NEXT).text(), "下一步");
    EXPECT_EQ(s.sim.windows.windowTemplate(dlg.window())->backgroundBitmap, IDB_INSTALL_BACKGROUND);
    ASSERT_TRUE(s.sim.windows.click(dlg.window(), kIdOk));
  }});
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_TRUE(s.sim.setup.calls().empty());
  EXPECT_FALSE(marker());
}

TEST_F(InstallDialogTest, WithTheMarkerPresentNextRunsNothing) {
  s.writeFile(kInstallFlagName, "");
  pressNext([&] {
    expectDone(kFirstNotice);
    EXPECT_EQ(s.sim.windows.redraws(dlg.window()), 0);
  });
  EXPECT_TRUE(s.sim.setup.calls().empty());
}

TEST_F(InstallDialogTest, AFailedInstallationShowsTheFailureAndLeavesNoMarker) {
  useWindows(6, 2);
  pressNext([&] {
    expectDone("失败!!!\n\n\n驱动程序安装失败，请重新安装程序.");
    EXPECT_EQ(s.sim.windows.redraws(dlg.window()), 1);
    EXPECT_EQ(s.sim.windows.topWindow(), 0u);
  });
  EXPECT_TRUE(s.logged(" Error: OVInstallDlg::OnBnClickedButton1:install driver failed error code(0x1004)\n"));
  EXPECT_FALSE(marker());
}

// After the installation the dialog repaints at once (it could not while the
// installation ran); a success also brings it to the top.
TEST_F(InstallDialogTest, ASuccessfulInstallationWritesAnEmptyMarker) {
  constexpr WindowHandle kUsersWindow = 0x7002;
  s.sim.windows.setForegroundWindow(kUsersWindow);
  pressNext([&] {
    expectDone("注意:\n\n\n已经成功安装驱动程序, 请稍候重启电脑.");
    EXPECT_EQ(s.sim.windows.redraws(dlg.window()), 1);
    EXPECT_EQ(s.sim.windows.topWindow(), dlg.window()) << "brought to the top";
    EXPECT_EQ(s.sim.windows.foregroundWindow(), kUsersWindow) << "without activation";
  });
  EXPECT_TRUE(s.logged(" Info: OVInstallDlg::OnBnClickedButton1:install driver successed.\n"));
  ASSERT_TRUE(marker());
  EXPECT_EQ(s.readFile(kInstallFlagName), "");
  EXPECT_TRUE(InstallMarkerPresent());
}

// Where the program checks the panel instead of installing a driver, there is
// nothing to restart.
TEST_F(InstallDialogTest, ASuccessfulCheckOfTheProgramsOwnSaysThePanelIsReady) {
  struct OwnCheck {
    OwnCheck() { SetInstallRoutine([]() -> ResultCode { return kOk; }); }
    ~OwnCheck() { SetInstallRoutine(nullptr); }
  } check;
  pressNext([&] { expectDone("注意:\n\n\nKelvaro已经可以使用了, 请点击确定开始."); });
  EXPECT_TRUE(marker());
}

}  // namespace
