/*
 * Runs the mirror resolution dialog. OnInitDialog fills resolutions_ and count_ from
 * OV_GetMainScreenResList, shows one radio per entry with the current screen size checked, and
 * checks the fit radio for the session's force mode. OnBnClickedOk reads the checked radio back by
 * index into the same array and changes the primary screen's mode. Only when that succeeds does it
 * record the fit, capture and display modes in the session and save them to the parameter file.
 */
#include "settings/main_screen_mirror_configure.h"

#include <string>

#include "common/session_state.h"
#include "displaycfg/worker_pause.h"
#include "log/log.h"
#include "settings/mirror_configure_template.h"
#include "settings/parameter_file.h"

namespace {

constexpr const char* kOkName = "OVMainScreenMirrorConfigure::OnBnClickedOk";
// The 1600 x 1200 panel, which every fit fills.
constexpr int kFitPanelMode = 3;

}  // namespace

OVMainScreenMirrorConfigure::OVMainScreenMirrorConfigure() : DialogWindow(MainScreenMirrorTemplate()) {}

bool OVMainScreenMirrorConfigure::OnInitDialog() {
  const SessionState& s = session();
  count_ = OV_GetMainScreenResList(resolutions_);
  SetTemplateTexts();
  LogInfo(" *******   get %d resolution\n", count_);
  // Every radio is hidden first, so those beyond count_ stay hidden and are never taken as a
  // choice.
  for (int i = 0; i < kMaxResolutions; ++i) {
    if (DialogControl* c = GetDlgItem(IDC_FIRST_RESOLUTION + i)) c->setShown(false);
  }
  for (int i = 0; i < count_; ++i) {
    DialogControl* c = GetDlgItem(IDC_FIRST_RESOLUTION + i);
    if (!c) continue;
    const Resolution r = resolutions_[i];
    c->setText(std::to_string(r.width) + " x " + std::to_string(r.height));
    c->setShown(true);
    c->setChecked(static_cast<int>(r.width) == s.curScreenWidth &&
                  static_cast<int>(r.height) == s.curScreenHeight);
  }
  // Any force mode other than stretch, normal included, shows centre checked.
  const int fit = s.mainScreenForceMode == kForceStretch ? IDC_FIT_STRETCH : IDC_FIT_CENTRE;
  if (DialogControl* c = GetDlgItem(fit)) c->setChecked(true);
  return true;
}

void OVMainScreenMirrorConfigure::OnBnClickedOk() {
  EndDialog(kIdOk);
  const Resolution* chosen = nullptr;
  // Only shown radios count, matching the entries OnInitDialog filled.
  for (int i = 0; i < count_ && !chosen; ++i) {
    DialogControl* c = GetDlgItem(IDC_FIRST_RESOLUTION + i);
    if (c && c->shown() && c->checked()) chosen = &resolutions_[i];
  }
  if (!chosen) {
    LogInfo("%s : cannot found checked resolution.\n", kOkName);
    return;
  }
  DialogControl* stretch = GetDlgItem(IDC_FIT_STRETCH);
  DialogControl* centre = GetDlgItem(IDC_FIT_CENTRE);
  // With neither radio checked the result is kForceNormal, which ends the handler before the mode
  // changes.
  const int fit = stretch && stretch->checked() ? kForceStretch
                  : centre && centre->checked() ? kForceCentre
                                                : kForceNormal;
  if (fit == kForceNormal) {
    LogInfo("%s : cannot get main screen mode.\n", kOkName);
    return;
  }
  const ResultCode r = OV_ChangeScreenMode(kScreenModeMain, static_cast<int>(chosen->width),
                                           static_cast<int>(chosen->height));
  if (r != kOk) {
    LogError("%s : OV_ChangeScreenMode ret(0x%.04x)\n", kOkName, r);
    return;
  }
  SessionState& s = session();
  // The session fields change and are saved between the pause and the resume, so the transfer
  // worker is held for the whole update.
  PauseTransferWorker();
  s.mainScreenForceMode = fit;
  s.m_ScreenWidthT = s.curScreenWidth.load();
  s.m_ScreenHeightT = s.curScreenHeight.load();
  s.mainScreenForceApplied = 1;
  s.cap_mode = kCapPrimary;
  s.disp_mode = kFitPanelMode;
  OV_saveParameters();
  ResumeTransferWorker();
}
