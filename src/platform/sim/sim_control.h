#pragma once

#include <string>

#include "platform/dialog_control.h"
#include "platform/dialog_template.h"

// A control kept in memory, made from its template: enabled and shown, not
// checked, a slider from 0 to 100 at 0.
class SimControl : public DialogControl {
 public:
  explicit SimControl(const ControlTemplate& t) : template_(t), text_(t.text) {}

  std::string text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool shown() const override { return shown_; }
  void setShown(bool shown) override { shown_ = shown; }
  CheckState checkState() const override { return state_; }
  void setCheckState(CheckState state) override { state_ = state; }
  void setSliderRange(int min, int max) override;
  int sliderPosition() const override { return position_; }
  void setSliderPosition(int position) override;

  const ControlTemplate& source() const { return template_; }
  int sliderMin() const { return min_; }
  int sliderMax() const { return max_; }

 private:
  ControlTemplate template_;
  std::string text_;
  bool enabled_ = true;
  bool shown_ = true;
  CheckState state_ = CheckState::Unchecked;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};
