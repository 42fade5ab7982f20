#pragma once

// The settings window: the refresh triggers and their interval, remembering
// the settings, starting with the system, the two pointer-tracking aids, and
// the gray parameter dialog. One object for the whole run; its window is made
// once and only hidden by OK and Cancel, so the controls keep their states;
// the fit is shown afresh at each showing.

#include "ui/dialog_window.h"
#include "settings/pointer_tracker.h"

class OVAdvancedSettingDlg : public DialogWindow {
 public:
  OVAdvancedSettingDlg();

  // Makes the window the first time, shows the fit in force, then shows it.
  void Show(WindowHandle owner);

  bool OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  void OnCancel() override { ShowWindow(false); }
  bool OnCommand(int id) override;
  void OnEditChange(int id) override;

  void OnBnClickedOk();
  void OnBnClickedCheck1();
  void OnBnClickedCheck2();
  void OnBnClickedCheck3();
  void OnBnClickedMouseTrackCtrl();
  void OnBnClickedMouseTrackAuto();
  void OnBnClickedGraySetting();

  void settingBootableMode(int enable);
  int detectBootableMode();

  // The dialog's working copy of clearType.
  int m_clearType = 0;

 private:
  void toggleClearBit(int id, int bit, const char* flag, const char* name);
  void checkIfFound(int id, const char* idName);
  void initFit();
  void applyFit();
  void applyAutostart();

  PointerTracker tracker_;
  // The fit (mainScreenForceMode) shown at the last showing.
  int shownFit_ = 0;
};
