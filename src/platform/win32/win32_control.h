#pragma once

#include <windows.h>

#include "platform/dialog_control.h"

// A control of a real dialog, reached through its window's messages.
class Win32Control : public DialogControl {
 public:
  explicit Win32Control(HWND control) : control_(control) {}

  std::string text() const override;
  void setText(const std::string& text) override;
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  // The control's own visibility, whether or not its dialog is shown.
  bool shown() const override;
  void setShown(bool shown) override;
  CheckState checkState() const override;
  void setCheckState(CheckState state) override;
  void setSliderRange(int min, int max) override;
  int sliderPosition() const override;
  void setSliderPosition(int position) override;

 private:
  HWND control_;
};
