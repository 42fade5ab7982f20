#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "displaycfg/worker_pause.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/parameter_file.h"

namespace {

// The 1600 x 1200 panel, which every force mode fills.
constexpr int kForcePanelMode = 3;
// A size no request asks for, so that the next switch always acts.
constexpr int kForcedWidth = 1;
constexpr int kForcedHeight = 2;

// Leaves the extension and gives the primary its start-up size back.
ResultCode returnToPrimary(const char* name) {
  SessionState& s = session();
  if (s.cap_mode == kCapExtension) {
    if (ResultCode r = OV_DisableMonitor(); r != kOk) {
      LogError("%s : disable ext screen failed.\n", name);
      return r;
    }
  }
  if (s.mainScreenModeSaved == 1 && OV_MainScreenResChanged()) OV_RestoreMainScreenRes();
  LogInfo("%s : Change main screen mode force success.\n", name);
  return kOk;
}

// The size chosen for the force mode; a size never chosen (0) keeps the
// primary at the size it has.
ScreenSize chosenPrimarySize() {
  const SessionState& s = session();
  if (s.m_ScreenWidthT > 0 && s.m_ScreenHeightT > 0) return {s.m_ScreenWidthT, s.m_ScreenHeightT};
  return platform().displays->primarySize();
}

}  // namespace

ResultCode OV_ChangeMainScreenModeForce() {
  SessionState& s = session();
  PauseTransferWorker();
  if (ResultCode r = returnToPrimary("OV_ChangeMainScreenModeForce"); r != kOk) return r;
  s.cap_mode = kCapPrimary;
  s.disp_mode = kForcePanelMode;
  s.curScreenWidth = kForcedWidth;
  s.curScreenHeight = kForcedHeight;
  s.mainScreenForceApplied = 1;
  // Without a panel the worker stays parked; the panel's arrival resumes it.
  if (s.ov_usb_client) ResumeTransferWorker();
  return kOk;
}

ResultCode OV_ChangeMainScreenModeForceSolution2() {
  constexpr const char* kName = "OV_ChangeMainScreenModeForceSolution2";
  SessionState& s = session();
  const int fit = s.mainScreenForceMode;
  PauseTransferWorker();
  if (ResultCode r = returnToPrimary(kName); r != kOk) return r;
  const ScreenSize size = chosenPrimarySize();
  if (ResultCode r = OV_ChangeScreenMode(kScreenModeMain, size.width, size.height); r != kOk) {
    LogError("%s:ret(0x%.04x)\n", kName, r);
    return kErrResolutionChange;
  }
  PauseTransferWorker();
  s.mainScreenForceApplied = 1;
  s.mainScreenForceMode = fit;
  s.disp_mode = kForcePanelMode;
  s.cap_mode = kCapPrimary;
  OV_saveParameters();
  ResumeTransferWorker();
  return kOk;
}
