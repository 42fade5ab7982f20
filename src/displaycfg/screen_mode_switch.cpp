#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "displaycfg/worker_pause.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/parameter_file.h"

namespace {

constexpr const char* kName = "OV_ChangeScreenMode";
// Time for the desktop to settle after a display joined or left it.
constexpr std::uint32_t kDesktopSettleMs = 500;
constexpr int kFirstPanelMode = 1;
constexpr int kLastPanelMode = 4;
// The 1600 x 1200 panel, which the stretch fills.
constexpr int kStretchPanelMode = 3;

// Same screen mode: only the size changes.
ResultCode resize(int mode, int w, int h) {
  SessionState& s = session();
  LogInfo("%s : change screen resolution %d x %d, old(%d x %d).\n", kName, w, h,
          s.curScreenWidth.load(), s.curScreenHeight.load());
  if (w == s.curScreenWidth && h == s.curScreenHeight) return kOk;
  if (mode != kScreenModeExtension) return OV_ChangeMainScreenRes(w, h);
  if (s.extScreenEnabled == 0) {
    LogWarning(
        "%s : ORVANE change ext resolution has a hole(didn't enable ext), please fix it later.\n",
        "OV_ChangeScreenRes");
    OV_EnableMonitor();
  }
  return OV_ChangeExtScreenRes(w, h);
}

ResultCode enterExtension(int w, int h) {
  SessionState& s = session();
  if (s.mainScreenModeSaved == 1 && OV_MainScreenResChanged()) OV_RestoreMainScreenRes();
  if (ResultCode r = OV_EnableMonitor(); r != kOk) {
    LogError("%s : enable ext screen failed.\n", kName);
    return r;
  }
  platform().clock->sleepMs(kDesktopSettleMs);
  if (s.disp_mode < kFirstPanelMode || s.disp_mode > kLastPanelMode) return kOk;
  return OV_ChangeExtScreenRes(w, h);
}

ResultCode enterMain(int w, int h) {
  // A failed detach leaves the virtual display beside the primary; the switch goes on.
  if (OV_DisableMonitor() != kOk) LogError("%s : disable ext screen failed.\n", kName);
  platform().clock->sleepMs(kDesktopSettleMs);
  return OV_ChangeMainScreenRes(w, h);
}

// The primary cannot take the size: the screen as it is, stretched onto the
// 1600 x 1200 panel. The saved mode stays the one the user chose.
ResultCode enterStretchFallback() {
  SessionState& s = session();
  const ScreenSize primary = platform().displays->primarySize();
  s.cap_mode = kCapPrimary;
  s.disp_mode = kStretchPanelMode;
  s.mainScreenForceMode = kForceStretch;
  s.mainScreenForceApplied = 1;
  s.curScreenWidth = primary.width;
  s.curScreenHeight = primary.height;
  ResumeTransferWorker();
  LogInfo("%s:stretch main screen(%d x %d) instead.\n", kName, primary.width, primary.height);
  return kOk;
}

}  // namespace

ResultCode OV_ChangeScreenMode(int mode, int w, int h) {
  SessionState& s = session();
  PauseTransferWorker();
  s.mainScreenForceMode = kForceNormal;
  s.mainScreenForceApplied = 0;
  if (!s.ov_usb_client) {
    LogError("%s:orvane change screen mode failed, ov_usb_client = NULL.\n", kName);
    platform().ui->messageBox(0, "请将Kelvaro插入电脑!", "警告", MessageBoxKind::Ok);
    return kErrAttachMirror;
  }
  const ResultCode result = mode == s.cap_mode             ? resize(mode, w, h)
                            : mode == kScreenModeExtension ? enterExtension(w, h)
                                                           : enterMain(w, h);
  const char* which = mode == kScreenModeExtension ? "extension" : "main";
  if (result == kErrSizeUnreachable) return enterStretchFallback();
  if (result != kOk) {
    LogError("%s:change %s screen resolution failed.\n", kName, which);
    return result;
  }
  s.curScreenWidth = w;
  s.curScreenHeight = h;
  s.cap_mode = mode;
  ResumeTransferWorker();
  LogInfo("%s:change %s screen resolution successed(%d x %d).\n", kName, which, w, h);
  OV_saveParameters();
  return kOk;
}
