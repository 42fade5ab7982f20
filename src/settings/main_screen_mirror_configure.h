#pragma once

// The mirror resolution dialog: keeps the primary screen at one of its own
// sizes and fits it, stretched or centred, onto the 1600 x 1200 panel. Made
// anew for each showing.

#include <array>

#include "ui/dialog_window.h"
#include "displaycfg/display_mode_control.h"

class OVMainScreenMirrorConfigure : public DialogWindow {
 public:
  OVMainScreenMirrorConfigure();

  bool OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }

  void OnBnClickedOk();

 private:
  std::array<Resolution, kMaxResolutions> resolutions_{};
  int count_ = 0;
};
