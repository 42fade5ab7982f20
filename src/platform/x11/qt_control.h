#pragma once

#include <QWidget>

#include "platform/dialog_control.h"
#include "platform/dialog_template.h"

// A control of a Qt dialog: the widget made from its template entry, read and
// set as the platform's own control would be.
class QtControl : public DialogControl {
 public:
  QtControl(ControlKind kind, QWidget& widget) : kind_(kind), widget_(widget) {}

  std::string text() const override;
  void setText(const std::string& text) override;
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  // The control's own visibility, whether or not its dialog is shown.
  bool shown() const override;
  void setShown(bool shown) override;
  // Only boxes and radio buttons hold a state; a box of two states is checked
  // when set indeterminate.
  CheckState checkState() const override;
  void setCheckState(CheckState state) override;
  void setSliderRange(int min, int max) override;
  int sliderPosition() const override;
  void setSliderPosition(int position) override;

  QWidget& widget() const { return widget_; }

 private:
  ControlKind kind_;
  QWidget& widget_;
};
