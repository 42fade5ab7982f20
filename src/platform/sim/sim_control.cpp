/*
 * Keeps each control's state within what its kind allows: a slider's position inside its range,
 * and check states only on the kinds that can hold them.
 */
#include "platform/sim/sim_control.h"

#include <algorithm>

// The platform keeps a slider's position inside its range.
void SimControl::setSliderRange(int min, int max) {
  min_ = min;
  max_ = max;
  // When max is below min, the range collapses to min, so clamp never gets an upper bound below
  // its lower one.
  position_ = std::clamp(position_, min_, std::max(min_, max_));
}

void SimControl::setSliderPosition(int position) {
  position_ = std::clamp(position, min_, std::max(min_, max_));
}

void SimControl::setText(const std::string& text) {
  text_ = text;
  // The callback runs after the text is stored, so it reads the new text.
  if (template_.kind == ControlKind::Edit && changed_) changed_();
}

void SimControl::setCheckState(CheckState state) {
  switch (template_.kind) {
    case ControlKind::ThreeStateCheckBox:
      state_ = state;
      return;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      state_ = state == CheckState::Unchecked ? CheckState::Unchecked : CheckState::Checked;
      return;
    default:
      return;
  }
}
