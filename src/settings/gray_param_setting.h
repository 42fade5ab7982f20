#pragma once

// The gray parameter dialog: the thresholds of the A5 conversion, from a
// preset or set freely, and the A2 and Floyd black/white point. Presets and
// the restore button take effect at once; OK takes the typed values too.
// Made anew for each showing; closing it is the cancel.

#include "ui/dialog_window.h"

class OVGrayParamSetting : public DialogWindow {
 public:
  OVGrayParamSetting();

  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;
  // Each drawing of a slider writes its position into its edit.
  LParam OnCustomDraw(int id) override;

  void OnBnClickedPreset(int radio);
  void OnBnClickedCustom();
  void OnBnClickedRestoreDefault();

 private:
  void showThreshold(int pair);
  void enableA5Controls(bool enable);
};
