/*
 * Runs the settings window. OnInitDialog loads the session's triggers, interval and remember flag
 * into the controls and into a working copy. Clicks and edits change only that copy or the
 * session's edit value. OK hides the window, then writes the copy, an interval within range, the
 * remember flag and a changed fit into the session, saves the parameters and sets or removes the
 * autostart. The pointer-tracking boxes act at once, starting the ring or the tracker thread. Show
 * makes the window once and re-reads the fit at each later showing.
 */
#include "settings/advanced_setting_dlg.h"

#include <string>

#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"
#include "platform/platform.h"
#include "settings/advanced_setting_template.h"
#include "settings/autostart.h"
#include "settings/edit_number.h"
#include "settings/gray_param_setting.h"
#include "settings/mouse_sonar.h"
#include "settings/parameter_file.h"

namespace {

constexpr const char* kOkName = "OVAdvancedSettingDlg::OnBnClickedOk";
// Inclusive bounds in seconds: 15 and 600 pass, 14 and 601 are refused at OK.
constexpr int kMinInterval = 15;
constexpr int kMaxInterval = 600;
// The tracker never ends by itself, so this wait always lasts its whole time.
constexpr std::uint32_t kTrackerStartWaitMs = 2000;

// Any mode other than stretch or centre, kForceNormal among them, reads as the normal mode.
const char* fitText(int forceMode) {
  switch (forceMode) {
    case kForceStretch:
      return "强制图像拉伸模式";
    case kForceCentre:
      return "强制图像居中模式（默认）";
    default:
      return "图像工作于正常模式";
  }
}

}  // namespace

OVAdvancedSettingDlg::OVAdvancedSettingDlg() : DialogWindow(AdvancedSettingTemplate()) {}

// The check boxes keep their states between showings; the fit is shown as it
// is in force now, which a mode switch may have changed meanwhile.
void OVAdvancedSettingDlg::Show(WindowHandle owner) {
  if (m_hWnd == 0) {
    // When Create fails the window is not shown.
    if (!Create(owner)) return;
  } else {
    initFit();
  }
  ShowWindow(true);
}

bool OVAdvancedSettingDlg::OnInitDialog() {
  SessionState& s = session();
  // Check clicks change only this copy, not the session, until OK writes it back.
  m_clearType = s.clearType;
  // Seeded with the stored interval, so OK without an edit stores the same value again.
  s.intervalEditValue = s.interval_time;
  if (DialogControl* c = GetDlgItem(IDC_INTERVAL)) c->setText(std::to_string(s.interval_time));

  if (m_clearType & clearBlurByTime) checkIfFound(IDC_CHECK1, "IDC_CHECK1");
  if (m_clearType & clearBlurByHotKey) checkIfFound(IDC_CHECK2, "IDC_CHECK2");
  if (m_clearType & clearBlurByChange) checkIfFound(IDC_CHECK3, "IDC_CHECK3");
  if (s.saveAllFlag != 0) checkIfFound(IDC_CHECK4, "IDC_CHECK4");
  // The autostart box mirrors the registry, where 1 means the run value could be read.
  if (detectBootableMode() == 1) {
    checkIfFound(IDC_CHECK5, "IDC_CHECK5");
  } else {
    LogInfo("%s: no check5 setting\n", "OVAdvancedSettingDlg::OnInitDialog");
  }
  initFit();
  SetTemplateTexts();
  return true;
}

void OVAdvancedSettingDlg::checkIfFound(int id, const char* idName) {
  if (DialogControl* c = GetDlgItem(id)) {
    c->setChecked(true);
  } else {
    LogError("Cannot get check button %s\n", idName);
  }
}

// The fit is shown in words; its radio buttons stay hidden and only carry it
// to OK.
void OVAdvancedSettingDlg::initFit() {
  const SessionState& s = session();
  shownFit_ = s.mainScreenForceMode;
  // Both are cleared first, so a later showing does not keep the previous fit's button checked.
  for (int id : {IDC_RADIO1, IDC_RADIO2}) {
    if (DialogControl* c = GetDlgItem(id)) c->setChecked(false);
  }
  if (s.mainScreenForceMode == kForceStretch) checkIfFound(IDC_RADIO1, "IDC_RADIO1");
  if (s.mainScreenForceMode == kForceCentre) checkIfFound(IDC_RADIO2, "IDC_RADIO2");
  if (DialogControl* c = GetDlgItem(IDC_FIT_TEXT)) c->setText(fitText(s.mainScreenForceMode));
  // The resolution label is written only for a forced fit.
  if (s.mainScreenForceMode != kForceNormal) {
    if (DialogControl* c = GetDlgItem(IDC_FIT_SIZE)) {
      c->setText("分辨率 : " + std::to_string(static_cast<unsigned>(s.m_ScreenWidthT.load())) +
                 " x " + std::to_string(static_cast<unsigned>(s.m_ScreenHeightT.load())));
    }
  }
  // The labels take the radio buttons' place, since the template puts both on the same row.
  for (int id : {IDC_RADIO1, IDC_RADIO2}) {
    if (DialogControl* c = GetDlgItem(id)) c->setShown(false);
  }
  for (int id : {IDC_FIT_TEXT, IDC_FIT_SIZE}) {
    if (DialogControl* c = GetDlgItem(id)) c->setShown(true);
  }
}

bool OVAdvancedSettingDlg::OnCommand(int id) {
  switch (id) {
    case IDC_CHECK1:
      OnBnClickedCheck1();
      return true;
    case IDC_CHECK2:
      OnBnClickedCheck2();
      return true;
    case IDC_CHECK3:
      OnBnClickedCheck3();
      return true;
    case IDC_MOUSE_TRACK_CTRL:
      OnBnClickedMouseTrackCtrl();
      return true;
    case IDC_MOUSE_TRACK_AUTO:
      OnBnClickedMouseTrackAuto();
      return true;
    case IDC_GRAY_SETTING:
      OnBnClickedGraySetting();
      return true;
    default:
      return false;
  }
}

void OVAdvancedSettingDlg::OnEditChange(int id) {
  if (id != IDC_INTERVAL) return;
  // Stored in the session at each change, so OK reads the last text typed.
  if (DialogControl* c = GetDlgItem(IDC_INTERVAL)) session().intervalEditValue = EditNumber(c->text());
}

void OVAdvancedSettingDlg::OnBnClickedCheck1() {
  toggleClearBit(IDC_CHECK1, clearBlurByTime, "clearBlurByTime", "OVAdvancedSettingDlg::OnBnClickedCheck1");
}

void OVAdvancedSettingDlg::OnBnClickedCheck2() {
  toggleClearBit(IDC_CHECK2, clearBlurByHotKey, "clearBlurByHotKey",
                 "OVAdvancedSettingDlg::OnBnClickedCheck2");
}

void OVAdvancedSettingDlg::OnBnClickedCheck3() {
  toggleClearBit(IDC_CHECK3, clearBlurByChange, "clearBlurByChange",
                 "OVAdvancedSettingDlg::OnBnClickedCheck3");
}

void OVAdvancedSettingDlg::toggleClearBit(int id, int bit, const char* flag, const char* name) {
  DialogControl* c = GetDlgItem(id);
  // A missing control counts as unchecked, so the bit is cleared.
  if (c && c->checked()) {
    m_clearType |= bit;
    LogInfo("%s:set flag %s\n", name, flag);
  } else {
    m_clearType &= ~bit;
    LogInfo("%s:clear flag %s\n", name, flag);
  }
}

void OVAdvancedSettingDlg::OnBnClickedOk() {
  SessionState& s = session();
  ShowWindow(false);
  s.clearType = m_clearType;
  const int interval = s.intervalEditValue;
  // A refused interval shows a message but stops nothing else: the triggers, the remember flag,
  // the fit and the autostart are still applied and saved.
  if (interval < kMinInterval || interval > kMaxInterval) {
    platform().ui->messageBox(m_hWnd, "间隔时间应该在15s - 600s之间!", "错误", MessageBoxKind::Ok);
    LogError("%s:set interval_time(%d) failed\n", kOkName, interval);
  } else {
    s.interval_time = interval;
    s.intervalChanged = 1;
    LogInfo("%s:set interval_time(%d), and changed flag\n", kOkName, interval);
  }
  // Without the remember box, saveAllFlag keeps its value.
  DialogControl* remember = GetDlgItem(IDC_CHECK4);
  if (remember) s.saveAllFlag = remember->checked() ? 1 : 0;
  applyFit();
  // A save failure is only logged; the autostart is applied regardless.
  if (OV_saveParameters() != kOk) LogError("%s:saveParameters failure.\n", kOkName);
  applyAutostart();
}

// Only a fit the user chose differently from the one shown changes the
// display: OK for another setting must not undo a mode switched to since.
void OVAdvancedSettingDlg::applyFit() {
  DialogControl* stretch = GetDlgItem(IDC_RADIO1);
  DialogControl* centre = GetDlgItem(IDC_RADIO2);
  const int chosen = stretch && stretch->checked()  ? kForceStretch
                     : centre && centre->checked() ? kForceCentre
                                                   : kForceNormal;
  // Normal is never applied from here. For example, with centre shown and stretch checked the mode
  // switches to stretch; with the shown fit still checked nothing happens.
  if (chosen == kForceNormal || chosen == shownFit_) return;
  session().mainScreenForceMode = chosen;
  OV_ChangeMainScreenModeForce();
}

void OVAdvancedSettingDlg::applyAutostart() {
  DialogControl* autostart = GetDlgItem(IDC_CHECK5);
  if (!autostart) return;
  // The registry is read again, so only a real difference writes; checked with the value present,
  // or unchecked with it absent, only logs.
  const bool present = detectBootableMode() == 1;
  if (autostart->checked()) {
    if (present) {
      LogWarning("%s:already detect register auto load flag.\n", kOkName);
    } else {
      LogInfo("%s:register auto load flag.\n", kOkName);
      settingBootableMode(1);
    }
  } else if (!present) {
    LogWarning("%s:didn't detect register auto load flag.\n", kOkName);
  } else {
    LogInfo("%s:detect register auto load flag.\n", kOkName);
    settingBootableMode(0);
  }
}

// Three states, cycled by clicks; while automatic tracking runs the box is
// held indeterminate, and the ring stays on.
void OVAdvancedSettingDlg::OnBnClickedMouseTrackCtrl() {
  DialogControl* ctrl = GetDlgItem(IDC_MOUSE_TRACK_CTRL);
  DialogControl* automatic = GetDlgItem(IDC_MOUSE_TRACK_AUTO);
  if (!ctrl || !automatic) return;
  // Checked turns the ring on.
  if (ctrl->checked()) {
    switchMouseSonar(true);
  } else if (automatic->checked()) {
    ctrl->setCheckState(CheckState::Indeterminate);
  } else {
    // Set explicitly, since the click may have left the box indeterminate.
    ctrl->setCheckState(CheckState::Unchecked);
    switchMouseSonar(false);
  }
}

void OVAdvancedSettingDlg::OnBnClickedMouseTrackAuto() {
  DialogControl* ctrl = GetDlgItem(IDC_MOUSE_TRACK_CTRL);
  DialogControl* automatic = GetDlgItem(IDC_MOUSE_TRACK_AUTO);
  if (!ctrl || !automatic) return;
  SessionState& s = session();
  if (automatic->checked()) {
    ctrl->setCheckState(CheckState::Indeterminate);
    // The tracker's Ctrl taps only show the ring: without one they would be
    // stray key presses to every other program.
    if (!switchMouseSonar(true)) {
      LogInfo("%s:no pointer-location ring on this system, the pointer is not tracked.\n",
              "OVAdvancedSettingDlg::OnBnClickedMouseTrackAuto");
      return;
    }
    // The handle is kept in the session; zero means no thread, as set when tracking stops.
    s.mouseTrackThread = tracker_.start();
    // Blocks the UI thread for the whole wait.
    platform().clock->sleepMs(kTrackerStartWaitMs);
    return;
  }
  // When the box is indeterminate the ring stays on, since the Ctrl box is checked next; in any
  // other state the ring is turned off.
  if (ctrl->checkState() != CheckState::Indeterminate) switchMouseSonar(false);
  ctrl->setChecked(true);
  automatic->setChecked(false);
  tracker_.stop();
  s.mouseTrackThread = 0;
}

void OVAdvancedSettingDlg::OnBnClickedGraySetting() {
  // Modal: returns only once the gray dialog has closed.
  OVGrayParamSetting dialog;
  dialog.DoModal(m_hWnd);
}

void OVAdvancedSettingDlg::settingBootableMode(int enable) { ::settingBootableMode(enable); }

int OVAdvancedSettingDlg::detectBootableMode() { return ::detectBootableMode(); }
