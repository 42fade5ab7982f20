#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "displaycfg/worker_pause.h"
#include "log/log.h"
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
  ResumeTransferWorker();
  return kOk;
}

ResultCode OV_ChangeMainScreenModeForceSolution2() {
  constexpr const char* kName = "OV_ChangeMainScreenModeForceSolution2";
  SessionState& s = session();
  const int fit = s.mainScreenForceMode;
  PauseTransferWorker();
  if (ResultCode r = returnToPrimary(kName); r != kOk) return r;
  if (ResultCode r = OV_ChangeScreenMode(kScreenModeMain, s.m_ScreenWidthT, s.m_ScreenHeightT);
      r != kOk) {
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
