/*
 * Turns the verdict of CheckPanelAccess into messages for the user. OV_checkPanelAccess shows a
 * message box for each verdict other than Granted and returns kErrUsbNotOpen for all three of
 * them; it returns kOk only when the panel's interface could be claimed.
 * WarnWhenPanelAccessRefused speaks only on Refused. Both functions scan the whole bus again on
 * every call.
 */
#include <string>

#include "install/installation.h"
#include "install/panel_access.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "OV_checkPanelAccess";
constexpr const char* kNoPanel = "没有找到Kelvaro, 请确认Kelvaro已经连接到电脑.";
constexpr const char* kCannotOpen = "不能打开Kelvaro!";
constexpr const char* kErrorCaption = "错误";

// The rule that gives the user at the seat the panel is written by the
// program itself, run once as root.
std::string howToGrantAccess() {
  // The command names the running executable's own path, taken from the platform at call time.
  return "没有打开Kelvaro的权限.\n\n请以root身份运行一次:\n    sudo " +
         platform().files->modulePath() +
         " --install-udev-rule\n然后重新插入Kelvaro, 再启动本程序.";
}

}  // namespace

ResultCode OV_checkPanelAccess() {
  int error = 0;
  const PanelAccess access = CheckPanelAccess(error);
  UserInterface& ui = *platform().ui;
  switch (access) {
    case PanelAccess::Granted:
      LogInfo("%s:kelvaro opens, no driver to install.\n", kName);
      return kOk;
    case PanelAccess::Absent:
      LogError("%s:no kelvaro found on the USB bus.\n", kName);
      ui.messageBox(0, kNoPanel, "警告", MessageBoxKind::Ok);
      break;
    case PanelAccess::Refused:
      LogError("%s:access to kelvaro refused, no udev rule grants it.\n", kName);
      ui.messageBox(0, howToGrantAccess(), kErrorCaption, MessageBoxKind::Ok);
      break;
    case PanelAccess::Failed:
      LogError("%s:cannot open kelvaro (errno %d).\n", kName, error);
      ui.messageBox(0, kCannotOpen, kErrorCaption, MessageBoxKind::Ok);
      break;
  }
  // Reached only from the three failing cases; Granted returns earlier.
  return kErrUsbNotOpen;
}

void WarnWhenPanelAccessRefused() {
  int error = 0;
  // Absent and Failed pass here without any message, unlike at the first start.
  if (CheckPanelAccess(error) != PanelAccess::Refused) return;
  platform().ui->messageBox(0, howToGrantAccess(), kErrorCaption, MessageBoxKind::Ok);
}
