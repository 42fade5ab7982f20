/*
 * Drives the install dialog. OnInitDialog sets the notice and captions, and OnCommand routes only
 * the next button to OnBnClickedButton1. That handler disables both buttons, runs the chosen
 * install routine unless the marker file exists, shows the outcome, and then re-enables the kIdOk
 * button as the closing button. The marker is written only after a successful run, so after a
 * failure InstallMarkerPresent still reports false.
 */
#include "install/install_dlg.h"

#include "install/install_dialog_template.h"
#include "install/install_marker.h"
#include "install/installation.h"
#include "log/log.h"

namespace {

constexpr const char* kName = "OVInstallDlg::OnBnClickedButton1";
constexpr const char* kFirstNotice = "注意:\n\n\n请确认Kelvaro已经连接到电脑, 否则可能出现驱动安装异常";
constexpr const char* kSuccessNotice = "注意:\n\n\n已经成功安装驱动程序, 请稍候重启电脑.";
// Where nothing is installed, nothing needs a restart.
constexpr const char* kReadyNotice = "注意:\n\n\nKelvaro已经可以使用了, 请点击确定开始.";
constexpr const char* kFailureNotice = "失败!!!\n\n\n驱动程序安装失败，请重新安装程序.";

}  // namespace

OVInstallDlg::OVInstallDlg() : DialogWindow(InstallDialogTemplate()) {}

bool OVInstallDlg::OnInitDialog() {
  if (DialogControl* c = GetDlgItem(IDC_INSTALL_NOTICE)) c->setText(kFirstNotice);
  if (DialogControl* c = GetDlgItem(kIdOk)) {
    c->setText("取消");
    c->setEnabled(true);
  }
  if (DialogControl* c = GetDlgItem(IDC_INSTALL_NEXT)) {
    c->setText("下一步");
    c->setEnabled(true);
  }
  SetWindowText("安装");
  return true;
}

bool OVInstallDlg::OnCommand(int id) {
  // Every other id, kIdOk included, returns false and is left unhandled here.
  if (id != IDC_INSTALL_NEXT) return false;
  OnBnClickedButton1();
  return true;
}

void OVInstallDlg::OnBnClickedButton1() {
  DialogControl* next = GetDlgItem(IDC_INSTALL_NEXT);
  DialogControl* close = GetDlgItem(kIdOk);
  DialogControl* notice = GetDlgItem(IDC_INSTALL_NOTICE);
  // Both buttons are disabled before the routine runs, so a second click cannot start another run.
  if (next) next->setEnabled(false);
  if (close) close->setEnabled(false);
  // With the marker already present, nothing is installed and the notice keeps its first text;
  // only the close button changes.
  if (!InstallMarkerPresent()) {
    const ResultCode r = RunInstallRoutine();
    // The window did not repaint while the installation ran.
    if (r != kOk) {
      LogError("%s:install driver failed error code(0x%.04x)\n", kName, r);
      if (notice) notice->setText(kFailureNotice);
      RedrawWindow();
    } else {
      // InstallNeedsRestart is true only for the default driver installation, which picks the
      // notice asking for a restart.
      if (notice) notice->setText(InstallNeedsRestart() ? kSuccessNotice : kReadyNotice);
      RedrawWindow();
      BringToTopWithoutActivation();
      CreateInstallMarker();
      LogInfo("%s:install driver successed.\n", kName);
    }
  }
  // Reached on every path: the kIdOk button, first captioned as cancel, gets its final caption and
  // is enabled again.
  if (close) {
    close->setText("确定");
    close->setEnabled(true);
  }
}
