#pragma once

#include <functional>
#include <string>

#include "platform/dialog_control.h"
#include "platform/dialog_template.h"

// A control kept in memory, made from its template: enabled and shown, not
// checked, a slider from 0 to 100 at 0. As on the platform, only check boxes
// and radio buttons hold a check state, a box of two states is checked when
// set indeterminate, and setting an edit's text tells its window at once.
class SimControl : public DialogControl {
 public:
  // `changed` hears of every new text of an edit.
  SimControl(const ControlTemplate& t, std::function<void()> changed)
      : template_(t), text_(t.text), changed_(std::move(changed)) {}

  std::string text() const override { return text_; }
  void setText(const std::string& text) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool shown() const override { return shown_; }
  void setShown(bool shown) override { shown_ = shown; }
  CheckState checkState() const override { return state_; }
  void setCheckState(CheckState state) override;
  void setSliderRange(int min, int max) override;
  int sliderPosition() const override { return position_; }
  void setSliderPosition(int position) override;

  const ControlTemplate& source() const { return template_; }
  int sliderMin() const { return min_; }
  int sliderMax() const { return max_; }

 private:
  ControlTemplate template_;
  std::string text_;
  std::function<void()> changed_;
  bool enabled_ = true;
  bool shown_ = true;
  CheckState state_ = CheckState::Unchecked;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};
