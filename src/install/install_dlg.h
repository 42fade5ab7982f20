#pragma once

// The first-start screen: asks for the panel to be connected, runs the
// installation on "下一步", shows how it went and, after a success, leaves the
// installation marker. Leaving it ends the program's start, unless the
// installation succeeded and needs no restart.

#include "app/dialog_window.h"

class OVInstallDlg : public DialogWindow {
 public:
  OVInstallDlg();

  bool OnInitDialog() override;
  bool OnCommand(int id) override;

  void OnBnClickedButton1();
};
